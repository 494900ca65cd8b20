/*
 * Turns the tree widget's clicks, menu choices and drops into work: video and talk go to
 * CDeviceTreeActions, while group changes go to the data manager and are then shown on the rows. A
 * right click builds the menu and remembers its item, which the triggered slot reads together with
 * the action's id. The store and the rows hold the same group entries twice, so a deletion or drop
 * must change both, and remembered item pointers are tested with isLiveItem before use.
 */
#include "cdevicetreehandlers.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItem>

#include "cappcontext.h"
#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cdevicetreewidget.h"
#include "cgroupadddialog.h"
#include "cinitlanguage.h"
#include "cmyfiltertreeview.h"
#include "devicetexts.h"
#include "devicetreerules.h"
#include "groupnames.h"
#include "livelog.h"
#include "tipsdlg.h"

namespace {

QString Tr(const QString &key) { return CInitLanguage::GetInstance()->GetString(key); }

}  // namespace

// The tree is the QObject parent, so the handlers go when it does. Grid requests from the actions
// leave as the tree's own signal.
CDeviceTreeHandlers::CDeviceTreeHandlers(CDeviceTreeWidget *tree, Calls calls)
    : QObject(tree),
      m_tree(tree),
      m_calls(std::move(calls)),
      m_actions(CAppContext::instance(), CDataManager::instance(),
                [tree](int count) { emit tree->sig_ChangeWndNum(count); }) {
  // A caller may supply its own name prompt and the dialog is the default. The other callbacks get
  // no default and are tested before use.
  if (!m_calls.askGroupName)
    m_calls.askGroupName = [](QString *name, const GroupNameTaker &take) {
      return CGroupAddDialog::AskName(nullptr, name, take);
    };
  connect(tree, &CDeviceTreeWidget::sig_ItemLeftClicked, this,
          &CDeviceTreeHandlers::OnLeftClickTreeItem);
  connect(tree, &CDeviceTreeWidget::sig_ItemDoubleClicked, this,
          &CDeviceTreeHandlers::OnNMDblclkTree1);
  connect(tree, &CDeviceTreeWidget::sig_ItemRightClicked, this,
          &CDeviceTreeHandlers::OnClickTreeItem);
  connect(tree, &CDeviceTreeWidget::sig_NodeDropped, this, &CDeviceTreeHandlers::slot_DragNode);
}

// A click at or right of the item's left edge toggles the group: with the edge at x 40, a click at
// 60 folds or unfolds it and one at 25 is left to the view.
void CDeviceTreeHandlers::OnLeftClickTreeItem(QTreeWidgetItem *item, const QModelIndex &index,
                                              QMouseEvent *event) {
  Tree_Item_Node *node = CDeviceTreeWidget::nodeOf(item);
  if (!node || node->NodeType != NODE_GROUP || !node->Item || !event) return;
  CMyFilterTreeView *view = m_tree->treeView();
  qCDebug(lcLiveTree) << "group click at" << event->pos();
  // Left of the item's text the view handles the branch itself.
  if (event->pos().x() < view->visualRect(index).left()) return;
  view->setExpanded(index, !view->isExpanded(index));
}

void CDeviceTreeHandlers::OnNMDblclkTree1(QTreeWidgetItem *item, const QModelIndex &index) {
  if (index != m_tree->treeView()->currentIndex()) return;
  const Tree_Item_Node *node = CDeviceTreeWidget::nodeOf(item);
  if (node) m_actions.DoubleClick(*node);
}

// The caller owns the returned menu; null means the row has none. The item is remembered for the
// triggered slot, so building a second menu redirects the choices of the first.
QMenu *CDeviceTreeHandlers::BuildMenu(QTreeWidgetItem *item) {
  const Tree_Item_Node *node = CDeviceTreeWidget::nodeOf(item);
  if (!node) return nullptr;
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = node->NodeType == NODE_DEVICE ? dm->getDevice(node->ID) : nullptr;
  QList<TreeMenuEntry> entries;
  const bool shown =
      TreeMenuEntries(node->NodeType, device, device ? dm->getLoginState(node->ID) : 0,
                      CAppContext::instance()->m_talkDevice, &entries);
  if (device) ReleaseDevice(device);
  if (!shown) return nullptr;
  auto *menu = new QMenu;
  // The id travels as the action's data, so the slot does not depend on the translated text.
  for (const TreeMenuEntry &entry : entries) menu->addAction(Tr(entry.key))->setData(entry.id);
  m_menuItem = item;
  connect(menu, &QMenu::triggered, this, &CDeviceTreeHandlers::Onmenutriggered);
  return menu;
}

void CDeviceTreeHandlers::OnClickTreeItem(QTreeWidgetItem *item, const QModelIndex &) {
  QMenu *menu = BuildMenu(item);
  if (!menu) return;
  // The triggered slot runs before exec returns, so the menu and its actions can be deleted right
  // after.
  menu->exec(QCursor::pos());
  delete menu;
}

// Copies the direct children in tree order, which is the order in which they take windows. An
// entry row's Param holds its group's id.
QList<Video_Channel> CDeviceTreeHandlers::GroupEntries(QTreeWidgetItem *groupItem) const {
  QList<Video_Channel> entries;
  for (int i = 0; i < groupItem->childCount(); ++i) {
    const Tree_Item_Node *entry = CDeviceTreeWidget::nodeOf(groupItem->child(i));
    if (!entry || entry->NodeType != NODE_VIDEO_ENTRY) continue;
    Video_Channel channel;
    channel.DevID = entry->ID;
    channel.GroupID = entry->Param;
    channel.Channel = entry->Channel;
    entries << channel;
  }
  return entries;
}

void CDeviceTreeHandlers::Onmenutriggered(QAction *action) {
  QTreeWidgetItem *item = m_menuItem;
  // The tree may have changed while the menu was open, so the item is tested before its node is
  // read. The node is then copied, because some cases remove the item.
  if (!action || !m_tree->isLiveItem(item)) return;
  const Tree_Item_Node node = *CDeviceTreeWidget::nodeOf(item);
  CDataManager *dm = CDataManager::instance();
  switch (action->data().toInt()) {
    case TREE_REMOTE_CONFIG: {
      DEVICE_INFO *device = dm->getDevice(node.ID);
      if (!device) return;
      m_tree->setCursor(Qt::WaitCursor);
      if (m_calls.showRemoteConfigure) m_calls.showRemoteConfigure(device);
      m_tree->setCursor(Qt::ArrowCursor);
      ReleaseDevice(device);
      break;
    }
    case TREE_SYNC_TIME:
      m_actions.SyncTime(node.ID);
      break;
    case TREE_TALK:
      m_actions.ToggleTalk(node.ID);
      break;
    case TREE_REFRESH_NAMES:
      CConfigureHandle::GetInstance()->GetChannelName(node.ID);
      break;
    case TREE_MAIN_STREAM:
      m_actions.OpenWithStream(node, 1);
      break;
    case TREE_SUB_STREAM:
      m_actions.OpenWithStream(node, 2);
      break;
    case TREE_OPEN_ALL:
      m_actions.OpenAllChannels(node.ID);
      break;
    case TREE_OPEN_ALL_MAIN:
      m_actions.OpenAllWithStream(node.ID, 1);
      break;
    case TREE_OPEN_ALL_SUB:
      m_actions.OpenAllWithStream(node.ID, 2);
      break;
    case TREE_CLOSE_ALL:
      m_actions.CloseAllChannels(node.ID);
      break;
    case TREE_GROUP_OPEN_ALL:
      m_actions.OpenGroupEntries(GroupEntries(item));
      break;
    case TREE_GROUP_OPEN_ALL_MAIN:
      m_actions.OpenGroupEntriesWithStream(GroupEntries(item), 1);
      break;
    case TREE_GROUP_OPEN_ALL_SUB:
      m_actions.OpenGroupEntriesWithStream(GroupEntries(item), 2);
      break;
    case TREE_DELETE_ENTRY:
      dm->removeGroupChannel(node.ID, node.Param, node.Channel);
      m_tree->removeItem(item, true);
      break;
    case TREE_DELETE_GROUP:
      // The entries are cleared while their group still exists, then the group goes, and its row
      // last.
      dm->removeGroupChannelsOfGroup(node.ID);
      dm->deleteGroup(node.ID, true);
      m_tree->removeItem(item, true);
      break;
    case TREE_EDIT_GROUP:
      EditGroup(node, item);
      break;
    default:
      break;
  }
}

void CDeviceTreeHandlers::EditGroup(const Tree_Item_Node &node, QTreeWidgetItem *item) {
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(node.ID, group) != 0) return;
  // The dialog starts from the name being edited.
  QString name = GroupText(group);
  if (!m_calls.askGroupName) return;
  const int id = node.ID;
  CDataManager *dm = CDataManager::instance();
  bool renamed = false;
  // Judges each typed name: true ends the dialog, false keeps it open. The group is read again
  // each time, so the name is put on the current record and not on the one fetched before the
  // dialog.
  m_calls.askGroupName(&name, [&](const QString &typed) {
    // The group may have gone while the dialog ran.
    if (dm->getGroup(id, group) != 0 || !m_tree->isLiveItem(item)) return true;
    // The name is taken and checked as every path that names a group does;
    // a refused one stays in the dialog.
    int fitting = 0;
    int result = PutGroupName(&group, typed, &fitting);
    // Only a name that changes the group reaches the callback; without a callback the edit counts
    // as refused.
    if (result == kGroupChanged)
      result = m_calls.editGroup ? m_calls.editGroup(group) : kGroupRefused;
    if (!IsGroupNameRefusal(result)) {
      renamed = result == kGroupChanged;
      return true;
    }
    TipsDlg tips;
    tips.ShowTips(GroupRefusalText(result, nullptr, fitting), Tr(QStringLiteral("Dev.Dev manage")),
                  true, 0);
    return false;
  });
  // The item shows the name as stored.
  if (renamed && m_tree->isLiveItem(item) && dm->getGroup(id, group) == 0)
    item->setText(0, GroupText(group));
}

void CDeviceTreeHandlers::slot_DragNode(Tree_Item_Node *source, Tree_Item_Node *target) {
  if (!source || !target || source == target) return;
  if (target->NodeType != NODE_VIDEO_GROUP && target->NodeType != NODE_VIDEO_ENTRY) return;
  auto *targetItem = static_cast<QTreeWidgetItem *>(target->Item);
  if (!m_tree->isLiveItem(targetItem)) return;
  QTreeWidgetItem *groupItem =
      target->NodeType == NODE_VIDEO_GROUP ? targetItem : targetItem->parent();
  const Tree_Item_Node *groupNode = CDeviceTreeWidget::nodeOf(groupItem);
  if (!groupNode) return;
  const int group = groupNode->ID;
  const bool ontoGroup = target->NodeType == NODE_VIDEO_GROUP;
  Video_Channel anchor;
  // Device -1 stands for the group itself. A drop on device 7, channel 2 in group 3 gives an
  // anchor with those three numbers; a drop on the row of group 3 gives device -1 and channel 0.
  anchor.DevID = ontoGroup ? -1 : target->ID;
  anchor.GroupID = group;
  anchor.Channel = ontoGroup ? 0 : target->Channel;
  CDataManager *dm = CDataManager::instance();

  if (source->NodeType == NODE_VIDEO_ENTRY) {
    auto *sourceItem = static_cast<QTreeWidgetItem *>(source->Item);
    if (!m_tree->isLiveItem(sourceItem)) return;
    const int oldGroup = source->Param;
    const bool sameGroup = sourceItem->parent() == groupItem;
    // Within one group the old entry must leave the store first, or the insert would be refused as
    // already present. Between groups the removal waits for a successful insert, so a refusal
    // leaves the entry in its old group.
    if (sameGroup) dm->removeGroupChannel(source->ID, oldGroup, source->Channel);
    Video_Channel entry;
    entry.DevID = source->ID;
    entry.GroupID = group;
    entry.Channel = source->Channel;
    if (dm->insertGroupChannel(entry, anchor) != 0) {
      if (sameGroup) {
        // Put the entry back where it was, so the store keeps it.
        Video_Channel back = entry;
        back.GroupID = oldGroup;
        dm->addGroupChannel(back);
      }
      qCDebug(lcLiveTree) << "entry not moved: already in group" << group;
      return;
    }
    if (!sameGroup) dm->removeGroupChannel(source->ID, oldGroup, source->Channel);
    QTreeWidgetItem *oldParent = sourceItem->parent();
    oldParent->takeChild(oldParent->indexOfChild(sourceItem));
    // Worked out after the take, since that shifts the rows. Dragging A onto C in A, B, C leaves
    // B, C; C is now at 1, so A goes in at 2. Taken from the old order the place would be 3, past
    // the end, and insertChild would ignore it.
    const int at = ontoGroup ? 0 : groupItem->indexOfChild(targetItem) + 1;
    groupItem->insertChild(at, sourceItem);
    // Later drags and the delete command use Param as the entry's group, so it has to follow the
    // move.
    source->Param = group;
    return;
  }
  // A device or channel is copied into the group while its own row stays; a device row stands for
  // channel 0.
  if (source->NodeType != NODE_DEVICE && source->NodeType != NODE_CHANNEL) return;
  Video_Channel entry;
  entry.DevID = source->ID;
  entry.GroupID = group;
  entry.Channel = source->NodeType == NODE_DEVICE ? 0 : source->Channel;
  if (dm->insertGroupChannel(entry, anchor) != 0) return;  // already in the group
  QTreeWidgetItem *added = m_tree->addVideoGroupEntry(groupItem, entry.DevID, group, entry.Channel,
                                                      ontoGroup ? nullptr : targetItem);
  // Dropped on the group itself, the entry goes first.
  if (added && ontoGroup && groupItem->indexOfChild(added) != 0) {
    groupItem->takeChild(groupItem->indexOfChild(added));
    groupItem->insertChild(0, added);
  }
}

// Adds just the row and does not write the store. A group that is unknown or has no item in the
// tree is passed over.
void CDeviceTreeHandlers::slot_AddVideoGroup(Video_Channel channel) {
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(channel.GroupID, group) != 0) return;
  QTreeWidgetItem *groupItem = m_tree->groupItem(channel.GroupID);
  if (groupItem)
    m_tree->addVideoGroupEntry(groupItem, channel.DevID, channel.GroupID, channel.Channel);
}

// Channel -1 means every channel of the device. The rows are found by walking all video groups,
// since the given GroupID is not used.
void CDeviceTreeHandlers::slot_DelVideoGroup(Video_Channel channel) {
  CDataManager *dm = CDataManager::instance();
  if (channel.Channel == -1) dm->removeDeviceGroupChannels(channel.DevID);
  GROUP_INFO group;
  for (int more = dm->firstGroup(group); more == 0; more = dm->nextGroup(group)) {
    if (group.OrgType != kVideoGroup || !group.TreeItem) continue;
    auto *groupItem = static_cast<QTreeWidgetItem *>(group.TreeItem);
    // The group record keeps a plain pointer to its row, which may be gone by now.
    if (!m_tree->isLiveItem(groupItem)) continue;
    // Counts down because a removal moves later rows up: with rows 0 to 2, removing 1 puts the old
    // 2 at 1, a place the loop would have passed when counting up.
    for (int i = groupItem->childCount() - 1; i >= 0; --i) {
      QTreeWidgetItem *entryItem = groupItem->child(i);
      const Tree_Item_Node *entry = CDeviceTreeWidget::nodeOf(entryItem);
      if (!entry || entry->ID != channel.DevID) continue;
      if (channel.Channel != -1 && entry->Channel != channel.Channel) continue;
      dm->removeGroupChannel(entry->ID, group.ID, entry->Channel);
      m_tree->removeItem(entryItem, true);
    }
  }
}
