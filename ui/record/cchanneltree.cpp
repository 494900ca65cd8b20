/*
 * Builds and keeps up a tree of group, device and channel rows from the data manager's records. A
 * device is added by finding or making its chain of groups from the root down, putting its row in
 * order and then making one row per channel. Removal runs the other way, from the channels up, and
 * takes along groups that held nothing else. When the device is still catalogued, the open state
 * of its rows and the current row are kept first, and its next addition uses them up. Device
 * records fetched from the data manager are released on each path that got one.
 */
#include "cchanneltree.h"

#include <QTreeWidget>
#include <climits>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "devicetitle.h"
#include "recordlog.h"
#include "recordrules.h"
#include "textconvert.h"

namespace {

// A loop in the stored groups ends the walk up instead of recursing forever.
constexpr int kMaxGroupDepth = 64;

// Makes an item that belongs to no tree yet; the caller must insert it. Kind and id go into column
// 0's roles, where KindOf and IdOf read them back. The icon is left out when the context has none
// for the kind.
QTreeWidgetItem *MakeItem(int type, const QString &text, int kind, int id) {
  auto *item = new QTreeWidgetItem(type);
  item->setText(0, text);
  item->setData(0, CChannelTree::kKindRole, kind);
  item->setData(0, CChannelTree::kIdRole, id);
  if (QIcon *icon = CAppContext::instance()->stateIcon(kind, 0)) item->setIcon(0, *icon);
  return item;
}

// A group stands where its first catalogued device puts it, as in the live
// tree, which files devices in the catalogue's order.
int GroupOrder(int group) {
  // The smallest device id wins: devices 12, 5 and 9 give the group order 5. A group whose devices
  // cannot be read, or that has none, keeps INT_MAX and so goes last.
  QList<GroupTreeDevice> devices;
  int order = INT_MAX;
  if (CDataManager::instance()->getGroupDeviceTree(group, devices) == 0)
    for (const GroupTreeDevice &d : qAsConst(devices)) order = qMin(order, d.DevID);
  return order;
}

// After the release the pointer is only compared with null, not followed.
bool Catalogued(int device) {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (record) ReleaseDevice(record);
  return record != nullptr;
}

}  // namespace

CChannelTree::CChannelTree(QTreeWidget *tree, Hooks hooks)
    : m_tree(tree), m_hooks(std::move(hooks)) {
  // A row the operator (or a search) makes current replaces the one a drop
  // took away.
  m_currentWatch = QObject::connect(m_tree, &QTreeWidget::currentItemChanged, m_tree,
                                    [this](QTreeWidgetItem *current) {
                                      // A change to no current row is ignored, and so are the
                                      // changes KeepBranch and RestoreCurrent make themselves;
                                      // otherwise the remembered row could be lost before its
                                      // device returns.
                                      if (current && !m_restoring) m_awayCurrent = RowKey();
                                    });
}

// The connection's context is the tree widget, which can outlive this object, while the lambda
// holds this; without the disconnect a later change of row would call into a destroyed object.
CChannelTree::~CChannelTree() { QObject::disconnect(m_currentWatch); }

void CChannelTree::ShowRoot() {
  CDataManager *dm = CDataManager::instance();
  GROUP_INFO root;
  if (dm->getGroup(dm->rootGroupId(), root) == 0) EnsureGroupItem(root);
}

// Expects a tree without device rows: unlike AddDevice it does not look whether a device is shown
// already, and it calls no deviceSettled. A device whose group cannot be read or placed is
// skipped.
void CChannelTree::LoadDevices() {
  CDataManager *dm = CDataManager::instance();
  ShowRoot();
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    GROUP_INFO group;
    if (dm->getGroup(device->OrgID, group) == 0)
      if (QTreeWidgetItem *groupItem = EnsureGroupItem(group)) AddDeviceItem(groupItem, device);
    ReleaseDevice(device);
  }
}

// Depth first, through group rows only, so the channels are not visited. A null start is allowed,
// which lets callers pass m_rootItem before the root is made.
QTreeWidgetItem *CChannelTree::FindGroupItem(QTreeWidgetItem *start, int group) const {
  if (!start || KindOf(start) != kGroupNode) return nullptr;
  if (IdOf(start) == group) return start;
  for (int i = 0; i < start->childCount(); ++i)
    if (QTreeWidgetItem *hit = FindGroupItem(start->child(i), group)) return hit;
  return nullptr;
}

// Works upward by recursion and inserts on the way back: for a new group C under B under the root,
// B is made first, then C within it. Returns null when the chain does not reach the shown root,
// and then no row is made for this group.
QTreeWidgetItem *CChannelTree::EnsureGroupItem(const GROUP_INFO &group, int depth) {
  if (QTreeWidgetItem *found = FindGroupItem(m_rootItem, group.ID)) return found;
  const QString name = FieldText(group.OrgName, sizeof group.OrgName);
  // The root is the group without a parent of its own; a group whose parent
  // id is 0 is not one when the root's own id is 0.
  if (CDataManager::instance()->isRootGroup(group)) {
    // The search above did not find this id, so a root row already there belongs to another group;
    // a second root is refused.
    if (m_rootItem) return nullptr;
    m_rootItem = MakeItem(kNodeItem, name, kGroupNode, group.ID);
    m_tree->addTopLevelItem(m_rootItem);
    m_rootItem->setExpanded(true);
    return m_rootItem;
  }
  if (depth > kMaxGroupDepth) return nullptr;
  GROUP_INFO parent;
  if (CDataManager::instance()->getGroup(group.OrgID, parent) != 0) return nullptr;
  QTreeWidgetItem *parentItem = EnsureGroupItem(parent, depth + 1);
  if (!parentItem) return nullptr;
  QTreeWidgetItem *item = MakeItem(kNodeItem, name, kGroupNode, group.ID);
  // The order is worked out once, when the row is made; devices that join the group later do not
  // move it.
  item->setData(0, kOrderRole, GroupOrder(group.ID));
  InsertInOrder(parentItem, item);
  Reopen(item, true);
  return item;
}

// Relies on the siblings being sorted already and puts equal values after each other: with 3, 5
// and 9 in place, a new 5 goes to row 2. Groups and devices under one parent are compared on the
// same scale, that of device ids.
void CChannelTree::InsertInOrder(QTreeWidgetItem *parent, QTreeWidgetItem *item) {
  const int order = item->data(0, kOrderRole).toInt();
  int row = 0;
  while (row < parent->childCount() && parent->child(row)->data(0, kOrderRole).toInt() <= order)
    ++row;
  parent->insertChild(row, item);
}

// The item must be in the tree by now, as an item without a view cannot be expanded. The kept
// state is used once and then dropped, so a later remake without a drop opens by default.
void CChannelTree::Reopen(QTreeWidgetItem *item, bool byDefault) {
  const auto key = qMakePair(KindOf(item), IdOf(item));
  item->setExpanded(m_expanded.value(key, byDefault));
  m_expanded.remove(key);
}

bool CChannelTree::IsDeviceInGroup(int device, int group) const {
  QTreeWidgetItem *groupItem = FindGroupItem(m_rootItem, group);
  if (!groupItem) return false;
  for (int i = 0; i < groupItem->childCount(); ++i) {
    const QTreeWidgetItem *child = groupItem->child(i);
    if (KindOf(child) == kDeviceNode && IdOf(child) == device) return true;
  }
  return false;
}

// Does nothing for a device that is not catalogued or already stands in its group.
void CChannelTree::AddDevice(int device) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return;
  bool added = false;
  if (!IsDeviceInGroup(device, record->OrgID)) {
    GROUP_INFO group;
    if (dm->getGroup(record->OrgID, group) == 0)
      if (QTreeWidgetItem *groupItem = EnsureGroupItem(group)) {
        AddDeviceItem(groupItem, record);
        added = true;
      }
  }
  ReleaseDevice(record);
  if (!added) return;
  // The current row can only be found once the device's rows exist. The deviceSettled hook comes
  // last, after channelMade has run for the new channels, so what waited for the device can still
  // be used there.
  RestoreCurrent();
  if (m_hooks.deviceSettled) m_hooks.deviceSettled(device);
}

void CChannelTree::AddDeviceItem(QTreeWidgetItem *groupItem, const DEVICE_INFO *device) {
  QTreeWidgetItem *item = MakeItem(kNodeItem, DeviceTitle(device), kDeviceNode, device->ID);
  item->setData(0, kOrderRole, device->ID);
  InsertInOrder(groupItem, item);
  RefreshChannels(item);
  Reopen(item, false);
  qCDebug(lcRecord).noquote() << "channel tree: device" << item->text(0) << "with"
                              << item->childCount() << "channels";
}

void CChannelTree::RefreshChannels(QTreeWidgetItem *deviceItem) {
  if (!deviceItem) return;
  const int device = IdOf(deviceItem);
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return;
  // Holds usable content only when hasNames is true; text() checks that before it reads an entry.
  QD_CHANNELNAME_CFG names;
  const bool hasNames = dm->getChannelNames(device, names) == 0;
  const int kNames = int(sizeof names.entries / sizeof names.entries[0]);
  const QString fallback =
      CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel"));
  // Channels past the block's 32 names, and channels the device left
  // unnamed, get the default text: a row without a name cannot be told apart.
  auto text = [&](int i) {
    // Channels count from 0 but are shown from 1: an unnamed channel 4 gets the default text
    // followed by 5. A name of nothing but blanks is trimmed to empty and counts as unnamed.
    QString t;
    if (hasNames && i < kNames)
      t = FieldText(names.entries[i].name, sizeof names.entries[i].name).trimmed();
    return t.isEmpty() ? fallback + QString::number(i + 1) : t;
  };
  const int count = qMax(record->TotalChannel, 0);
  // Extra rows go from the end, so row i stays channel i, which ChannelItem relies on. With 8 rows
  // and a count of 4, rows 7 to 4 are deleted; a negative channel count is taken as 0 and clears
  // them all.
  while (deviceItem->childCount() > count)
    RemoveItem(deviceItem->child(deviceItem->childCount() - 1), true);
  // Kept in place: taking an item out of the tree would drop its item widget.
  for (int i = 0; i < deviceItem->childCount(); ++i) {
    QTreeWidgetItem *child = deviceItem->child(i);
    child->setText(0, text(i));
    child->setData(0, kDeviceRole, device);
    child->setData(0, kKindRole, int(kChannelNode));
  }
  for (int i = deviceItem->childCount(); i < count; ++i) {
    QTreeWidgetItem *item = MakeItem(kChannelItem, text(i), kChannelNode, i);
    item->setData(0, kDeviceRole, device);
    // Added before the hook is called, because an item widget can only be set on an item that is
    // in a tree.
    deviceItem->addChild(item);
    if (m_hooks.channelMade) m_hooks.channelMade(item);
  }
  ReleaseDevice(record);
}

// The catalogue's group overrides the one passed in, which serves only for a device without a
// record. Only the direct children of that group are searched.
QTreeWidgetItem *CChannelTree::FindDeviceItem(int device, int group) const {
  if (DEVICE_INFO *record = CDataManager::instance()->getDevice(device)) {
    group = record->OrgID;
    ReleaseDevice(record);
  }
  QTreeWidgetItem *groupItem = FindGroupItem(m_rootItem, group);
  if (!groupItem) return nullptr;
  for (int i = 0; i < groupItem->childCount(); ++i) {
    QTreeWidgetItem *child = groupItem->child(i);
    if (KindOf(child) == kDeviceNode && IdOf(child) == device) return child;
  }
  return nullptr;
}

// Takes the channel number as the row number; a channel outside the device's rows gives null.
QTreeWidgetItem *CChannelTree::ChannelItem(int device, int channel) const {
  QTreeWidgetItem *item = FindDeviceItem(device, -1);
  return item && channel >= 0 && channel < item->childCount() ? item->child(channel) : nullptr;
}

void CChannelTree::RefreshDevice(int device) {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return;
  if (QTreeWidgetItem *item = FindDeviceItem(device, record->OrgID)) {
    const QString title = DeviceTitle(record);
    if (item->text(0) != title) item->setText(0, title);
    RefreshChannels(item);
  }
  ReleaseDevice(record);
}

void CChannelTree::RemoveDevice(int device, int group) {
  // Must be known before anything is removed: it decides between keeping the rows' state and
  // forgetting it. The forgetting comes before the row is looked up, since a device that dropped
  // earlier and is now deleted may have no row left.
  const bool away = Catalogued(device);
  if (!away) {
    // Gone for good: nothing waits for its return.
    m_expanded.remove(qMakePair(int(kDeviceNode), device));
    if (m_awayCurrent.OfDevice(device)) m_awayCurrent = RowKey();
    if (m_hooks.deviceSettled) m_hooks.deviceSettled(device);
  }
  QTreeWidgetItem *item = FindDeviceItem(device, group);
  if (!item) return;
  // A chain of groups that held only this device goes with it.
  while (QTreeWidgetItem *parent = item->parent()) {
    // Climbs while the parent holds just this one child. For root, A, B, device with B alone in A,
    // the whole branch from A goes; if A had a second child, only B and the device would.
    if (parent == m_rootItem || KindOf(parent) != kGroupNode || parent->childCount() != 1) break;
    item = parent;
  }
  // Has to run before the removal, as it reads the rows that are about to be deleted.
  if (away) KeepBranch(item);
  RemoveItem(item, true, away);
}

void CChannelTree::KeepBranch(QTreeWidgetItem *branch) {
  QTreeWidgetItem *current = m_tree->currentItem();
  // Walks up from the current row to learn whether it lies in the branch or is the branch itself.
  for (QTreeWidgetItem *row = current; row; row = row->parent()) {
    if (row != branch) continue;
    m_awayCurrent = KeyOf(current);
    // Otherwise the view hands the current row, highlighted, to a
    // neighbour: another device would look chosen.
    m_restoring = true;
    m_tree->setCurrentItem(nullptr);
    m_tree->clearSelection();
    m_restoring = false;
    break;
  }
  QList<QTreeWidgetItem *> rows{branch};
  while (!rows.isEmpty()) {
    // Goes through the branch level by level. Channel rows have no children, so no open state is
    // kept for them.
    QTreeWidgetItem *row = rows.takeFirst();
    if (KindOf(row) == kChannelNode) continue;
    m_expanded.insert(qMakePair(KindOf(row), IdOf(row)), row->isExpanded());
    for (int i = 0; i < row->childCount(); ++i) rows << row->child(i);
  }
}

void CChannelTree::RestoreCurrent() {
  // A kind of -1 means no row is remembered. When another device returns first, the row is not
  // found and the key stays for later.
  if (m_awayCurrent.kind < 0 || m_tree->currentItem()) return;
  QTreeWidgetItem *item = ItemOf(m_awayCurrent);
  if (!item) return;
  m_restoring = true;
  m_tree->setCurrentItem(item);
  m_restoring = false;
  m_awayCurrent = RowKey();
}

CChannelTree::RowKey CChannelTree::KeyOf(const QTreeWidgetItem *item) {
  RowKey key;
  key.kind = KindOf(item);
  key.id = IdOf(item);
  // A channel number repeats from device to device, so its key needs the device too.
  if (key.kind == kChannelNode) key.device = item->data(0, kDeviceRole).toInt();
  return key;
}

QTreeWidgetItem *CChannelTree::ItemOf(const RowKey &key) const {
  switch (key.kind) {
    case kGroupNode:
      return FindGroupItem(m_rootItem, key.id);
    case kDeviceNode:
      return FindDeviceItem(key.id, -1);
    case kChannelNode:
      return ChannelItem(key.device, key.id);
    default:
      return nullptr;
  }
}

// Children go first, and each call deletes its item, so child 0 is the next one each time. The
// channelGone hook runs while the item still exists and stands in the tree. The root is not
// deleted here even when asked for; Clear does that.
void CChannelTree::RemoveItem(QTreeWidgetItem *item, bool removeSelf, bool away) {
  const int children = item->childCount();
  for (int i = 0; i < children; ++i) RemoveItem(item->child(0), true, away);
  if (!removeSelf) return;
  if (KindOf(item) == kChannelNode && m_hooks.channelGone) m_hooks.channelGone(item, away);
  if (item != m_rootItem) delete item;
}

void CChannelTree::Clear() {
  // A second call does nothing, and clearing the pointer lets ShowRoot make the root again.
  if (!m_rootItem) return;
  RemoveItem(m_rootItem, false);
  delete m_rootItem;
  m_rootItem = nullptr;
}

// Changes the text alone; the row keeps its place, which does not depend on the name.
void CChannelTree::RenameGroup(int group) {
  QTreeWidgetItem *item = FindGroupItem(m_rootItem, group);
  GROUP_INFO record;
  if (!item || CDataManager::instance()->getGroup(group, record) != 0) return;
  item->setText(0, FieldText(record.OrgName, sizeof record.OrgName));
}
