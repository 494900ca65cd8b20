// The channel check tree: the shared tree of groups, devices and channels
// with a check box on every channel, and the list of ticked channels in
// ticking order. The ticks of a device that drops keep their places in the
// list, without row or box, and are ticked again when it returns.
#include <QCheckBox>
#include <QMutexLocker>
#include <QTreeWidget>

#include "cchanneltree.h"
#include "cdevrecordsearchwidget.h"
#include "recordrules.h"

void CDevRecordSearchWidget::MakeChannelTree() {
  CChannelTree::Hooks hooks;
  hooks.channelMade = [this](QTreeWidgetItem *item) { AddCheckBox(item); };
  hooks.channelGone = [this](QTreeWidgetItem *item, bool away) { ForgetChannel(item, away); };
  hooks.deviceSettled = [this](int device) { ForgetAwayTicks(device); };
  m_channels = std::make_unique<CChannelTree>(m_deviceTree, hooks);
  m_channels->ShowRoot();
}

void CDevRecordSearchWidget::AddDevice(int device) { m_channels->AddDevice(device); }

void CDevRecordSearchWidget::RemoveDevice(int device, int group) {
  m_channels->RemoveDevice(device, group);
}

void CDevRecordSearchWidget::RenameGroup(int group) { m_channels->RenameGroup(group); }

void CDevRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem) {
  m_channels->RefreshChannels(deviceItem);
}

void CDevRecordSearchWidget::AddCheckBox(QTreeWidgetItem *item) {
  auto *box = new QCheckBox;
  // A focused box would scroll the narrow tree sideways.
  box->setFocusPolicy(Qt::NoFocus);
  connect(box, &QCheckBox::clicked, this, &CDevRecordSearchWidget::slot_OnCheckBox);
  m_deviceTree->setItemWidget(item, 1, box);
  const int device = item->data(0, CChannelTree::kDeviceRole).toInt();
  m_boxes.insert(box, qMakePair(device, item));
  // The channel of a device that is back takes up its tick where it was.
  for (CheckedChannel &entry : m_checked) {
    if (entry.item || entry.device != device || entry.channel != CChannelTree::IdOf(item)) continue;
    entry.item = item;
    entry.box = box;
    box->setChecked(true);
  }
}

// A channel item going takes its box-map entry along, and its ticked entry,
// unless its device only dropped: then the entry waits in its place.
void CDevRecordSearchWidget::ForgetChannel(QTreeWidgetItem *item, bool away) {
  for (int i = m_checked.size() - 1; i >= 0; --i) {
    if (m_checked[i].item != item) continue;
    if (away) {
      m_checked[i].item = nullptr;
      m_checked[i].box = nullptr;
    } else {
      m_checked.removeAt(i);
    }
  }
  for (auto it = m_boxes.begin(); it != m_boxes.end();)
    it = it.value().second == item ? m_boxes.erase(it) : it + 1;
}

void CDevRecordSearchWidget::ForgetAwayTicks(int device) {
  for (int i = m_checked.size() - 1; i >= 0; --i)
    if (!m_checked[i].item && m_checked[i].device == device) m_checked.removeAt(i);
}

QList<CheckedChannel> CDevRecordSearchWidget::CheckedChannels() const {
  QList<CheckedChannel> shown;
  for (const CheckedChannel &entry : m_checked)
    if (entry.item) shown << entry;
  return shown;
}

QCheckBox *CDevRecordSearchWidget::ChannelBox(int device, int channel) const {
  for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
    if (it.value().first == device && CChannelTree::IdOf(it.value().second) == channel)
      return it.key();
  return nullptr;
}

void CDevRecordSearchWidget::slot_OnClickTree(QTreeWidgetItem *item, int) {
  if (!item || item->type() != CChannelTree::kChannelItem) return;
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
  entry.device = item->data(0, CChannelTree::kDeviceRole).toInt();
  entry.channel = CChannelTree::IdOf(item);
  entry.item = item;
  entry.box = box;
  m_checked.append(entry);
}

void CDevRecordSearchWidget::slot_OnCheckBox(bool) {
  auto *box = qobject_cast<QCheckBox *>(sender());
  const auto it = m_boxes.constFind(box);
  if (it != m_boxes.constEnd()) slot_OnClickTree(it.value().second, 0);
}
