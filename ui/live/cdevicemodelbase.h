#pragma once
// What the two device models that other pages drag from share: a
// one-column item model of groups, devices and their rows, mirrored from
// the data manager. Each item owns a Tree_Item_Node (role kTreeNodeRole);
// the root group's item is the only top-level row. Views cannot remove
// rows (removeRows answers success and keeps them), and drags carry the
// rows' values, never addresses.
#include <QHash>
#include <QSet>
#include <QStandardItemModel>

#include "deviceinfo.h"
#include "tree_item_node.h"

// The row's kind letter: "R" for group rows; the models add their own.
constexpr int kRowKindRole = Qt::UserRole + 10;

class CDeviceModelBase : public QStandardItemModel {
  Q_OBJECT
 public:
  ~CDeviceModelBase() override;

  // Views get success and the model keeps its rows.
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
  // Copies only: a drop elsewhere never takes a row out of the model.
  Qt::DropActions supportedDragActions() const override;
  QStringList mimeTypes() const override;
  QMimeData *mimeData(const QModelIndexList &indexes) const override;

  QStandardItem *rootItem() const { return m_root; }
  static Tree_Item_Node *nodeOf(const QStandardItem *item);
  // The item of a group, null when the model has none.
  QStandardItem *findGroupItem(int groupId) const;
  // The device's row under its own group (the given group when the device
  // is missing from the catalogue).
  QStandardItem *findDeviceItem(int device, int group) const;

  // Text dump, one row per line indented by depth:
  // "<text> [<type>:<id>:<channel>:<param>] icon=<kind>.<state>" (tests).
  QString dump() const;

 public slots:
  // Removes the device's row with the groups that only held it.
  void slot_DelDevice(long device, long group);
  // Removes the group's item with the groups that only held it; of the root
  // only the rows below go.
  void slot_DelGroup(long group);
  void slot_UpDateGroup(long group);

 protected:
  explicit CDeviceModelBase(QObject *parent);

  // The group's item, creating the chain up to the root; null when a parent
  // is missing or the catalogue's parents loop.
  QStandardItem *groupChain(const GROUP_INFO &group);
  QStandardItem *newItem(const QString &text, const Tree_Item_Node &node, int iconKind,
                         int iconState, Qt::ItemFlags flags);
  // Removes the item's children and, with `withItself`, the item.
  void removeItem(QStandardItem *item, bool withItself);
  // Connects the device and group signals of the window that announces
  // catalogue changes (see SetDeviceSignalSource), when there is one.
  void connectDeviceSignals(bool withGroups);

 private:
  QStandardItem *groupChainStep(const GROUP_INFO &group, QSet<int> &visiting);
  QStandardItem *highestEmptiedGroup(QStandardItem *item) const;
  void forgetItem(QStandardItem *item);

  QStandardItem *m_root = nullptr;
  QHash<int, QStandardItem *> m_groupItems;
};

// The object whose signals sig_AddDevice(long), sig_DelDevice(long,long),
// sig_UpdateDevice(long), sig_DelGroupOrg(long) and sig_EditGroupOrg(long)
// announce catalogue changes (the main window); null when none.
void SetDeviceSignalSource(QObject *source);
QObject *DeviceSignalSource();
