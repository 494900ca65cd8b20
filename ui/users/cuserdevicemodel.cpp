/*
 * Keeps a tree of groups and devices in which an item carries a pointer to its own Tree_Item_Node
 * with type and ID. The constructor feeds the data manager's devices to addDeviceItem, which has
 * addGroupItem create the missing groups from the root down; the slots later apply single changes
 * to the same tree. Items must go through removeItem, because the base model deletes items but not
 * their nodes. Device records from the data manager are counted references and are released after
 * use.
 */
#include "cuserdevicemodel.h"

#include "cappcontext.h"
#include "cdatamanager.h"
#include "devicetitle.h"
#include "textconvert.h"
#include "tree_item_node.h"

CUserDeviceModel *CUserDeviceModel::s_instance = nullptr;

namespace {
constexpr int kGroupIconKind = 0;
constexpr int kDeviceIconKind = 1;

Tree_Item_Node *nodeOf(const QStandardItem *item) {
  return item ? TreeNodeFrom(item->data(kTreeNodeRole)) : nullptr;
}

bool isGroupItem(const QStandardItem *item) {
  const Tree_Item_Node *node = nodeOf(item);
  return node && node->NodeType == NODE_GROUP;
}

// Holds the data manager's reference for one scope.
struct DeviceRef {
  explicit DeviceRef(DEVICE_INFO *d) : device(d) {}
  ~DeviceRef() {
    if (device) ReleaseDevice(device);
  }
  // A copy would release the same reference a second time.
  DeviceRef(const DeviceRef &) = delete;
  DeviceRef &operator=(const DeviceRef &) = delete;
  DEVICE_INFO *device;
};
}  // namespace

// Not "parent 0": under a root of id 0 every first-level group has parent 0.
bool IsTopGroup(const GROUP_INFO &group) { return CDataManager::instance()->isRootGroup(group); }

// The first call builds the tree from the devices the data manager has at that moment, so these
// must be loaded before it. Later changes arrive through the slots.
CUserDeviceModel *CUserDeviceModel::instance() {
  if (!s_instance) s_instance = new CUserDeviceModel;
  return s_instance;
}

void CUserDeviceModel::destroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

CUserDeviceModel::CUserDeviceModel() : QStandardItemModel(nullptr) {
  CDataManager *dm = CDataManager::instance();
  // The reference can be released at once, since the item keeps the ID and title and no pointer to
  // the record.
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    addDeviceItem(*device);
    ReleaseDevice(device);
  }
}

// Runs before the base destructor, while the items still exist and lead to their nodes.
CUserDeviceModel::~CUserDeviceModel() {
  if (m_topItem) removeItem(m_topItem, true);
}

// The node belongs to the item by convention alone: the item's data holds a bare pointer, and
// removeItem is what deletes the node.
QStandardItem *CUserDeviceModel::newItem(int nodeType, int id, const QString &text) {
  auto *item = new QStandardItem(text);
  auto *node = new Tree_Item_Node;
  node->NodeType = nodeType;
  node->ID = id;
  node->Item = item;
  item->setData(TreeNodeData(node), kTreeNodeRole);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckable(true);
  const QIcon *icon = CAppContext::instance()->stateIcon(
      nodeType == NODE_GROUP ? kGroupIconKind : kDeviceIconKind, 0);
  if (icon) item->setIcon(*icon);
  return item;
}

void CUserDeviceModel::addDeviceItem(const DEVICE_INFO &device) {
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(device.OrgID, group) != 0) return;
  QStandardItem *groupItem = nullptr;
  if (addGroupItem(group, &groupItem) != 0) return;
  groupItem->appendRow(newItem(NODE_DEVICE, device.ID, DeviceTitle(&device)));
}

// Climbs to the root before creating anything, so an unknown ancestor leaves no half-built branch.
// For group 7 under 3 under root 1 in an empty tree the calls nest 7, 3, 1 and the items are then
// made in the order 1, 3, 7.
int CUserDeviceModel::addGroupItem(const GROUP_INFO &group, QStandardItem **out) {
  if (QStandardItem *found = findGroupItem(m_topItem, group.ID)) {
    *out = found;
    return 0;
  }
  const QString text = FieldText(group.OrgName, sizeof group.OrgName);
  if (IsTopGroup(group)) {
    // One top group: a second root of a broken file gets no item.
    if (m_topItem) return -1;
    m_topItem = newItem(NODE_GROUP, group.ID, text);
    appendRow(m_topItem);
    *out = m_topItem;
    return 0;
  }
  GROUP_INFO parent;
  QStandardItem *parentItem = nullptr;
  if (CDataManager::instance()->getGroup(group.OrgID, parent) != 0 ||
      addGroupItem(parent, &parentItem) != 0)
    return -1;
  QStandardItem *item = newItem(NODE_GROUP, group.ID, text);
  parentItem->appendRow(item);
  *out = item;
  return 0;
}

// Searches depth first. A device item ends its branch at once, so a device whose ID equals the
// wanted group ID is not taken for the group.
QStandardItem *CUserDeviceModel::findGroupItem(QStandardItem *start, int groupId) const {
  if (!isGroupItem(start)) return nullptr;
  if (nodeOf(start)->ID == groupId) return start;
  for (int row = 0; row < start->rowCount(); ++row) {
    if (QStandardItem *hit = findGroupItem(start->child(row, 0), groupId)) return hit;
  }
  return nullptr;
}

QStandardItem *CUserDeviceModel::findDeviceItem(long deviceId, long groupId) {
  // The group in the data manager's record wins over the caller's. The argument serves for a
  // device already gone from there, as may be the case on deletion.
  int group = static_cast<int>(groupId);
  {
    DeviceRef ref(CDataManager::instance()->getDevice(static_cast<int>(deviceId)));
    if (ref.device) group = ref.device->OrgID;
  }
  QStandardItem *groupItem = findGroupItem(m_topItem, group);
  if (!groupItem) return nullptr;
  for (int row = 0; row < groupItem->rowCount(); ++row) {
    QStandardItem *child = groupItem->child(row, 0);
    const Tree_Item_Node *node = nodeOf(child);
    // Subgroups are children of the same item and may share the number, hence the check of the
    // type.
    if (node && node->NodeType == NODE_DEVICE && node->ID == deviceId) return child;
  }
  return nullptr;
}

QStandardItem *CUserDeviceModel::childItem(QStandardItem *item, int row) {
  if (!item || row < 0 || row >= item->rowCount()) return nullptr;
  return item->child(row, 0);
}

void CUserDeviceModel::clearChecks() {
  if (!m_topItem) return;
  // Walks the tree with its own list instead of recursion. The order of the visits does not
  // matter, as each item is simply unchecked.
  QList<QStandardItem *> pending{m_topItem};
  while (!pending.isEmpty()) {
    QStandardItem *item = pending.takeLast();
    item->setCheckState(Qt::Unchecked);
    for (int row = 0; row < item->rowCount(); ++row) pending << item->child(row, 0);
  }
}

// Finds the highest group that would be left empty without this item. With top, A, B and a device
// in a single chain the answer is A; if A has a second child it is B. The top group is not
// returned, and null means that the item can go alone.
QStandardItem *CUserDeviceModel::topEmptyAncestor(QStandardItem *item) const {
  QStandardItem *answer = nullptr;
  for (QStandardItem *parent = item ? item->parent() : nullptr;
       parent && parent != m_topItem && isGroupItem(parent) && parent->rowCount() == 1;
       parent = parent->parent())
    answer = parent;
  return answer;
}

void CUserDeviceModel::removeItem(QStandardItem *item, bool removeSelf) {
  if (!item) return;
  while (item->rowCount() > 0) removeItem(item->child(0, 0), true);
  if (!removeSelf) return;
  // Fetched before the row is removed, because removeRow deletes the item that holds the pointer.
  // Children go first for the same reason: their nodes could not be reached afterwards.
  Tree_Item_Node *node = nodeOf(item);
  if (item == m_topItem) {
    // Cleared before the removal, so code that runs on the model's signals does not find a pointer
    // to an item being deleted. The top item has no parent item, so its row is removed from the
    // model itself.
    m_topItem = nullptr;
    removeRow(item->row());
  } else if (item->parent()) {
    item->parent()->removeRow(item->row());
  }
  delete node;
}

void CUserDeviceModel::slot_AddDevice(long deviceId) {
  DeviceRef ref(CDataManager::instance()->getDevice(static_cast<int>(deviceId)));
  if (ref.device) addDeviceItem(*ref.device);
}

void CUserDeviceModel::slot_DelDevice(long deviceId, long groupId) {
  QStandardItem *item = findDeviceItem(deviceId, groupId);
  if (!item) return;
  // Removes the groups that the deletion would empty together with the device, which keeps groups
  // without devices out of the tree.
  QStandardItem *ancestor = topEmptyAncestor(item);
  removeItem(ancestor ? ancestor : item, true);
}

void CUserDeviceModel::slot_UpDateDevice(long deviceId) {
  DeviceRef ref(CDataManager::instance()->getDevice(static_cast<int>(deviceId)));
  if (!ref.device) return;
  if (QStandardItem *item = findDeviceItem(deviceId, ref.device->OrgID))
    item->setText(DeviceTitle(ref.device));
}

void CUserDeviceModel::slot_DelGroup(long groupId) {
  QStandardItem *item = findGroupItem(m_topItem, static_cast<int>(groupId));
  if (!item) return;
  // The top item itself stays and loses just its contents, so m_topItem remains valid for devices
  // added later.
  if (item == m_topItem) {
    removeItem(item, false);
    return;
  }
  QStandardItem *ancestor = topEmptyAncestor(item);
  removeItem(ancestor ? ancestor : item, true);
}

void CUserDeviceModel::slot_UpDateGroup(long groupId) {
  QStandardItem *item = findGroupItem(m_topItem, static_cast<int>(groupId));
  GROUP_INFO group;
  // Renames the item in place; its position, children and check marks are not touched.
  if (item && CDataManager::instance()->getGroup(static_cast<int>(groupId), group) == 0)
    item->setText(FieldText(group.OrgName, sizeof group.OrgName));
}
