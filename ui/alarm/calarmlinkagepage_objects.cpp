// The link objects of the linkage page: added by a double click on a video
// channel of the device tree, deleted with a row's button, and the pane,
// stay time, preset and stream of the row last pressed changed with the
// editors under the table. Everything goes into the page's edit copy.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "alarmlinkkind.h"
#include "alarmtexts.h"
#include "calarmlinkagepage.h"
#include "cdatamanager.h"
#include "devicetitle.h"
#include "tree_item_node.h"

namespace {
// RowTarget reads a row's device ID and channel back from this item data role, so whatever fills
// columns 0 and 1 must store them under it.
constexpr int kDataRole = 5;
constexpr int kMinStaySeconds = 10;
constexpr int kMaxStaySeconds = 43200;
// Panes are stored from 0 to 8 but shown from 1 to 9, because index 0 of the pane combo box means
// that no pane is chosen.
constexpr int kPanes = 9;
constexpr int kSubStream = 2;
}  // namespace

void CAlarmLinkagePage::slot_ClickDeviceTree(const QModelIndex &index) {
  m_pTreeNode = TreeNodeOf(index);
}

void CAlarmLinkagePage::slot_DbClickDeviceTree(const QModelIndex &index) {
  m_pTreeNode = TreeNodeOf(index);
  slot_btnAdd();
}

// Both limits are allowed: 10 and 43200 pass, 9 and 43201 are refused. Text that is not a number
// converts to 0 and so fails the lower limit.
bool CAlarmLinkagePage::checkStayTime() {
  const QString text = m_editStayTime->text();
  if (text.isEmpty()) {
    Tip("Tip.Stay time can't be empty!");
    return false;
  }
  const int seconds = text.toInt();  // not a number: 0
  if (seconds < kMinStaySeconds || seconds > kMaxStaySeconds) {
    Tip("Tip.The stay time should be between 10 seconds and 12 hours!");
    return false;
  }
  return true;
}

// Adds the node last picked in the tree to the current alarm type. Each refusal returns before
// AddTarget, so no half-made link object reaches the edit copy or the table.
void CAlarmLinkagePage::slot_btnAdd() {
  if (m_bSourceLoaded != 1) return Tip("Tip.Please first set the alarm source!");
  if (!m_pTreeNode || m_pTreeNode->NodeType == NODE_GROUP) return;
  DEVICE_INFO *device = CDataManager::instance()->getDevice(m_pTreeNode->ID);
  if (!device) return;
  // The type and title are taken out first, since the device pointer is not used again once it is
  // released.
  const int devType = device->DevType;
  const QString label = DeviceTitle(device);
  ReleaseDevice(device);
  // A device node is accepted only for device types 2 and 3 and is linked as channel 0. Other
  // nodes that are not channels are ignored without a tip.
  int channel = 0;
  if (m_pTreeNode->NodeType == NODE_CHANNEL)
    channel = m_pTreeNode->Channel;
  else if (!(m_pTreeNode->NodeType == NODE_DEVICE && (devType == 2 || devType == 3)))
    return;
  if (!checkStayTime()) return;
  // The kind is created with the first link object, after the checks on source, node and stay
  // time, so a refused node leaves no empty kind behind.
  if (!m_pLinkKind) m_pLinkKind = m_pEditSource->AddKind(uint16_t(CurrentType()));
  const int deviceId = m_pTreeNode->ID;
  if (m_pLinkKind->HasTarget(deviceId, channel)) return Tip("Tip.This policy is exist!");
  // Takes the lowest free pane. With panes 0 and 1 in use the loop stops at 2, which the pane
  // combo box has at index 3; with all nine in use it ends at kPanes and the add is refused.
  int pane = 0;
  while (pane < kPanes && m_pLinkKind->IsWindowUsed(deviceId, channel, pane)) ++pane;
  if (pane == kPanes) return Tip("Tip.All windows are exist!");
  AlarmLinkTarget target;
  target.DevID = deviceId;
  target.Channel = int16_t(channel);
  target.Prepoint = int16_t(m_spPreset->currentIndex());
  target.window = int16_t(pane);
  target.stayTime = m_editStayTime->text().toInt();
  target.Stream = kSubStream;
  target.Decoder = 0;
  target.DecoderChanner = -1;
  m_pLinkKind->AddTarget(target);
  appendLinkRow(label, target);
}

// On false the two outputs are left untouched, so callers must not use them.
bool CAlarmLinkagePage::RowTarget(int row, int *device, int *channel) const {
  QTableWidgetItem *deviceItem = m_tableAlarm->item(row, kDeviceCol);
  QTableWidgetItem *channelItem = m_tableAlarm->item(row, kChannelCol);
  if (!deviceItem || !channelItem) return false;
  *device = int(deviceItem->data(kDataRole).toLongLong());
  *channel = channelItem->data(kDataRole).toInt();
  return true;
}

// Looks the target up by the row's device and channel, changes a copy and writes it back under the
// same key. The change must therefore leave DevID and Channel alone. Callers rewrite the table
// cell only on true, which keeps the table in step with the edit copy.
bool CAlarmLinkagePage::UpdateRowTarget(int row,
                                        const std::function<void(AlarmLinkTarget &)> &change) {
  int device = 0, channel = 0;
  if (!m_pLinkKind || !RowTarget(row, &device, &channel)) return false;
  AlarmLinkTarget target;
  if (m_pLinkKind->FindTarget(device, channel, &target) != 0) return false;
  change(target);
  return m_pLinkKind->UpdateTarget(device, channel, target) == 0;
}

void CAlarmLinkagePage::slot_CellClicked(int row, int) {
  // The editors' slots change the row remembered here, until a deletion resets it to -1.
  m_nCurRow = row;
  const int pane =
      m_tableAlarm->item(row, kWndCol) ? m_tableAlarm->item(row, kWndCol)->text().toInt() : 0;
  m_cmbWndNo->setCurrentIndex(pane);
  if (QTableWidgetItem *stay = m_tableAlarm->item(row, kStayCol))
    m_editStayTime->setText(stay->text());
  if (QTableWidgetItem *preset = m_tableAlarm->item(row, kPresetCol))
    m_spPreset->setCurrentIndex(m_spPreset->findText(preset->text()));
  m_cmbDecoder->setCurrentIndex(0);
}

// Index 0 is no pane and changes nothing. Index 3 stores pane 2 while the cell shows 3.
void CAlarmLinkagePage::slot_wndnoChanged(int index) {
  if (m_nCurRow < 0 || index == 0 || !m_pLinkKind) return;
  int device = 0, channel = 0;
  if (!RowTarget(m_nCurRow, &device, &channel)) return;
  if (m_pLinkKind->IsWindowUsed(device, channel, index - 1))
    return Tip("Tip.Current window exits!");
  if (UpdateRowTarget(m_nCurRow, [index](AlarmLinkTarget &t) { t.window = int16_t(index - 1); }))
    m_tableAlarm->item(m_nCurRow, kWndCol)->setText(QString::number(index));
}

// Empty, non-numeric, zero or negative text is ignored, so the stored time stays as it was while
// the field is being retyped.
void CAlarmLinkagePage::slot_stayTimeChanged(const QString &text) {
  if (m_nCurRow < 0) return;
  bool number = false;
  const int seconds = text.toInt(&number);
  if (!number || seconds <= 0) return;
  if (UpdateRowTarget(m_nCurRow, [seconds](AlarmLinkTarget &t) { t.stayTime = seconds; }))
    m_tableAlarm->item(m_nCurRow, kStayCol)->setText(text);
}

// The combo index itself is stored, with 0 shown as the "no link" text. slot_CellClicked finds the
// preset again by this cell text.
void CAlarmLinkagePage::slot_presetChanged(int index) {
  if (m_nCurRow < 0) return;
  if (UpdateRowTarget(m_nCurRow, [index](AlarmLinkTarget &t) { t.Prepoint = int16_t(index); }))
    m_tableAlarm->item(m_nCurRow, kPresetCol)
        ->setText(index == 0 ? AlarmTr("Alarm.NoLink") : QString::number(index));
}

// Streams count from 1: index 0 stores 1 and index 1 stores 2, the stream a new link object starts
// with.
void CAlarmLinkagePage::slot_decoderChanged(int index) {
  if (m_nCurRow < 0) return;
  if (UpdateRowTarget(m_nCurRow, [index](AlarmLinkTarget &t) { t.Stream = index + 1; }))
    m_tableAlarm->item(m_nCurRow, kStreamCol)->setText(m_cmbDecoder->currentText());
}

// The row is found by its button, since row numbers shift with every deletion. Without a button as
// sender the search does not run and nothing is removed.
void CAlarmLinkagePage::slot_DelbtnClicked() {
  auto *button = qobject_cast<QPushButton *>(sender());
  int row = -1;
  for (int r = 0; r < m_tableAlarm->rowCount() && button; ++r)
    if (m_tableAlarm->cellWidget(r, kDeleteCol) == button) row = r;
  if (row >= 0 && m_pLinkKind) {
    int device = 0, channel = 0;
    // The target goes before the row, because its key is read from the row's own items.
    if (RowTarget(row, &device, &channel)) m_pLinkKind->RemoveTarget(device, channel);
    m_tableAlarm->removeRow(row);
    // The rows below have moved up, so the remembered number could now mean another link object.
    m_nCurRow = -1;
  }
  m_tableAlarm->setCurrentCell(-1, -1);
}
