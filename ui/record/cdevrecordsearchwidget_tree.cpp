// The channel check tree: groups, devices and channels of the operator,
// and the list of ticked channels in ticking order.
#include <QCheckBox>
#include <QMutexLocker>
#include <QTreeWidget>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "cinitlanguage.h"
#include "recordlog.h"
#include "recordrules.h"

namespace {

// A loop in the stored groups ends the walk up instead of recursing forever.
constexpr int kMaxGroupDepth = 64;

QIcon Icon(int kind) {
  QIcon *icon = CAppContext::instance()->stateIcon(kind, 0);
  return icon ? *icon : QIcon();
}

int KindOf(const QTreeWidgetItem *item) {
  return item->data(0, CDevRecordSearchWidget::kKindRole).toInt();
}
int IdOf(const QTreeWidgetItem *item) {
  return item->data(0, CDevRecordSearchWidget::kIdRole).toInt();
}

QTreeWidgetItem *MakeItem(int type, const QString &text, int kind, int id, int kindIcon) {
  auto *item = new QTreeWidgetItem(type);
  item->setText(0, text);
  item->setData(0, CDevRecordSearchWidget::kKindRole, kind);
  item->setData(0, CDevRecordSearchWidget::kIdRole, id);
  item->setIcon(0, Icon(kindIcon));
  return item;
}

}  // namespace

QTreeWidgetItem *CDevRecordSearchWidget::FindGroupItem(QTreeWidgetItem *start, int group) const {
  if (!start || KindOf(start) != kGroupNode) return nullptr;
  if (IdOf(start) == group) return start;
  for (int i = 0; i < start->childCount(); ++i)
    if (QTreeWidgetItem *hit = FindGroupItem(start->child(i), group)) return hit;
  return nullptr;
}

QTreeWidgetItem *CDevRecordSearchWidget::EnsureGroupItem(const GROUP_INFO &group, int depth) {
  if (QTreeWidgetItem *found = FindGroupItem(m_rootItem, group.ID)) return found;
  const QString name = recordrules::FieldText(group.OrgName, int(sizeof group.OrgName));
  // The root is the group without a parent of its own.
  if (group.OrgID == group.ID || group.OrgID == 0) {
    if (m_rootItem) return nullptr;
    m_rootItem = MakeItem(0, name, kGroupNode, group.ID, kGroupNode);
    m_deviceTree->addTopLevelItem(m_rootItem);
    m_rootItem->setExpanded(true);
    return m_rootItem;
  }
  if (depth > kMaxGroupDepth) return nullptr;
  GROUP_INFO parent;
  if (CDataManager::instance()->getGroup(group.OrgID, parent) != 0) return nullptr;
  QTreeWidgetItem *parentItem = EnsureGroupItem(parent, depth + 1);
  if (!parentItem) return nullptr;
  QTreeWidgetItem *item = MakeItem(0, name, kGroupNode, group.ID, kGroupNode);
  parentItem->addChild(item);
  item->setExpanded(true);
  return item;
}

void CDevRecordSearchWidget::AddDevice(int device) {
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

bool CDevRecordSearchWidget::IsDeviceInGroup(int device, int group) const {
  QTreeWidgetItem *groupItem = FindGroupItem(m_rootItem, group);
  if (!groupItem) return false;
  for (int i = 0; i < groupItem->childCount(); ++i) {
    QTreeWidgetItem *child = groupItem->child(i);
    if (KindOf(child) == kDeviceNode && IdOf(child) == device) return true;
  }
  return false;
}

void CDevRecordSearchWidget::AddDeviceItem(QTreeWidgetItem *groupItem, const DEVICE_INFO *device) {
  QString name = recordrules::FieldText(device->DevName, int(sizeof device->DevName));
  if (name.isEmpty()) name = recordrules::FieldText(device->Adress, int(sizeof device->Adress));
  QTreeWidgetItem *item = MakeItem(0, name, kDeviceNode, device->ID, kDeviceNode);
  groupItem->addChild(item);
  slot_refreshChannel(item);
  qCInfo(lcRecord).noquote() << "search tree: device" << name << "with" << item->childCount()
                             << "channels";
}

void CDevRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem) {
  const int device = IdOf(deviceItem);
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return;
  QD_CHANNELNAME_CFG names;
  const bool hasNames = dm->getChannelNames(device, names) == 0;
  const int kNames = int(sizeof names.entries / sizeof names.entries[0]);
  const QString fallback =
      CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel"));
  for (int i = 0; i < record->TotalChannel; ++i) {
    // Channels past the block's 32 names, and channels the device left
    // unnamed, get the default text: a row without a name cannot be told apart.
    QString text;
    if (hasNames && i < kNames)
      text = recordrules::FieldText(names.entries[i].name, int(sizeof names.entries[i].name))
                 .trimmed();
    if (text.isEmpty()) text = QStringLiteral("%1%2").arg(fallback).arg(i + 1);
    QTreeWidgetItem *item = MakeItem(1, text, kChannelNode, i, kChannelNode);
    item->setData(0, kDeviceRole, device);
    deviceItem->addChild(item);
    auto *box = new QCheckBox;
    // A focused box would scroll the narrow tree sideways.
    box->setFocusPolicy(Qt::NoFocus);
    connect(box, &QCheckBox::clicked, this, &CDevRecordSearchWidget::slot_OnCheckBox);
    m_deviceTree->setItemWidget(item, 1, box);
    m_boxes.insert(box, qMakePair(device, item));
  }
  ReleaseDevice(record);
}

QTreeWidgetItem *CDevRecordSearchWidget::FindDeviceItem(int device, int group) const {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (record) {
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

void CDevRecordSearchWidget::RemoveDevice(int device, int group) {
  QTreeWidgetItem *item = FindDeviceItem(device, group);
  if (!item) return;
  while (QTreeWidgetItem *parent = item->parent()) {
    if (parent == m_rootItem || KindOf(parent) != kGroupNode || parent->childCount() != 1) break;
    item = parent;
  }
  RemoveItem(item, true);
}

void CDevRecordSearchWidget::RemoveItem(QTreeWidgetItem *item, bool removeSelf) {
  const int children = item->childCount();
  for (int i = 0; i < children; ++i) RemoveItem(item->child(0), true);
  if (!removeSelf) return;
  if (KindOf(item) == kDeviceNode) ForgetDevice(IdOf(item));
  if (item != m_rootItem) delete item;
}

void CDevRecordSearchWidget::ForgetDevice(int device) {
  for (int i = m_checked.size() - 1; i >= 0; --i)
    if (m_checked[i].device == device) m_checked.removeAt(i);
  for (auto it = m_boxes.begin(); it != m_boxes.end();)
    it = it.value().first == device ? m_boxes.erase(it) : it + 1;
}

void CDevRecordSearchWidget::RenameGroup(int group) {
  QTreeWidgetItem *item = FindGroupItem(m_rootItem, group);
  GROUP_INFO record;
  if (!item || CDataManager::instance()->getGroup(group, record) != 0) return;
  item->setText(0, recordrules::FieldText(record.OrgName, int(sizeof record.OrgName)));
}

QCheckBox *CDevRecordSearchWidget::ChannelBox(int device, int channel) const {
  for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
    if (it.value().first == device && IdOf(it.value().second) == channel) return it.key();
  return nullptr;
}

void CDevRecordSearchWidget::slot_OnClickTree(QTreeWidgetItem *item, int) {
  if (!item || item->type() == 0) return;
  QMutexLocker lock(&m_treeLock);
  auto *box = qobject_cast<QCheckBox *>(m_deviceTree->itemWidget(item, 1));
  for (int i = 0; i < m_checked.size(); ++i) {
    if (m_checked[i].item != item) continue;
    if (box && box->isChecked()) {
      slot_chanelListChange(item);
    } else {
      m_checked.removeAt(i);
      if (box) box->setChecked(false);
    }
    return;
  }
  if (!box || !box->isChecked()) return;
  if (m_checked.size() >= recordrules::kMaxChecked) {
    if (m_checked.last().box) m_checked.last().box->setChecked(false);
    m_checked.removeLast();
  }
  CheckedChannel entry;
  entry.device = item->data(0, kDeviceRole).toInt();
  entry.channel = IdOf(item);
  entry.item = item;
  entry.box = box;
  m_checked.append(entry);
}

void CDevRecordSearchWidget::slot_OnCheckBox(bool) {
  auto *box = qobject_cast<QCheckBox *>(sender());
  const auto it = m_boxes.constFind(box);
  if (it != m_boxes.constEnd()) slot_OnClickTree(it.value().second, 0);
}
