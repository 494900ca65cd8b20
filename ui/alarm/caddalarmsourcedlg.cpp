/*
 * Lets the operator choose a device and one of its channels as a new alarm source. Choosing a
 * device makes slot_DeviceChanged refill the channel combo, with video channels first and alarm
 * inputs after them. slot_onOk turns the chosen row back into a channel number and looks in the
 * linkage store for the same source. The public result members are also written when the source is
 * refused, so read them only after the dialog was accepted.
 */
#include "caddalarmsourcedlg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "alarmtexts.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cpicturebutton.h"
#include "devicetitle.h"

CAddAlarmSourceDlg::CAddAlarmSourceDlg(QWidget *parent) : CTitleDialog(parent) {
  CAppContext *context = CAppContext::instance();
  auto *frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("CAddAlarmSourceDlg"));
  // The selector names this one frame because QLabel is a QFrame too; a plain QFrame rule would
  // also paint the background on the labels inside.
  frame->setStyleSheet(
      QStringLiteral("QFrame#CAddAlarmSourceDlg{%1}")
          .arg(context->oemType() != 0
                   ? context->skinValue(QStringLiteral("/RarizIzid/POP_BKGround"),
                                        QStringLiteral("OEMStyle.conf"))
                   : QStringLiteral("background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, "
                                    "y2:1,stop:0 rgba(253, 253, 253, 255),stop:1 rgba(230, 230, "
                                    "230, 255));")));
  m_contentLayout->addWidget(frame);
  resize(279, 120);
  setMinimumHeight(90);
  setMaximumHeight(200);
  setTitle(AlarmTr("Alarm.Add Alarmlink Source"));

  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *grid = new QGridLayout;
  m_lbDevice = new QLabel(AlarmTr("Alarm.Device name"), frame);
  m_cmbDevice = new QComboBox(frame);
  m_cmbDevice->setObjectName(QStringLiteral("m_cmbDevice"));
  m_cmbDevice->setMinimumWidth(100);
  m_lbChannel = new QLabel(AlarmTr("Alarm.ChannelNo"), frame);
  m_cmbChannel = new QComboBox(frame);
  m_cmbChannel->setObjectName(QStringLiteral("m_cmbChannel"));
  grid->addWidget(m_lbDevice, 0, 0);
  grid->addWidget(m_cmbDevice, 0, 1);
  grid->addWidget(m_lbChannel, 1, 0);
  grid->addWidget(m_cmbChannel, 1, 1);
  layout->addLayout(grid);
  m_lbMessages = new QLabel(frame);
  m_lbMessages->setObjectName(QStringLiteral("m_lbMessages"));
  m_lbMessages->setWordWrap(true);
  m_lbMessages->hide();
  layout->addWidget(m_lbMessages);
  auto *buttons = new QHBoxLayout;
  m_btnOk = new CPictureButton(frame);
  m_btnCancel = new CPictureButton(frame);
  m_btnOk->setText(AlarmTr("Alarm.OK"));
  m_btnCancel->setText(AlarmTr("Alarm.Cancel"));
  buttons->addStretch(1);
  for (CPictureButton *button : {m_btnOk, m_btnCancel}) {
    context->setButtonSkin(button, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));
    button->setFixedHeight(20);
    button->setMaximumWidth(76);
    button->setMinimumWidth(60);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);

  CDataManager *dm = CDataManager::instance();
  // Each record handed out by the walk is released in the loop. The combo keeps only the device
  // id, and later steps fetch the record again.
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    m_cmbDevice->addItem(DeviceTitle(device), device->ID);
    ReleaseDevice(device);
  }
  // A combo selects its first row by itself when filled. Clearing that before the connect below
  // makes the operator choose and keeps the slot from running during setup.
  m_cmbDevice->setCurrentIndex(-1);
  connect(m_cmbDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CAddAlarmSourceDlg::slot_DeviceChanged);
  connect(m_btnOk, &QToolButton::clicked, this, &CAddAlarmSourceDlg::slot_onOk);
  connect(m_btnCancel, &QToolButton::clicked, this, &QDialog::reject);
}

void CAddAlarmSourceDlg::slot_DeviceChanged(int index) {
  // Cleared before the checks, so no channels of the former device remain when nothing is selected
  // or the device is gone.
  m_cmbChannel->clear();
  if (index < 0) return;
  DEVICE_INFO *device = CDataManager::instance()->getDevice(m_cmbDevice->itemData(index).toInt());
  if (!device) return;
  // The item data holds the channel type and the row position holds the number. With 4 video
  // channels and 2 alarm inputs, rows 0 to 3 carry 0 and rows 4 and 5 carry 1.
  for (int i = 0; i < device->TotalChannel; ++i)
    m_cmbChannel->addItem(QStringLiteral("%1%2").arg(AlarmTr("Alarm.Channel")).arg(i + 1), 0);
  for (int i = 0; i < device->AlarmChannel; ++i)
    m_cmbChannel->addItem(QStringLiteral("%1%2").arg(AlarmTr("Alarm.Alarm Channel")).arg(i + 1), 1);
  ReleaseDevice(device);
  // Undoes the automatic choice of the first row, so OK asks for a channel until one is picked.
  m_cmbChannel->setCurrentIndex(-1);
}

void CAddAlarmSourceDlg::ShowMessage(const char *key) {
  m_lbMessages->setText(AlarmTr("System.Prompt") + QLatin1Char(':') + AlarmTr(key));
  m_lbMessages->show();
}

void CAddAlarmSourceDlg::slot_onOk() {
  if (m_cmbDevice->currentIndex() < 0 || m_cmbChannel->currentIndex() < 0)
    return ShowMessage("Tip.Please select the device and channel!");
  m_nDevId = m_cmbDevice->currentData().toInt();
  m_nChannelType = m_cmbChannel->currentData().toInt();
  m_nChannel = m_cmbChannel->currentIndex();
  if (m_nChannelType == 1) {
    int total = 0;
    if (DEVICE_INFO *device = CDataManager::instance()->getDevice(m_nDevId)) {
      total = device->TotalChannel;
      ReleaseDevice(device);
    }
    // Alarm inputs are listed behind the video channels, so their count is taken off: with 4 video
    // channels, row 5 becomes input 1.
    m_nChannel -= total;
  }
  CDataManager *dm = CDataManager::instance();
  dm->lockAlarmLink();
  // The result is reduced to a bool under the lock, so nothing from the store is used after the
  // unlock.
  const bool kept = dm->findAlarmLink(m_nDevId, m_nChannel, m_nChannelType);
  dm->unlockAlarmLink();
  // A refusal leaves the dialog open, and the operator can pick another source at once.
  if (kept) return ShowMessage("Tip.The alarm source is exist,please choose another source!");
  accept();
}
