#pragma once
// The channels one window of a monitor task shows in turn: device,
// channel, stay time and stream type per row. Channels are dropped from
// the editor's device tree; every drop and removal is signalled so that
// the editor writes its tables back into the task. While the task runs as
// a tour, drops and removals are refused. GUI thread only.
#include "cmyctrltable.h"
#include "tree_item_node.h"

class CMonitorPlanWidget;
class QMimeData;
class XMLTask;
class XMLWindow;

class CMonitorPlanTable : public CMyCtrlTable {
  Q_OBJECT
 public:
  explicit CMonitorPlanTable(QWidget *parent = nullptr);

  // Empties the table and fills it from window m_nWndNo - 1 of the task.
  void refresh(XMLTask *task);
  void loadWindow(XMLWindow *window);
  // Adds the row of a device's channel (0-based) with the given stay time
  // and stream texts; false when the device is unknown.
  bool addChannelRow(int device, int channel, const QString &stay, const QString &stream);
  // Appends a row per dropped channel, with the editor's current stay time
  // and stream type; the number of rows added.
  int dropChannels(const QList<Tree_Item_Node> &nodes);
  // What a drop of `data` does; false when the drop is not taken.
  bool dropData(const QMimeData *data, bool fromThisProcess);

  int m_nWndNo = 0;
  bool m_bEditable = true;

 signals:
  void sig_show(CMonitorPlanTable *table);
  void sig_itemChanged();

 public slots:
  virtual void remove(int id, bool &ok);

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  CMonitorPlanWidget *editor() const;
};
