#pragma once
// The live page's device tree: organisation groups, devices, the channels
// and alarm outputs of logged-in devices, video groups and their entries,
// each with its state icon. Built once from the data manager, then kept
// current by device-state notices and the main window's device, group and
// video-group signals.
//
// The items live in a hidden QMyTreeWidget; the visible CMyFilterTreeView
// shows its model through the name filter. Each item keeps its
// Tree_Item_Node (see tree_item_node.h); the records of the data manager
// point back at their items (DEVICE_INFO / GROUP_INFO TreeItem).
//
// Threads: OnDeviceStateNotice runs on the dispatch thread and only emits
// the tree's own signals, which reach the GUI thread queued. Every other
// member runs on the GUI thread. An item pointer that arrives in a queued
// signal is checked against the live items first (isLiveItem): it may have
// been deleted on the way.
#include <QMetaType>
#include <QSet>
#include <QWidget>

#include "deviceinfo.h"
#include "modulemessage.h"
#include "tree_item_node.h"

class CMyFilterTreeView;
class QAction;
class QMouseEvent;
class QMyTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

Q_DECLARE_METATYPE(Tree_Item_Node *)

class CDeviceTreeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CDeviceTreeWidget(QWidget *parent = nullptr);
  ~CDeviceTreeWidget() override;

  // Dispatch thread: acts on notice 1 (device state) only. 0.
  int OnDeviceStateNotice(ModuleMessage *body);

  QMyTreeWidget *treeWidget() const { return m_treeWidget; }
  CMyFilterTreeView *treeView() const { return m_devTreeView; }

  // The item behind an index of the view (its filter) or of the tree's own
  // model; null for an invalid index.
  QTreeWidgetItem *itemFromIndex(const QModelIndex &index) const;
  static Tree_Item_Node *nodeOf(const QTreeWidgetItem *item);
  // True while the item belongs to this tree (not deleted meanwhile).
  bool isLiveItem(const QTreeWidgetItem *item) const;
  // The record of a live item of the given kind, or null.
  Tree_Item_Node *findNode(int nodeType, int id, int channel, int param = -1) const;

  // The group's item, creating the chain up to the root when missing; null
  // when the chain cannot be completed (a parent is missing, or the
  // catalogue's parents loop).
  QTreeWidgetItem *groupItem(int groupId);
  // Adds the video-group entry {device, channel} under a video-group item,
  // at the end or right after `after`. The new item or null.
  QTreeWidgetItem *addVideoGroupEntry(QTreeWidgetItem *groupItem, int device, int group,
                                      int channel, QTreeWidgetItem *after = nullptr);
  // Removes the item's children and, with `withItself`, the item.
  void removeItem(QTreeWidgetItem *item, bool withItself);

  // Text dump of the whole tree, one item per line indented by depth:
  // "<text> [<type>:<id>:<channel>:<param>] icon=<kind>.<state>" (tests).
  QString dump() const;

 signals:
  // Moved from the dispatch thread to the GUI thread (queued).
  void OnCreateDevChannelItem(QTreeWidgetItem *item, long device, int channels, int alarmOuts,
                              bool ipCamera);
  void OnSetDevImage(QTreeWidgetItem *item, int state, bool ipCamera);
  void OnDeleteDevTreeItem(QTreeWidgetItem *item, bool withEmptiedGroups);

  // Asks the main window for a number of windows per page.
  void sig_ChangeWndNum(int windows);

  // What the operator does with the view, for the tree's actions: the item
  // is null when the index has none.
  void sig_ItemLeftClicked(QTreeWidgetItem *item, const QModelIndex &index, QMouseEvent *event);
  void sig_ItemDoubleClicked(QTreeWidgetItem *item, const QModelIndex &index);
  void sig_ItemRightClicked(QTreeWidgetItem *item, const QModelIndex &index);
  // A node dropped on a node (target null on empty space). Both records are
  // this tree's own, found again from the values the drag carried.
  void sig_NodeDropped(Tree_Item_Node *dragged, Tree_Item_Node *target);

 public slots:
  void slot_AddDevice(long device);
  void slot_UpdateDevice(long device);
  void slot_DeleteDevTreeItem(QTreeWidgetItem *item, bool withEmptiedGroups);
  void slot_SetDevImage(QTreeWidgetItem *item, int state, bool ipCamera);
  void slot_EditGroup(long group);
  void slot_CreateDevChannelItem(QTreeWidgetItem *item, long device, int channels, int alarmOuts,
                                 bool ipCamera);
  void slot_SetChannelImage(QTreeWidgetItem *item, int channel, int state, bool ipCamera,
                            bool alarmOut);
  void slot_RefreshChannelName(long device);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void setupForm();
  void buildTree();
  QTreeWidgetItem *groupChain(const GROUP_INFO &group, QSet<int> &visiting);
  QTreeWidgetItem *newItem(const QString &text, const Tree_Item_Node &node, int iconKind,
                           int iconState);
  void addDeviceItem(QTreeWidgetItem *groupItem, int device);
  void setItemIcon(QTreeWidgetItem *item, int kind, int state);
  void forgetItem(QTreeWidgetItem *item);
  void expandInView(QTreeWidgetItem *item);
  QModelIndex sourceIndex(QTreeWidgetItem *item) const;
  bool handleDrop(QDropEvent *event);

  QVBoxLayout *verticalLayout = nullptr;
  CMyFilterTreeView *m_devTreeView = nullptr;
  QMyTreeWidget *m_treeWidget = nullptr;
  // Every item of the tree, for the stale-pointer check of queued signals.
  QSet<const QTreeWidgetItem *> m_items;
};
