#pragma once
// The live device tree's handlers: left click on a group, double click,
// the context menu and its actions, dropping nodes on video groups, and
// the video-group entries added or removed elsewhere. The tree reports
// what the operator did; this object decides and acts (through
// CDeviceTreeActions for the video, the data manager for the groups).
#include <QObject>
#include <functional>

#include "cdevicetreeactions.h"
#include "deviceinfo.h"
#include "groupnames.h"
#include "tree_item_node.h"

class CDeviceTreeWidget;
class QAction;
class QMenu;
class QModelIndex;
class QMouseEvent;
class QTreeWidgetItem;

class CDeviceTreeHandlers : public QObject {
  Q_OBJECT
 public:
  // What the handlers ask of the main window; unset calls do nothing.
  struct Calls {
    std::function<void(DEVICE_INFO *device)> showRemoteConfigure;
    std::function<int(GROUP_INFO group)> editGroup;
    // Runs the group-name dialog (CGroupAddDialog when unset) starting from
    // *name, the group's name, until a name is taken; false when it was
    // not accepted.
    GroupNameAsker askGroupName;
  };

  CDeviceTreeHandlers(CDeviceTreeWidget *tree, Calls calls);

  // The context menu of an item (null when it gets none); the tests read
  // its entries, OnClickTreeItem runs it at the cursor.
  QMenu *BuildMenu(QTreeWidgetItem *item);
  CDeviceTreeActions &Actions() { return m_actions; }

 public slots:
  void OnLeftClickTreeItem(QTreeWidgetItem *item, const QModelIndex &index, QMouseEvent *event);
  void OnNMDblclkTree1(QTreeWidgetItem *item, const QModelIndex &index);
  void OnClickTreeItem(QTreeWidgetItem *item, const QModelIndex &index);
  void Onmenutriggered(QAction *action);
  void slot_DragNode(Tree_Item_Node *source, Tree_Item_Node *target);
  void slot_AddVideoGroup(Video_Channel channel);
  void slot_DelVideoGroup(Video_Channel channel);

 private:
  QList<Video_Channel> GroupEntries(QTreeWidgetItem *groupItem) const;
  void EditGroup(const Tree_Item_Node &node, QTreeWidgetItem *item);

  CDeviceTreeWidget *m_tree;
  Calls m_calls;
  CDeviceTreeActions m_actions;
  QTreeWidgetItem *m_menuItem = nullptr;  // the item whose menu runs
};
