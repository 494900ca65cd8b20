#include "cchanneltree.h"

#include <QTreeWidget>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "recordlog.h"
#include "recordrules.h"

namespace {

// A loop in the stored groups ends the walk up instead of recursing forever.
constexpr int kMaxGroupDepth = 64;

QTreeWidgetItem *MakeItem(int type, const QString &text, int kind, int id) {
  auto *item = new QTreeWidgetItem(type);
  item->setText(0, text);
  item->setData(0, CChannelTree::kKindRole, kind);
  item->setData(0, CChannelTree::kIdRole, id);
  if (QIcon *icon = CAppContext::instance()->stateIcon(kind, 0)) item->setIcon(0, *icon);
  return item;
}

QString DeviceTitle(const DEVICE_INFO *device) {
  const QString name = recordrules::FieldText(device->DevName, int(sizeof device->DevName));
  return name.isEmpty() ? recordrules::FieldText(device->Adress, int(sizeof device->Adress)) : name;
}

}  // namespace

CChannelTree::CChannelTree(QTreeWidget *tree, Hooks hooks)
    : m_tree(tree), m_hooks(std::move(hooks)) {}

void CChannelTree::LoadDevices() {
  CDataManager *dm = CDataManager::instance();
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    GROUP_INFO group;
    if (dm->getGroup(device->OrgID, group) == 0)
      if (QTreeWidgetItem *groupItem = EnsureGroupItem(group)) AddDeviceItem(groupItem, device);
    ReleaseDevice(device);
  }
}

QTreeWidgetItem *CChannelTree::FindGroupItem(QTreeWidgetItem *start, int group) const {
  if (!start || KindOf(start) != kGroupNode) return nullptr;
  if (IdOf(start) == group) return start;
  for (int i = 0; i < start->childCount(); ++i)
    if (QTreeWidgetItem *hit = FindGroupItem(start->child(i), group)) return hit;
  return nullptr;
}

QTreeWidgetItem *CChannelTree::EnsureGroupItem(const GROUP_INFO &group, int depth) {
  if (QTreeWidgetItem *found = FindGroupItem(m_rootItem, group.ID)) return found;
  const QString name = recordrules::FieldText(group.OrgName, int(sizeof group.OrgName));
  // The root is the group without a parent of its own.
  if (group.OrgID == group.ID || group.OrgID == 0) {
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
  parentItem->addChild(item);
  item->setExpanded(true);
  return item;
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

void CChannelTree::AddDevice(int device) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return;
  if (!IsDeviceInGroup(device, record->OrgID)) {
    GROUP_INFO group;
    if (dm->getGroup(record->OrgID, group) == 0)
      if (QTreeWidgetItem *groupItem = EnsureGroupItem(group)) AddDeviceItem(groupItem, record);
  }
  ReleaseDevice(record);
}

void CChannelTree::AddDeviceItem(QTreeWidgetItem *groupItem, const DEVICE_INFO *device) {
  QTreeWidgetItem *item = MakeItem(kNodeItem, DeviceTitle(device), kDeviceNode, device->ID);
  groupItem->addChild(item);
  RefreshChannels(item);
  qCDebug(lcRecord).noquote() << "channel tree: device" << item->text(0) << "with"
                              << item->childCount() << "channels";
}

void CChannelTree::RefreshChannels(QTreeWidgetItem *deviceItem) {
  if (!deviceItem) return;
  const int device = IdOf(deviceItem);
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return;
  QD_CHANNELNAME_CFG names;
  const bool hasNames = dm->getChannelNames(device, names) == 0;
  const int kNames = int(sizeof names.entries / sizeof names.entries[0]);
  const QString fallback =
      CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel"));
  // Channels past the block's 32 names, and channels the device left
  // unnamed, get the default text: a row without a name cannot be told apart.
  auto text = [&](int i) {
    QString t;
    if (hasNames && i < kNames)
      t = recordrules::FieldText(names.entries[i].name, int(sizeof names.entries[i].name))
              .trimmed();
    return t.isEmpty() ? fallback + QString::number(i + 1) : t;
  };
  const int count = qMax(record->TotalChannel, 0);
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
    deviceItem->addChild(item);
    if (m_hooks.channelMade) m_hooks.channelMade(item);
  }
  ReleaseDevice(record);
}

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
  QTreeWidgetItem *item = FindDeviceItem(device, group);
  if (!item) return;
  // A chain of groups that held only this device goes with it.
  while (QTreeWidgetItem *parent = item->parent()) {
    if (parent == m_rootItem || KindOf(parent) != kGroupNode || parent->childCount() != 1) break;
    item = parent;
  }
  RemoveItem(item, true);
}

void CChannelTree::RemoveItem(QTreeWidgetItem *item, bool removeSelf) {
  const int children = item->childCount();
  for (int i = 0; i < children; ++i) RemoveItem(item->child(0), true);
  if (!removeSelf) return;
  if (KindOf(item) == kChannelNode && m_hooks.channelGone) m_hooks.channelGone(item);
  if (item != m_rootItem) delete item;
}

void CChannelTree::Clear() {
  if (!m_rootItem) return;
  RemoveItem(m_rootItem, false);
  delete m_rootItem;
  m_rootItem = nullptr;
}

void CChannelTree::RenameGroup(int group) {
  QTreeWidgetItem *item = FindGroupItem(m_rootItem, group);
  GROUP_INFO record;
  if (!item || CDataManager::instance()->getGroup(group, record) != 0) return;
  item->setText(0, recordrules::FieldText(record.OrgName, int(sizeof record.OrgName)));
}
