/*
 * Builds the live page's tree from the data manager and keeps it matching the catalogue, login
 * states and channel names. Items are made by newItem, which also creates each item's record and
 * enters it in m_items. They leave through removeItem and forgetItem, which undo that and clear
 * the data manager's pointers back to them. Device notices are turned into queued signals, whose
 * slots test the item pointer against m_items before using it. Indexes from the visible view pass
 * through the filter's proxy before an item is found. Drags carry copied record values, and a drop
 * looks the matching records up again.
 */
#include "cdevicetreewidget.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <functional>

#include "cappcontext.h"
#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cmyfilterproxymodel.h"
#include "cmyfiltertreeview.h"
#include "devicetexts.h"
#include "livelog.h"
#include "loginstates.h"
#include "qmytreewidget.h"
#include "treenodemime.h"

namespace {

// A channel row's text: its stored name, else a numbered text; channels past
// the device's own (`total`) are its remote channels.
QString TreeChannelText(bool haveNames, const QD_CHANNELNAME_CFG &names, int channel, int total) {
  // The names are read only when haveNames is set. With 16 own channels and no stored names,
  // channel 15 gets a numbered text and channel 16 the remote text.
  const QString stored = haveNames ? StoredChannelName(names, channel) : QString();
  if (!stored.isEmpty()) return stored;
  return channel < total
             ? NumberedText("Playback.Channel", channel)
             : CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.RemoteControl"));
}

// Icon kinds of CAppContext::stateIcon used by the tree.
constexpr int kIconGroup = 0;
// setItemIcon stores these kinds in the tens digit next to a one-digit state, so a state must stay
// below 10.
constexpr int kIconRecorder = 1;
constexpr int kIconChannel = 2;
constexpr int kIconCamera = 3;
constexpr int kIconAlarmOut = 4;
// On is 0 and off is 1, so these values must not be used as booleans.
constexpr int kStateOn = 0;
constexpr int kStateOff = 1;

constexpr int kFacWithAlarmOuts = 3;  // only this family reports its alarm outputs

// The tree gives such a device the camera icon and no channel rows. Its own item shows the
// channel's state instead.
bool IsIpCamera(const DEVICE_INFO &device) { return device.DevType == 2 || device.DevType == 3; }

// The tree's items, whose drags carry their records' values.
class CLiveTreeItems : public QMyTreeWidget {
 public:
  using QMyTreeWidget::QMyTreeWidget;

 protected:
  // Copies the records rather than their addresses, so a drag stays valid when an item is deleted
  // before the drop. Items without a record are left out, which keeps nodes and texts the same
  // length.
  QMimeData *mimeData(const QList<QTreeWidgetItem *> items) const override {
    QList<Tree_Item_Node> nodes;
    QStringList texts;
    for (const QTreeWidgetItem *item : items) {
      if (const Tree_Item_Node *node = CDeviceTreeWidget::nodeOf(item)) {
        nodes.append(*node);
        texts.append(item->text(0));
      }
    }
    // Qt starts no drag when the mime data is null, so a selection without records cannot be
    // dragged.
    return nodes.isEmpty() ? nullptr : EncodeTreeNodes(nodes, texts);
  }
  // The same type is tested in eventFilter, so the two must change together.
  QStringList mimeTypes() const override { return {QLatin1String(kTreeNodeMimeType)}; }
};

}  // namespace

CDeviceTreeWidget::CDeviceTreeWidget(QWidget *parent) : QWidget(parent) {
  // Queued signals copy their arguments by registered type. Without these registrations Qt could
  // not deliver the item pointers emitted on the dispatch thread.
  qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
  qRegisterMetaType<Tree_Item_Node *>("Tree_Item_Node*");
  setupForm();
  // This widget is never shown. It owns the items and supplies the model that the visible view
  // filters.
  m_treeWidget = new CLiveTreeItems(this);
  m_treeWidget->hide();
  m_treeWidget->setColumnCount(1);

  CAppContext *context = CAppContext::instance();
  if (context->oemType() == 2)
    setStyleSheet(QStringLiteral("background:rgb(0,0,0);color:rgb(255,255,255);"));
  else
    setStyleSheet(context->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"),
                                     QStringLiteral("OEMStyle.conf")));

  m_devTreeView->setFocusPolicy(Qt::NoFocus);
  m_devTreeView->setModel(m_treeWidget->model());
  // A double click is reported through sig_ItemDoubleClicked, so it must not also fold or unfold
  // the row.
  m_devTreeView->setExpandOnDoubleClick(false);
  // Every row is one text line with a small icon: the view need not measure
  // each row, which keeps a filter keystroke quick on large catalogues.
  m_devTreeView->setUniformRowHeights(true);
  m_devTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_devTreeView->header()->setStretchLastSection(false);
  m_devTreeView->setDragEnabled(true);
  m_devTreeView->setAcceptDrops(true);
  // Qt delivers drag and drop events to the viewport, not to the view itself, so the filter has to
  // sit there.
  m_devTreeView->viewport()->installEventFilter(this);
  QLineEdit *search = m_devTreeView->searchField();
  // applyFilter takes the place of the view's own reaction to typing. With both connected, each
  // keystroke would filter twice.
  disconnect(search, &QLineEdit::textChanged, m_devTreeView, &CMyFilterTreeView::searchActived);
  connect(search, &QLineEdit::textChanged, this, &CDeviceTreeWidget::applyFilter);

  const int sideWidth = context->m_mainSideWidth - context->m_mainSideContentMargins.left -
                        context->m_mainSideContentMargins.top;
  // A fixed width replaces the maximum of 200 set in setupForm. With no positive width configured,
  // that maximum stays in force.
  if (sideWidth > 0) setFixedWidth(sideWidth);
  verticalLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  verticalLayout->setSizeConstraint(QLayout::SetMaximumSize);

  // The three lambdas turn view indexes into items, so receivers need not know about the proxy.
  // The item is null when the index has none.
  connect(m_devTreeView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    emit sig_ItemDoubleClicked(itemFromIndex(index), index);
  });
  connect(m_devTreeView, &CMyFilterTreeView::rightClicked, this, [this](const QModelIndex &index) {
    emit sig_ItemRightClicked(itemFromIndex(index), index);
  });
  connect(m_devTreeView, &CMyFilterTreeView::leftClicked, this,
          [this](const QModelIndex &index, QMouseEvent *event) {
            emit sig_ItemLeftClicked(itemFromIndex(index), index, event);
          });
  // Emitted on the dispatch thread: the automatic connection queues them.
  connect(this, &CDeviceTreeWidget::OnCreateDevChannelItem, this,
          &CDeviceTreeWidget::slot_CreateDevChannelItem);
  connect(this, &CDeviceTreeWidget::OnSetDevImage, this, &CDeviceTreeWidget::slot_SetDevImage);
  connect(this, &CDeviceTreeWidget::OnDeleteDevTreeItem, this,
          &CDeviceTreeWidget::slot_DeleteDevTreeItem);
  // Names read from a device arrive on the dispatch thread, queued here.
  connect(CConfigureHandle::GetInstance(), &CConfigureHandle::sig_RefreshChannelName, this,
          &CDeviceTreeWidget::slot_RefreshChannelName);

  // Runs after the view has its model and the slots are connected, and before expandAll, which can
  // open only rows that exist.
  buildTree();
  // The groups open, so that the operator sees every device at once.
  m_devTreeView->expandAll();
}

// The item widget would delete its items but not the records allocated for them. Removing them
// here frees the records and clears the data manager's pointers while m_items still exists.
CDeviceTreeWidget::~CDeviceTreeWidget() {
  while (m_treeWidget->topLevelItemCount() > 0) removeItem(m_treeWidget->topLevelItem(0), true);
}

// Must run before the rest of the constructor, which uses m_devTreeView and verticalLayout.
void CDeviceTreeWidget::setupForm() {
  setObjectName(QStringLiteral("CDeviceTreeWidget"));
  resize(200, 507);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMaximumWidth(200);
  setWindowTitle(QStringLiteral("Form"));
  verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  m_devTreeView = new CMyFilterTreeView(this);
  m_devTreeView->setObjectName(QStringLiteral("m_devTreeView"));
  m_devTreeView->setMaximumWidth(241);
  m_devTreeView->setProperty("showDropIndicator", true);
  m_devTreeView->header()->setDefaultSectionSize(0);
  verticalLayout->addWidget(m_devTreeView);
}

// ---- Records and items ------------------------------------------------------

Tree_Item_Node *CDeviceTreeWidget::nodeOf(const QTreeWidgetItem *item) {
  // The record stays owned by the item. The pointer is valid only until forgetItem deletes it, so
  // callers must not keep it.
  return item ? TreeNodeFrom(item->data(0, kTreeNodeRole)) : nullptr;
}

// Compares the address only and never reads through it, so a pointer to a deleted item may be
// passed. Null gives false.
bool CDeviceTreeWidget::isLiveItem(const QTreeWidgetItem *item) const {
  return item && m_items.contains(item);
}

// Accepts an index of the proxy or of the item model. An index of another model, or one without a
// record, gives null.
QTreeWidgetItem *CDeviceTreeWidget::itemFromIndex(const QModelIndex &index) const {
  if (!index.isValid()) return nullptr;
  QModelIndex source = index;
  if (index.model() == m_devTreeView->proxy()) source = m_devTreeView->proxy()->mapToSource(index);
  if (source.model() != m_treeWidget->model()) return nullptr;
  const Tree_Item_Node *node = TreeNodeOf(source);
  if (!node) return nullptr;
  // Records of types 2 and 3 do not name their item: walk from the parent.
  if (node->Item) return static_cast<QTreeWidgetItem *>(node->Item);
  // The recursion ends at the first ancestor whose record names its item. For a channel in row 3
  // of a device, the parent call returns the device's item and child(3) is the channel.
  QTreeWidgetItem *parent = itemFromIndex(source.parent());
  return parent ? parent->child(source.row()) : m_treeWidget->topLevelItem(source.row());
}

// Scans all items in no fixed order. A negative param matches any Param. A video-group entry needs
// its group's id there, since the same device and channel may be listed in several groups.
Tree_Item_Node *CDeviceTreeWidget::findNode(int nodeType, int id, int channel, int param) const {
  for (const QTreeWidgetItem *item : m_items) {
    Tree_Item_Node *node = nodeOf(item);
    if (node && node->NodeType == nodeType && node->ID == id && node->Channel == channel &&
        (param < 0 || node->Param == param))
      return node;
  }
  return nullptr;
}

// The item comes back without a parent, and the caller has to attach it. The record is a heap copy
// of the values, freed in forgetItem.
QTreeWidgetItem *CDeviceTreeWidget::newItem(const QString &text, const Tree_Item_Node &values,
                                            int iconKind, int iconState) {
  auto *item = new QTreeWidgetItem;
  auto *node = new Tree_Item_Node(values);
  // Only these types name their item; channels and alarm outputs are found
  // through their device's item.
  const int type = node->NodeType;
  // itemFromIndex relies on this: a record with an Item ends its search, the others are located by
  // row under their parent.
  if (type == NODE_GROUP || type == NODE_DEVICE || type == NODE_VIDEO_GROUP ||
      type == NODE_VIDEO_ENTRY)
    node->Item = item;
  item->setText(0, text);
  item->setData(0, kTreeNodeRole, TreeNodeData(node));
  setItemIcon(item, iconKind, iconState);
  // From here on isLiveItem accepts the item, even before it is attached to a parent.
  m_items.insert(item);
  return item;
}

// A missing icon leaves the old picture in place, but the stored number still changes. A camera
// that is off gives 3 * 10 + 1 = 31, which dump reads back.
void CDeviceTreeWidget::setItemIcon(QTreeWidgetItem *item, int kind, int state) {
  if (const QIcon *icon = CAppContext::instance()->stateIcon(kind, state)) item->setIcon(0, *icon);
  item->setData(0, kStateIconRole, kind * 10 + state);
}

// A row hidden by the filter has no valid proxy index, and then nothing is expanded.
void CDeviceTreeWidget::expandInView(QTreeWidgetItem *item) {
  const QModelIndex shown = m_devTreeView->proxy()->mapFromSource(sourceIndex(item));
  if (shown.isValid()) m_devTreeView->expand(shown);
}

// Builds the index from the top down by recursion. Null gives the invalid index, which the model
// takes as the parent of top-level rows.
QModelIndex CDeviceTreeWidget::sourceIndex(QTreeWidgetItem *item) const {
  if (!item) return QModelIndex();
  QTreeWidgetItem *parent = item->parent();
  const int row = parent ? parent->indexOfChild(item) : m_treeWidget->indexOfTopLevelItem(item);
  return m_treeWidget->model()->index(row, 0, sourceIndex(parent));
}

// ---- Building -----------------------------------------------------------------

void CDeviceTreeWidget::buildTree() {
  CDataManager *dm = CDataManager::instance();
  // The root shows even with nothing in it, as on the devices page: it is
  // where the first device lands.
  groupItem(dm->rootGroupId());
  // Groups need no pass of their own here: slot_AddDevice creates the missing groups above each
  // device.
  for (int id : CatalogueDeviceIds()) slot_AddDevice(id);

  // The two calls walk the groups with a cursor in `group` and refill `entries`. A result other
  // than 0 ends the walk.
  int group = 0;
  QList<Video_Channel> entries;
  for (int rc = dm->getGroupChannels(group, entries); rc == 0;
       rc = dm->nextGroupChannels(group, entries)) {
    QTreeWidgetItem *groupItem = this->groupItem(group);
    // A group whose way up to the root cannot be completed is passed over, and the walk goes on
    // with the next one.
    if (!groupItem) continue;
    for (const Video_Channel &entry : qAsConst(entries))
      addVideoGroupEntry(groupItem, entry.DevID, group, entry.Channel);
  }
}

// May create items, so it is more than a lookup. Each call starts with an empty `visiting` set,
// which serves one climb to the root.
QTreeWidgetItem *CDeviceTreeWidget::groupItem(int groupId) {
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(groupId, group) != 0) return nullptr;
  QSet<int> visiting;
  return groupChain(group, visiting);
}

// Climbs to the first ancestor already shown, then creates the missing items on the way back down.
// An item is created only once its parent has one, so a failed climb leaves nothing half built.
QTreeWidgetItem *CDeviceTreeWidget::groupChain(const GROUP_INFO &group, QSet<int> &visiting) {
  // The stored pointer is tested before use and may be null or stale. A live one ends the climb.
  auto *known = static_cast<QTreeWidgetItem *>(group.TreeItem);
  if (isLiveItem(known)) return known;
  // A catalogue whose parents loop has no way up to the root.
  if (visiting.contains(group.ID)) {
    qCWarning(lcLiveTree) << "group parents loop at group" << group.ID;
    return nullptr;
  }
  // With group 5 under 7 and 7 under 5, the climb enters 5, then 7, then meets 5 again and returns
  // null through both levels.
  visiting.insert(group.ID);
  CDataManager *dm = CDataManager::instance();
  QTreeWidgetItem *parentItem = nullptr;
  if (!IsRootGroup(group)) {
    GROUP_INFO parent;
    if (dm->getGroup(group.OrgID, parent) != 0) return nullptr;
    parentItem = groupChain(parent, visiting);
    if (!parentItem) return nullptr;
  }
  Tree_Item_Node node;
  node.NodeType = group.OrgType == kOrganisationGroup ? NODE_GROUP : NODE_VIDEO_GROUP;
  node.ID = group.ID;
  QTreeWidgetItem *item = newItem(GroupText(group), node, kIconGroup, kStateOn);
  if (parentItem)
    parentItem->addChild(item);
  else
    m_treeWidget->addTopLevelItem(item);
  // `group` is const, so the pointer is stored through a copy. Without this step the next call
  // would create a second item for the same group.
  GROUP_INFO stored = group;
  stored.TreeItem = item;
  dm->modifyGroup(stored);
  return item;
}

// The caller checks that the device is not shown yet. The item starts as off and without channels.
// A state notice brings both up to date.
void CDeviceTreeWidget::addDeviceItem(QTreeWidgetItem *groupItem, int id) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(id);
  if (!device) return;
  const bool camera = IsIpCamera(*device);
  Tree_Item_Node node;
  node.NodeType = NODE_DEVICE;
  node.ID = id;
  QTreeWidgetItem *item =
      newItem(DeviceText(*device), node, camera ? kIconCamera : kIconRecorder, kStateOff);
  // The text and the camera flag were taken before this call, and the device pointer is not used
  // after it.
  ReleaseDevice(device);
  groupItem->addChild(item);
  // State notices and later updates find the item through this pointer.
  dm->setDeviceTreeItem(id, item);
}

QTreeWidgetItem *CDeviceTreeWidget::addVideoGroupEntry(QTreeWidgetItem *groupItem, int id,
                                                       int group, int channel,
                                                       QTreeWidgetItem *after) {
  // The group item comes from the caller and may be gone by now. A device that is no longer known
  // also gives null.
  if (!isLiveItem(groupItem)) return nullptr;
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(id);
  if (!device) return nullptr;
  const QString text = VideoEntryText(*device, channel);
  ReleaseDevice(device);
  Tree_Item_Node node;
  node.NodeType = NODE_VIDEO_ENTRY;
  node.ID = id;
  node.Channel = channel;
  // Param holds the group's id, which tells apart entries for the same channel in different
  // groups.
  node.Param = group;
  QTreeWidgetItem *item = newItem(text, node, kIconChannel, kStateOff);
  // An `after` that is null, deleted or in another group gives -1, and the entry goes to the end.
  // With `after` in row 1 the new entry gets row 2.
  const int afterRow = isLiveItem(after) ? groupItem->indexOfChild(after) : -1;
  if (afterRow >= 0)
    groupItem->insertChild(afterRow + 1, item);
  else
    groupItem->addChild(item);
  return item;
}

// ---- Removal --------------------------------------------------------------------

void CDeviceTreeWidget::removeItem(QTreeWidgetItem *item, bool withItself) {
  // Also covers null. Children go first, each with its own record, because deleting an item alone
  // would leave the records of its subtree behind.
  if (!isLiveItem(item)) return;
  while (item->childCount() > 0) removeItem(item->child(0), true);
  if (!withItself) return;
  // Must come before the delete: the record and the item's data are still read here.
  forgetItem(item);
  // Qt takes a deleted item out of its parent, which lowers childCount and lets the loop over the
  // children end.
  delete item;
}

// Cuts the ties to an item about to be deleted: the data manager's pointer, the entry in m_items
// and the record. It does not delete the item or touch its children.
void CDeviceTreeWidget::forgetItem(QTreeWidgetItem *item) {
  Tree_Item_Node *node = nodeOf(item);
  // At shutdown the data manager goes before the window's children: its
  // records, which pointed at the items, went with it.
  CDataManager *dm = CDataManager::existingInstance();
  // -1 matches no branch below, so the data manager is left alone when it is gone or the item has
  // no record.
  const int type = dm && node ? node->NodeType : -1;
  if (type == NODE_GROUP || type == NODE_VIDEO_GROUP) {
    GROUP_INFO group;
    // The pointer is cleared only if it still names this item, so a newer item for the same group
    // keeps its link.
    if (dm->getGroup(node->ID, group) == 0 && group.TreeItem == item) {
      group.TreeItem = nullptr;
      dm->modifyGroup(group);
    }
  } else if (type == NODE_DEVICE && dm->deviceTreeItem(node->ID) == item) {
    dm->setDeviceTreeItem(node->ID, nullptr);
  }
  m_items.remove(item);
  // The item's data is emptied before the record is freed, so nodeOf cannot return a dangling
  // pointer.
  item->setData(0, kTreeNodeRole, QVariant());
  delete node;
}

// Serves two cases: a logout, which takes only the device's children, and a removal, which also
// takes groups left empty by it.
void CDeviceTreeWidget::slot_DeleteDevTreeItem(QTreeWidgetItem *item, bool withEmptiedGroups) {
  if (!isLiveItem(item)) return;
  // The device's own row stays, so it can be shown as offline and filled again at the next login.
  if (!withEmptiedGroups) {
    removeItem(item, false);
    return;
  }
  // The highest organisation group that holds nothing but this item; the
  // root group's item stays, emptied.
  QTreeWidgetItem *target = item;
  // Stops below the top-level item. With root > A > B > device and no siblings, the target moves
  // to B, then to A, and the root stays. A second device in B leaves the target at the device.
  for (QTreeWidgetItem *parent = item->parent(); parent && parent->parent();
       parent = parent->parent()) {
    const Tree_Item_Node *node = nodeOf(parent);
    if (!node || node->NodeType != NODE_GROUP || parent->childCount() != 1) break;
    target = parent;
  }
  // A target without a parent is a top-level item: its children go, the item itself stays.
  removeItem(target, target->parent() != nullptr);
}

// ---- Device state -----------------------------------------------------------------

int CDeviceTreeWidget::OnDeviceStateNotice(ModuleMessage *body) {
  if (!body || body->code != UI_DEVICE_STATE) return 0;
  const int id = ModuleMessageInt(body, kDeviceIdOffset);
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(id);
  if (!device) return 0;
  const bool camera = IsIpCamera(*device);
  // Remote channels count as rows too: 16 own and 2 extra channels give 18.
  const int channels = device->TotalChannel + device->ExtraChannel;
  const int alarmOuts = device->DevFac == kFacWithAlarmOuts ? device->AlarmOutChannel : 0;
  ReleaseDevice(device);
  auto *item = static_cast<QTreeWidgetItem *>(dm->deviceTreeItem(id));
  if (!item) return 0;
  // The login state is asked from the data manager, not taken from the notice, so a late notice
  // shows the state as it is now.
  if (dm->getLoginState(id) == kLoggedIn) {
    emit OnCreateDevChannelItem(item, id, channels, alarmOuts, camera);
    emit OnSetDevImage(item, kStateOn, camera);
  } else {
    // Going offline changes the icon and removes only the children, since the flag below is false.
    emit OnSetDevImage(item, kStateOff, camera);
    emit OnDeleteDevTreeItem(item, false);
  }
  return 0;
}

void CDeviceTreeWidget::slot_CreateDevChannelItem(QTreeWidgetItem *item, long id, int channels,
                                                  int alarmOuts, bool ipCamera) {
  // A repeated login notice finds the children in place and adds no second set.
  if (!isLiveItem(item) || item->childCount() > 0) return;
  if (!ipCamera) {
    CDataManager *dm = CDataManager::instance();
    // `channels` already includes the remote ones, so the device's own count is read again. It
    // decides which rows get the remote text. If the device is gone it stays 0.
    int total = 0;
    if (DEVICE_INFO *device = dm->getDevice(int(id))) {
      total = device->TotalChannel;
      ReleaseDevice(device);
    }
    QD_CHANNELNAME_CFG names{};
    const bool haveNames = dm->getChannelNames(int(id), names) == 0;
    for (int i = 0; i < channels; ++i) {
      const QString text = TreeChannelText(haveNames, names, i, total);
      Tree_Item_Node node;
      node.NodeType = NODE_CHANNEL;
      node.ID = int(id);
      node.Channel = i;
      item->addChild(newItem(text, node, kIconChannel, kStateOff));
    }
  }
  // Channel counts from 0 while the label counts from 1: the first output has Channel 0 and ends
  // in 1.
  for (int j = 0; j < alarmOuts; ++j) {
    Tree_Item_Node node;
    node.NodeType = NODE_ALARM_OUT;
    node.ID = int(id);
    node.Channel = j;
    const QString text = QStringLiteral("%1%2")
                             .arg(CInitLanguage::GetInstance()->GetString(
                                 QStringLiteral("Dev.Alarm output Channel")))
                             .arg(j + 1);
    item->addChild(newItem(text, node, kIconAlarmOut, kStateOff));
  }
  // The new channels of a recorder are unfolded at once. A camera's item stays as it was.
  if (!ipCamera) expandInView(item);
}

void CDeviceTreeWidget::slot_SetDevImage(QTreeWidgetItem *item, int state, bool ipCamera) {
  if (!isLiveItem(item)) return;
  setItemIcon(item, ipCamera ? kIconCamera : kIconRecorder, state);
  qCInfo(lcLiveTree).noquote() << "device" << item->text(0)
                               << (state == kStateOn ? "online" : "offline");
}

// `item` is the device's item. The state goes to the matching row first, then to the video-group
// entries for the same channel. An alarm output has no such entries and ends earlier.
void CDeviceTreeWidget::slot_SetChannelImage(QTreeWidgetItem *item, int channel, int state,
                                             bool ipCamera, bool alarmOut) {
  if (!isLiveItem(item)) return;
  int device = 0;
  if (alarmOut || !ipCamera) {
    const int wanted = alarmOut ? NODE_ALARM_OUT : NODE_CHANNEL;
    Tree_Item_Node *match = nullptr;
    QTreeWidgetItem *matchItem = nullptr;
    for (int i = 0; i < item->childCount() && !match; ++i) {
      Tree_Item_Node *node = nodeOf(item->child(i));
      if (node && node->NodeType == wanted && node->Channel == channel) {
        match = node;
        matchItem = item->child(i);
      }
    }
    // Without a matching row the video-group entries are not updated either.
    if (!match) return;
    setItemIcon(matchItem, alarmOut ? kIconAlarmOut : kIconChannel, state);
    if (alarmOut) {
      // For an alarm output Param holds the switch state, 1 for on and 0 for off.
      match->Param = state == kStateOn ? 1 : 0;
      return;
    }
    device = match->ID;
  } else {
    // The camera's icon takes the state before it is translated for the entries. State 2 gives the
    // camera 32 and its entries 20, state 0 gives 30 and 21. The else below keeps a 2 just turned
    // into 0 from becoming 1.
    setItemIcon(item, kIconCamera, state);
    if (const Tree_Item_Node *node = nodeOf(item)) device = node->ID;
    // The entries show channel meanings: camera "open" 2 is "open" 0 there.
    if (state == 2)
      state = 0;
    else if (state == 0)
      state = 1;
  }
  QTreeWidgetItem *root = groupItem(CDataManager::instance()->rootGroupId());
  if (!root) return;
  // Looks at video groups directly under the root item. The loop does not stop at a match, as
  // several groups may list the same channel.
  for (int g = 0; g < root->childCount(); ++g) {
    QTreeWidgetItem *groupItem = root->child(g);
    const Tree_Item_Node *groupNode = nodeOf(groupItem);
    if (!groupNode || groupNode->NodeType != NODE_VIDEO_GROUP) continue;
    for (int e = 0; e < groupItem->childCount(); ++e) {
      const Tree_Item_Node *entry = nodeOf(groupItem->child(e));
      if (entry && entry->ID == device && entry->Channel == channel)
        setItemIcon(groupItem->child(e), kIconChannel, state);
    }
  }
}

// ---- Catalogue changes -----------------------------------------------------------

void CDeviceTreeWidget::slot_AddDevice(long id) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(int(id));
  if (!device) return;
  // Read before the release, because the device pointer is not used afterwards.
  const int groupId = device->OrgID;
  ReleaseDevice(device);
  // A device already shown (added twice) keeps its one item.
  if (isLiveItem(static_cast<QTreeWidgetItem *>(dm->deviceTreeItem(int(id))))) return;
  // Creates missing groups on the way. If the group cannot be reached from the root, the device is
  // not shown.
  if (QTreeWidgetItem *group = groupItem(groupId)) addDeviceItem(group, int(id));
}

// Refreshes the row's text only, and leaves the row alone if the text is unchanged.
void CDeviceTreeWidget::slot_UpdateDevice(long id) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(int(id));
  if (!device) return;
  const QString text = DeviceText(*device);
  ReleaseDevice(device);
  auto *item = static_cast<QTreeWidgetItem *>(dm->deviceTreeItem(int(id)));
  if (isLiveItem(item) && item->text(0) != text) item->setText(0, text);
}

void CDeviceTreeWidget::slot_EditGroup(long id) {
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(int(id), group) != 0) return;
  auto *item = static_cast<QTreeWidgetItem *>(group.TreeItem);
  // A group that has no item yet is skipped. It gets its current text when groupItem creates it.
  if (isLiveItem(item)) item->setText(0, GroupText(group));
}

// Applies the same text rule as when the rows were built, so a channel without a stored name shows
// its numbered or remote text.
void CDeviceTreeWidget::slot_RefreshChannelName(long id) {
  CDataManager *dm = CDataManager::instance();
  auto *item = static_cast<QTreeWidgetItem *>(dm->deviceTreeItem(int(id)));
  if (!isLiveItem(item)) return;
  QD_CHANNELNAME_CFG names{};
  const bool haveNames = dm->getChannelNames(int(id), names) == 0;
  int total = 0;
  if (DEVICE_INFO *device = dm->getDevice(int(id))) {
    total = device->TotalChannel;
    ReleaseDevice(device);
  }
  // A channel whose refreshed name is empty keeps the text it was built
  // with: a blank row names nothing the operator can pick.
  for (int i = 0; i < item->childCount(); ++i) {
    // Alarm outputs are children of the same item and must keep their labels. The record's Channel
    // picks the name, not the row number.
    const Tree_Item_Node *node = nodeOf(item->child(i));
    if (node && node->NodeType == NODE_CHANNEL)
      item->child(i)->setText(0, TreeChannelText(haveNames, names, node->Channel, total));
  }
}

// ---- Filter -------------------------------------------------------------------

void CDeviceTreeWidget::applyFilter(const QString &text) {
  // A filter change removes rows range by range, and an attached view lays
  // itself out again for each range: with thousands of channel rows that is
  // seconds. Detached, the view lays out once when it gets the filter back.
  QItemSelectionModel *oldSelection = m_devTreeView->selectionModel();
  // The base class's setModel is called by name to bypass the view's own handling. Qt makes a new
  // selection model at each setModel and does not delete the old one, so both are deleted by hand
  // here. The selection does not survive a filter change.
  m_devTreeView->QTreeView::setModel(nullptr);
  delete oldSelection;
  oldSelection = m_devTreeView->selectionModel();
  // Runs while the view is detached, so the row removals reach no layout.
  m_devTreeView->patternChanged(text);
  m_devTreeView->QTreeView::setModel(m_devTreeView->proxy());
  delete oldSelection;
  // What matches is shown unfolded.
  m_devTreeView->expandAll();
  // Tells checks that drive the window that the typed filter is applied.
  qCInfo(lcLiveTree).noquote() << QStringLiteral("tree filtered by '%1'").arg(text);
}

// ---- Drops ------------------------------------------------------------------------

bool CDeviceTreeWidget::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_devTreeView->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events. The source is
      // null for a drag from another process.
      auto *drag = static_cast<QDragMoveEvent *>(event);
      if (!drag->source() || !drag->mimeData() ||
          !drag->mimeData()->hasFormat(QLatin1String(kTreeNodeMimeType)))
        return false;
      // With a move, Qt's item view would remove the dragged rows from the source model after the
      // drop.
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop:
      // True keeps the view from handling the drop itself. False lets it through as usual.
      return handleDrop(static_cast<QDropEvent *>(event));
    default:
      return QWidget::eventFilter(watched, event);
  }
}

bool CDeviceTreeWidget::handleDrop(QDropEvent *event) {
  // Only payloads from this process, and only values: the records handed on
  // are found again in this tree.
  if (!event->source()) return false;
  const QList<Tree_Item_Node> values = DecodeTreeNodes(event->mimeData());
  if (values.isEmpty()) return false;
  // The position is in viewport coordinates, as indexAt expects. Empty space gives a null target,
  // which is passed on to the receivers.
  QTreeWidgetItem *targetItem = itemFromIndex(m_devTreeView->indexAt(event->pos()));
  Tree_Item_Node *target = nodeOf(targetItem);
  for (const Tree_Item_Node &value : values) {
    // A record whose item was deleted during the drag is not found and is skipped.
    Tree_Item_Node *dragged = findNode(value.NodeType, value.ID, value.Channel, value.Param);
    if (dragged) emit sig_NodeDropped(dragged, target);
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// Rows hidden by the filter are included, because the walk goes over the items and not over the
// view.
QString CDeviceTreeWidget::dump() const {
  QString out;
  // A std::function is used because a lambda cannot call itself by name.
  std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item,
                                                               int depth) {
    out += DumpLine(item->text(0), nodeOf(item), item->data(0, kStateIconRole).toInt(), depth);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < m_treeWidget->topLevelItemCount(); ++i)
    walk(m_treeWidget->topLevelItem(i), 0);
  return out;
}
