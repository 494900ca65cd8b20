// The side panel of the TV-wall page: the focused output's tour (fields,
// remote-channel list, drops, Apply) and the editor of one remote channel.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSpinBox>
#include <QStackedWidget>

#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cmytreeforchtour.h"
#include "cpicturebutton.h"
#include "ctvwallpage.h"
#include "devicepagerules.h"
#include "tipsdlg.h"
#include "tourrecord.h"

// This only declares the category. One source file of the program has to define it with
// Q_LOGGING_CATEGORY, and a second definition would clash at link time.
Q_DECLARE_LOGGING_CATEGORY(lcTvWall)

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Builds the list row of one slot: the one-based number with the used flag as its check box, then
// the slot's text. Slot 0 shows as 1. The caller receives an item without an owner and must add it
// to the tree at the position equal to its slot, because clicks and drops turn row positions into
// slots.
QTreeWidgetItem *SlotRow(const DigiChTour &record, int slot) {
  auto *item = new QTreeWidgetItem;
  item->setText(0, QString::number(slot + 1));
  item->setCheckState(0, tour::SlotGet(record, slot, tour::kUsed) ? Qt::Checked : Qt::Unchecked);
  item->setText(1, tour::SlotRowText(record, slot));
  return item;
}

}  // namespace

// Resets the widgets only, leaving the records as they are. Index 2 is Video & Audio in one list
// and stored policy 0 in the other.
void CTVWallPage::resetTourEditor() {
  m_checkable->setChecked(false);
  m_cbAVDecode->setCurrentIndex(2);
  m_cbDecodePolicy->setCurrentIndex(2);
  m_cbLinkMode->setCurrentIndex(0);
  m_spStayTime->setValue(0);
  m_leCfgNum->clear();
  m_treeChannelList->clear();
}

void CTVWallPage::showScreenLabels() {
  const QString multiple = Tr("multiple");
  // Labels only the first four outputs of the focused decoder, although the record block has room
  // for more.
  for (int i = 0; i < 4; ++i) {
    // Outputs not read for this decoder keep what their screens show.
    if (!m_read[i]) continue;
    QString text = tour::ScreenLabel(m_block->tours[i], multiple);
    // In single mode the stored number is the zero-based slot on show: a stored 2 means slot 2,
    // which the panel displays as 3. If that slot has no address, the label is replaced by the
    // no-message text.
    if (tour::SlotText(m_block->tours[i], tour::Get(m_block->tours[i], tour::kConfigNumber),
                       tour::kAddress, tour::kAddressBytes)
            .isEmpty() &&
        tour::Get(m_block->tours[i], tour::kLinkMode) == 0)
      text = Tr("TVWall.NO Message");  // no camera behind the shown slot
    m_TVWall->setShowMessage(text, m_focusedDecoder, i);
  }
}

// Copies the focused record into the panel, whether or not the read succeeded; on failure it shows
// the record as the page holds it. The conversions mirror on_m_applyBtn_clicked and must change
// together with it: a stored policy of -2 becomes index 0, a stored number of 0 is shown as 1.
void CTVWallPage::updateDigiChTour(bool ok) {
  const DigiChTour &r = focusedRecord();
  m_checkable->setChecked(tour::Get(r, tour::kEnable) != 0);
  m_cbAVDecode->setCurrentIndex(tour::Get(r, tour::kAudioVideo));
  m_cbDecodePolicy->setCurrentIndex(tour::Get(r, tour::kDecodePolicy) + 2);
  m_cbLinkMode->setCurrentIndex(tour::Get(r, tour::kLinkMode));
  m_leCfgNum->setText(QString::number(tour::Get(r, tour::kConfigNumber) + 1));
  m_spStayTime->setValue(tour::Get(r, tour::kStayTime));
  m_treeChannelList->clear();
  showScreenLabels();
  for (int j = 0; j < tour::SlotCount(r); ++j) m_treeChannelList->addTopLevelItem(SlotRow(r, j));
  // Drops write into the record that Apply sends, so they are accepted only after a successful
  // read.
  m_treeChannelList->m_dropsAccepted = ok;
  rightStack->setEnabled(true);
  // Queued so that it runs from the event loop and not in the middle of this update, when the new
  // rows may not have been laid out yet.
  QMetaObject::invokeMethod(this, &CTVWallPage::tracePlaces, Qt::QueuedConnection);
  qCInfo(lcTvWall) << "tour shown, read" << ok;
  if (!ok) {
    TipsDlg tips(this);
    tips.ShowTips(Tr("Tip.Get digital Channel Tour failed!"), Tr("Prompt"), true, 0);
  }
}

// Stay time belongs to multiple mode (1), the number to single mode (0). Other indexes, such as
// the -1 of an empty combo box, leave the fields as they are. Hidden fields keep their values, and
// Apply still writes both.
void CTVWallPage::onLinkModeChanged(int index) {
  if (index != 0 && index != 1) return;
  m_lbStayTime->setVisible(index == 1);
  m_spStayTime->setVisible(index == 1);
  m_lbCfgNum->setVisible(index == 0);
  m_leCfgNum->setVisible(index == 0);
}

// The row position is the slot number. The new state goes into the page's record only and reaches
// the decoder with the next Apply. A click on the text column just stores the same state again.
void CTVWallPage::OnTreeItemClicked(QTreeWidgetItem *item, int) {
  if (!item) return;
  const int slot = m_treeChannelList->indexOfTopLevelItem(item);
  tour::SlotSet(record(m_focusedChannel), slot, tour::kUsed,
                item->checkState(0) == Qt::Checked ? 1 : 0);
}

// Puts the dropped device into the first free slot of the focused record; nothing is sent before
// Apply. When no slot is free the drop has no effect, but the device must still be released, so
// that path runs on to the end too. A node that is not a channel counts as channel 0.
void CTVWallPage::onDropEvent(Tree_Item_Node node) {
  DEVICE_INFO *device = CDataManager::instance()->getDevice(node.ID);
  if (!device) return;
  DigiChTour &r = record(m_focusedChannel);
  const int slot = tour::FirstFreeSlot(r);
  if (slot >= 0) {
    tour::FillSlot(r, slot, *device, node.NodeType == NODE_CHANNEL ? node.Channel : 0);
    if (QTreeWidgetItem *row = m_treeChannelList->topLevelItem(slot)) {
      row->setText(1, tour::SlotRowText(r, slot));
      row->setCheckState(0, Qt::Checked);
    }
  }
  ReleaseDevice(device);
}

void CTVWallPage::onRomoteChannelModeUI(const QModelIndex &index) {
  m_cbDevType->setCurrentIndex(0);
  for (QLineEdit *e : {m_leCfgName, m_leIP, m_lePort, m_lePreset, m_leUserName, m_lePassword})
    e->clear();
  m_cbRmChannel->clear();
  m_cbStreamType->setCurrentIndex(0);
  m_cbProtocol->setCurrentIndex(0);
  m_presetEnable->setChecked(false);
  // Remembered for Determine, which writes the fields back to this slot.
  m_remoteSlot = index.row();
  const DigiChTour &r = focusedRecord();
  const int s = m_remoteSlot;
  const QByteArray address = tour::SlotText(r, s, tour::kAddress, tour::kAddressBytes);
  const int port = tour::SlotGet(r, s, tour::kPort);
  const int channel = tour::SlotGet(r, s, tour::kRemoteChannel);
  // Every protocol shows what the slot holds, so that Determine writes back
  // what was read.
  m_cbDevType->setCurrentIndex(tour::ProtocolIndexOfCode(tour::SlotGet(r, s, tour::kProtocol)));
  m_leCfgName->setText(QString::fromUtf8(tour::SlotText(r, s, tour::kName, tour::kNameBytes)));
  m_leIP->setText(QString::fromUtf8(address));
  m_lePort->setText(QString::number(port));
  // Known devices are looked up by address and port joined with a colon. A hit fills the list with
  // 1 to TotalChannel, and as the stored channel is zero-based, channel 3 selects the entry "4".
  // The device has to be released after use.
  DEVICE_INFO *known = CDataManager::instance()->getDeviceByAddress(
      QStringLiteral("%1:%2").arg(QString::fromUtf8(address)).arg(port));
  if (known) {
    for (int i = 1; i <= known->TotalChannel; ++i) m_cbRmChannel->addItem(QString::number(i));
    m_cbRmChannel->setCurrentIndex(channel);
    ReleaseDevice(known);
  }
  // With no entry selected, for example for an unknown device, the number goes in as text: stored
  // channel 11 shows as 12.
  if (m_cbRmChannel->currentIndex() < 0) m_cbRmChannel->setEditText(QString::number(channel + 1));
  m_cbStreamType->setCurrentIndex(tour::SlotGet(r, s, tour::kStream));
  m_cbProtocol->setCurrentIndex(tour::SlotGet(r, s, tour::kTransport));
  m_presetEnable->setChecked(tour::SlotGet(r, s, tour::kPresetEnable) != 0);
  m_lePreset->setText(QString::number(tour::SlotGet(r, s, tour::kPreset)));
  m_leUserName->setText(QString::fromUtf8(tour::SlotText(r, s, tour::kUser, tour::kUserBytes)));
  m_lePassword->setText(
      QString::fromUtf8(tour::SlotText(r, s, tour::kPassword, tour::kPasswordBytes)));
  rightStack->setCurrentIndex(1);
}

void CTVWallPage::showEvent(QShowEvent *event) {
  // clear and the first addItem both change the current index. Blocking the signals keeps the
  // rebuild from looking like a choice made by the operator.
  m_cbRmDev->blockSignals(true);
  m_cbRmDev->clear();
  m_cbRmDev->addItem(Tr("Select Device"));
  CDataManager *dm = CDataManager::instance();
  for (DEVICE_INFO *d = dm->firstDevice(); d; d = dm->nextDevice()) {
    const QString address = QString::fromUtf8(d->Adress);
    QString text = QString::fromUtf8(d->DevName);
    if (text.isEmpty()) text = address;
    // The address travels as item data, which onRomoteDeviceSelected copies into the address
    // field. The visible text may be the device's name.
    m_cbRmDev->addItem(text, address);
    m_cbRmDev->setItemData(m_cbRmDev->count() - 1, text, Qt::ToolTipRole);
    ReleaseDevice(d);
  }
  m_cbRmDev->setCurrentIndex(0);
  m_cbRmDev->blockSignals(false);
  QWidget::showEvent(event);
  QMetaObject::invokeMethod(this, &CTVWallPage::tracePlaces, Qt::QueuedConnection);
}

void CTVWallPage::onRomoteDeviceSelected(int index) {
  // Entry 0 is the "Select Device" prompt and -1 means no selection; neither may overwrite the
  // address.
  if (index >= 1) m_leIP->setText(m_cbRmDev->itemData(index).toString());
}

void CTVWallPage::on_m_determineBtn_clicked() {
  // The validator lets 0, an empty field and 70000 through while typing;
  // the editor stays open with the port as typed.
  const int port = PortOfText(m_lePort->text());
  if (port == 0) {
    TipsDlg tips(this);
    tips.ShowTips(Tr("Tip.The port is not valid!"), Tr("Prompt"), true, 0);
    m_lePort->setFocus();
    return;
  }
  DigiChTour &r = record(m_focusedChannel);
  const int s = m_remoteSlot;
  const int code = tour::ProtocolCodeOfIndex(m_cbDevType->currentIndex());
  // A negative code means the chosen entry has no protocol code; the slot then keeps the one it
  // had.
  if (code >= 0) tour::SlotSet(r, s, tour::kProtocol, code);
  tour::SetSlotText(r, s, tour::kName, tour::kNameBytes, m_leCfgName->text().toUtf8());
  tour::SetSlotText(r, s, tour::kAddress, tour::kAddressBytes, m_leIP->text().toLatin1());
  tour::SlotSet(r, s, tour::kPort, port);
  // A number typed into the channel field counts like a chosen item.
  int channel = m_cbRmChannel->currentIndex();
  // Typing need not move the current index, so a number in the text wins: "7" gives channel 6.
  // Text that is no number, or is below 1, falls back to the index, and -1 ends up as 0.
  bool typed = false;
  const int number = m_cbRmChannel->currentText().toInt(&typed);
  if (typed && number >= 1) channel = number - 1;
  tour::SlotSet(r, s, tour::kRemoteChannel, qMax(channel, 0));
  tour::SlotSet(r, s, tour::kStream, m_cbStreamType->currentIndex());
  tour::SlotSet(r, s, tour::kTransport, m_cbProtocol->currentIndex());
  tour::SlotSet(r, s, tour::kPresetEnable, m_presetEnable->isChecked() ? 1 : 0);
  tour::SlotSet(r, s, tour::kPreset, m_lePreset->text().toInt());
  tour::SetSlotText(r, s, tour::kUser, tour::kUserBytes, m_leUserName->text().toLatin1());
  tour::SetSlotText(r, s, tour::kPassword, tour::kPasswordBytes, m_lePassword->text().toLatin1());
  rightStack->setCurrentIndex(0);
}

// Edits stay in the widgets until Determine, so leaving the page is enough to drop them.
void CTVWallPage::on_m_remoteCancelBtn_clicked() { rightStack->setCurrentIndex(0); }

void CTVWallPage::on_m_tourCancelBtn_clicked() {}

void CTVWallPage::on_m_applyBtn_clicked() {
  // One write at a time: the engine reads the send block on its thread.
  if (m_writing || m_focusedDecoder == -1) return;
  DigiChTour &r = record(m_focusedChannel);
  tour::Set(r, tour::kEnable, m_checkable->isChecked() ? 1 : 0);
  tour::Set(r, tour::kAudioVideo, m_cbAVDecode->currentIndex());
  tour::Set(r, tour::kDecodePolicy, m_cbDecodePolicy->currentIndex() - 2);
  tour::Set(r, tour::kLinkMode, m_cbLinkMode->currentIndex());
  tour::Set(r, tour::kStayTime, m_spStayTime->value());
  // Back to zero-based: "1" is stored as 0. An empty field reads as 0 and would give -1, which
  // qMax lifts to 0.
  tour::Set(r, tour::kConfigNumber, qMax(m_leCfgNum->text().toInt() - 1, 0));
  // The engine gets a copy, so the operator can go on editing the record during the write. The
  // page keeps ownership of the send block.
  m_sending->tours[m_focusedChannel] = r;
  // Set before the call, so that the answer finds the flag to clear however early it comes.
  // digiChTourCfgSeted is what allows the next Apply.
  m_writing = true;
  m_applyBtn->setEnabled(false);
  m_handle->SetDigiChTourCfg(m_focusedDecoder, m_focusedChannel, m_sending.get());
}

void CTVWallPage::digiChTourCfgSeted(bool ok) {
  qCInfo(lcTvWall) << "tour written:" << ok;
  m_writing = false;
  m_applyBtn->setEnabled(true);
  if (ok) {
    // Reads the tour back, so the panel shows what the decoder holds after the write. After a
    // failure nothing is read, and the operator's edits remain for another try.
    postRead(m_focusedDecoder, m_focusedChannel);
    return;
  }
  TipsDlg tips(this);
  tips.ShowTips(Tr("Set digital channel tour configure failed!"), Tr("error"), true, 0);
}
