#pragma once
// The panel under the TV-wall entry of the business page: the two mode
// buttons and the tree the operator drags from (decoders while laying out,
// cameras and their channels while configuring tours).
#include <QWidget>

#include "ctvwall.h"

class CMyDeviceListModeModel;
class QToolButton;
class QTreeView;

class CTVWallOption : public QWidget {
  Q_OBJECT
 public:
  explicit CTVWallOption(QWidget *parent = nullptr);

  QTreeView *deviceTree() const { return m_deviceTree; }
  QToolButton *layoutButton() const { return m_TVWallEditModeBtn; }
  QToolButton *tourButton() const { return m_MonitorPlanModeBtn; }

 public slots:
  void on_m_TVWallEditModeBtn_clicked();
  void on_m_MonitorPlanModeBtn_clicked();

 signals:
  void editModeChanged(EDITMODE mode);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void showModel();

  QToolButton *m_TVWallEditModeBtn;
  QToolButton *m_MonitorPlanModeBtn;
  QTreeView *m_deviceTree;
  CMyDeviceListModeModel *m_decoders;
  CMyDeviceListModeModel *m_channels;
};
