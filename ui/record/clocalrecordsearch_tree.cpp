// The channel tree of the local record search: groups, devices and their
// channels, without check boxes; a search uses the current channel.
#include <QTreeWidget>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "clocalrecordsearch.h"
#include "recordlog.h"
#include "recordrules.h"

namespace {

// A loop in the stored groups ends the walk up instead of recursing forever.
constexpr int kMaxGroupDepth = 64;
using W = CLocalRecordSearchWidget;

int KindOf(const QTreeWidgetItem *item) { return item->data(0, W::kKindRole).toInt(); }
int IdOf(const QTreeWidgetItem *item) { return item->data(0, W::kIdRole).toInt(); }

QTreeWidgetItem *MakeItem(int type, const QString &text, int kind, int id) {
  auto *item = new QTreeWidgetItem(type);
  item->setText(0, text);
  item->setData(0, W::kKindRole, kind);
  item->setData(0, W::kIdRole, id);
  QIcon *icon = CAppContext::instance()->stateIcon(kind, 0);
  if (icon) item->setIcon(0, *icon);
  return item;
}

QString DeviceTitle(const DEVICE_INFO *device) {
  const QString name = recordrules::FieldText(device->DevName, int(sizeof device->DevName));
  return name.isEmpty() ? recordrules::FieldText(device->Adress, int(sizeof device->Adress)) : name;
}

}  // namespace

void CLocalRecordSearchWidget::LoadDevices() {
  CDataManager *dm = CDataManager::instance();
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    GROUP_INFO group;
    if (dm->getGroup(device->OrgID, group) == 0) {
      QTreeWidgetItem *groupItem = FindGroupItem(m_rootItem, group.ID);
      if (!groupItem) groupItem = EnsureGroupItem(group);
      if (groupItem) AddDeviceItem(groupItem, device);
    }
    ReleaseDevice(device);
  }
}

QTreeWidgetItem *CLocalRecordSearchWidget::FindGroupItem(QTreeWidgetItem *start, int group) const {
  if (!start || KindOf(start) != kGroupNode) return nullptr;
  if (IdOf(start) == group) return start;
  for (int i = 0; i < start->childCount(); ++i)
    if (QTreeWidgetItem *hit = FindGroupItem(start->child(i), group)) return hit;
  return nullptr;
}

QTreeWidgetItem *CLocalRecordSearchWidget::EnsureGroupItem(const GROUP_INFO &group, int depth) {
  if (QTreeWidgetItem *found = FindGroupItem(m_rootItem, group.ID)) return found;
  const QString name = recordrules::FieldText(group.OrgName, int(sizeof group.OrgName));
  if (group.OrgID == group.ID || group.OrgID == 0) {
    if (m_rootItem) return nullptr;
    m_rootItem = MakeItem(0, name, kGroupNode, group.ID);
    m_deviceTree->addTopLevelItem(m_rootItem);
    m_rootItem->setExpanded(true);
    return m_rootItem;
  }
  if (depth > kMaxGroupDepth) return nullptr;
  GROUP_INFO parent;
  if (CDataManager::instance()->getGroup(group.OrgID, parent) != 0) return nullptr;
  QTreeWidgetItem *parentItem = EnsureGroupItem(parent, depth + 1);
  if (!parentItem) return nullptr;
  QTreeWidgetItem *item = MakeItem(0, name, kGroupNode, group.ID);
  parentItem->addChild(item);
  item->setExpanded(true);
  return item;
}

bool CLocalRecordSearchWidget::IsDeviceInGroup(int device, int group) const {
  QTreeWidgetItem *groupItem = FindGroupItem(m_rootItem, group);
  if (!groupItem) return false;
  for (int i = 0; i < groupItem->childCount(); ++i)
    if (KindOf(groupItem->child(i)) == kDeviceNode && IdOf(groupItem->child(i)) == device)
      return true;
  return false;
}

void CLocalRecordSearchWidget::AddDevice(int device) {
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

void CLocalRecordSearchWidget::AddDeviceItem(QTreeWidgetItem *groupItem,
                                             const DEVICE_INFO *device) {
  QTreeWidgetItem *item = MakeItem(0, DeviceTitle(device), kDeviceNode, device->ID);
  groupItem->addChild(item);
  slot_refreshChannel(item);
}

void CLocalRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem) {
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
  auto text = [&](int i) {
    QString t;
    if (hasNames && i < kNames)
      t = recordrules::FieldText(names.entries[i].name, int(sizeof names.entries[i].name))
              .trimmed();
    return t.isEmpty() ? fallback + QString::number(i + 1) : t;
  };
  const int count = record->TotalChannel;
  const QList<QTreeWidgetItem *> children = deviceItem->takeChildren();
  int i = 0;
  for (QTreeWidgetItem *child : children) {
    if (i < count) {
      child->setText(0, text(i));
      child->setData(0, kDeviceRole, device);
      child->setData(0, kKindRole, int(kChannelNode));
      deviceItem->addChild(child);
    } else {
      delete child;
    }
    ++i;
  }
  for (; i < count; ++i) {
    QTreeWidgetItem *item = MakeItem(1, text(i), kChannelNode, i);
    item->setData(0, kDeviceRole, device);
    deviceItem->addChild(item);
  }
  ReleaseDevice(record);
}

QTreeWidgetItem *CLocalRecordSearchWidget::FindDeviceItem(int device, int group) const {
  QTreeWidgetItem *groupItem = FindGroupItem(m_rootItem, group);
  if (!groupItem) return nullptr;
  for (int i = 0; i < groupItem->childCount(); ++i) {
    QTreeWidgetItem *child = groupItem->child(i);
    if (KindOf(child) == kDeviceNode && IdOf(child) == device) return child;
  }
  return nullptr;
}

QTreeWidgetItem *CLocalRecordSearchWidget::ChannelItem(int device, int channel) const {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return nullptr;
  QTreeWidgetItem *item = FindDeviceItem(device, record->OrgID);
  ReleaseDevice(record);
  return item && channel >= 0 && channel < item->childCount() ? item->child(channel) : nullptr;
}

void CLocalRecordSearchWidget::RefreshDevice(int device) {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return;
  if (QTreeWidgetItem *item = FindDeviceItem(device, record->OrgID)) {
    const QString title = DeviceTitle(record);
    if (item->text(0) != title) item->setText(0, title);
    slot_refreshChannel(item);
  }
  ReleaseDevice(record);
}

void CLocalRecordSearchWidget::RemoveDevice(int device, int group) {
  if (QTreeWidgetItem *item = FindDeviceItem(device, group)) RemoveItem(item, true);
}

void CLocalRecordSearchWidget::RenameGroup(int group) {
  GROUP_INFO info;
  if (CDataManager::instance()->getGroup(group, info) != 0) return;
  if (QTreeWidgetItem *item = FindGroupItem(m_rootItem, group))
    item->setText(0, recordrules::FieldText(info.OrgName, int(sizeof info.OrgName)));
}

void CLocalRecordSearchWidget::RemoveItem(QTreeWidgetItem *item, bool removeSelf) {
  if (!item) return;
  for (QTreeWidgetItem *child : item->takeChildren()) RemoveItem(child, true);
  if (!removeSelf) return;
  if (QTreeWidgetItem *parent = item->parent()) parent->removeChild(item);
  if (item == m_rootItem) m_rootItem = nullptr;
  delete item;
}
