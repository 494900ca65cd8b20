#include "deviceinfopage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cpicturebutton.h"
#include "devicelog.h"
#include "devicepagerules.h"
#include "devicestoreresult.h"
#include "runtimetables.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

int ItemInt(const QComboBox *combo) {
  return combo->currentIndex() < 0 ? 0 : int(combo->currentData().toLongLong());
}

QString Field(const char *field, size_t width) { return FieldText(field, width); }

}  // namespace

DeviceInfoPage::DeviceInfoPage(QWidget *parent) : CTitleDialog(parent), m_devInfo(new DEVICE_INFO) {
  InitWidget();
  m_contentLayout->addWidget(m_form);
  CAppContext *context = CAppContext::instance();
  for (CPictureButton *b : {m_btnSave, m_btnCancel})
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));
  connect(m_btnSave, &QToolButton::clicked, this, &DeviceInfoPage::onOkClicked);
  connect(m_btnCancel, &QToolButton::clicked, this, &DeviceInfoPage::onCancelClicked);
  connect(m_cmbDevModel, QOverload<int>::of(&QComboBox::activated), this,
          &DeviceInfoPage::slot_onCmbDevModel);
  connect(m_cmbLoginType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &DeviceInfoPage::slot_OnChangeLoginType);
}

DeviceInfoPage::~DeviceInfoPage() = default;

QLineEdit *DeviceInfoPage::newEdit(const char *name, int maxLength) {
  auto *edit = new QLineEdit(m_form);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(maxLength);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  return edit;
}

QLabel *DeviceInfoPage::newLabel(const char *name, const char *key) {
  auto *label = new QLabel(DevText(key), m_form);
  label->setObjectName(QLatin1String(name));
  return label;
}

void DeviceInfoPage::InitWidget() {
  setObjectName(QStringLiteral("DeviceInfoPage"));
  resize(600, 350);
  setMaximumSize(618, 350 + 40);
  m_form = new QWidget(this);
  m_form->setObjectName(QStringLiteral("widget"));
  auto *outer = new QVBoxLayout(m_form);
  auto *upon = new QWidget(m_form);
  upon->setObjectName(QStringLiteral("uponWidget"));
  upon->setMinimumSize(580, 200);
  auto *uponLayout = new QHBoxLayout(upon);
  uponLayout->setContentsMargins(10, 0, 15, 0);
  gridLayout = new QGridLayout;
  gridLayout->setSpacing(8);
  gridLayout->setContentsMargins(15, 5, 15, 5);
  uponLayout->addLayout(gridLayout);

  labeldevname = newLabel("labeldevname", "Dev.Device name:");
  m_devName = newEdit("m_devName", 16);
  labelGroupName = newLabel("labelGroupName", "Dev.Group Name:");
  m_cmbGroupName = new QComboBox(m_form);
  m_cmbGroupName->setObjectName(QStringLiteral("m_cmbGroupName"));
  labelmodel = newLabel("labelmodel", "Dev.Model:");
  m_cmbDevModel = new QComboBox(m_form);
  m_cmbDevModel->setObjectName(QStringLiteral("m_cmbDevModel"));
  labeldevtype = newLabel("labeldevtype", "Dev.Device type:");
  m_cmbDevType = new QComboBox(m_form);
  m_cmbDevType->setObjectName(QStringLiteral("m_cmbDevType"));
  labeldevlogintype = newLabel("labeldevlogintype", "Dev.Login type:");
  m_cmbLoginType = new QComboBox(m_form);
  m_cmbLoginType->setObjectName(QStringLiteral("m_cmbLoginType"));
  labemac_serial = newLabel("labemac_serial", "Dev.Device MAC:");
  m_macAdd = newEdit("m_macAdd", 32);
  labeldevip = newLabel("labeldevip", "Dev.Device Domain/IP:");
  m_devIp = newEdit("m_devIp", 64);
  labeldevport = newLabel("labeldevport", "Dev.Device port:");
  m_devPort = newEdit("m_devPort", 10);
  labeldevusername = newLabel("labeldevusername", "Dev.User name:");
  m_userName = newEdit("m_userName", 64);
  labeldevpwd = newLabel("labeldevpwd", "Dev.PassWord:");
  m_passWord = newEdit("m_passWord", 64);
  m_passWord->setEchoMode(QLineEdit::Password);
  for (QComboBox *c : {m_cmbDevModel, m_cmbDevType, m_cmbLoginType, m_cmbGroupName}) {
    c->setContextMenuPolicy(Qt::NoContextMenu);
    c->setMinimumWidth(150);
  }
  QWidget *rows[5][4] = {{labeldevname, m_devName, labelGroupName, m_cmbGroupName},
                         {labelmodel, m_cmbDevModel, labeldevtype, m_cmbDevType},
                         {labeldevlogintype, m_cmbLoginType, labemac_serial, m_macAdd},
                         {labeldevip, m_devIp, labeldevport, m_devPort},
                         {labeldevusername, m_userName, labeldevpwd, m_passWord}};
  for (int r = 0; r < 5; ++r) {
    gridLayout->addWidget(rows[r][0], r, 0);
    gridLayout->addWidget(rows[r][1], r, 1);
    gridLayout->addWidget(rows[r][2], r, 3);
    gridLayout->addWidget(rows[r][3], r, 5);
  }
  gridLayout->addItem(new QSpacerItem(50, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
  outer->addWidget(upon);

  auto *down = new QWidget(m_form);
  down->setObjectName(QStringLiteral("widgetdown"));
  down->setFixedHeight(40);
  auto *downLayout = new QHBoxLayout(down);
  downLayout->addStretch(1);
  m_btnSave = new CPictureButton(down);
  m_btnSave->setObjectName(QStringLiteral("m_btnSave"));
  m_btnSave->setText(DevText("Dev.Save"));
  m_btnCancel = new CPictureButton(down);
  m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
  m_btnCancel->setText(DevText("Cancel"));
  for (CPictureButton *b : {m_btnSave, m_btnCancel}) {
    b->setFixedSize(100, 24);
    downLayout->addWidget(b);
  }
  outer->addWidget(down);
  setTabOrder(m_devName, m_cmbDevModel);
  setTabOrder(m_cmbDevModel, m_cmbDevType);

  m_userName->setText(QStringLiteral("admin"));
  m_devPort->setText(DefaultDevicePort(CAppContext::instance()->oemType()));

  CDataManager *dm = CDataManager::instance();
  DEVICE_TYPE_INFO type{};
  for (int rc = dm->firstDeviceType(type); rc == 0; rc = dm->nextDeviceType(type))
    m_cmbDevModel->addItem(ModelText(type.DevFac), qlonglong(type.DevFac));
  m_cmbLoginType->clear();
  const SYSTEM_CONFIG &config = dm->systemConfig();
  for (const auto &entry : OfferedLoginTypes(CAppContext::instance()->m_p2pEnabled,
                                             config.Disableltcloud, config.Disablecloud))
    m_cmbLoginType->addItem(DevText(entry.first.toLatin1().constData()), qlonglong(entry.second));
  m_cmbLoginType->setCurrentIndex(0);
  const char *types[] = {"Dev.DVR", "Dev.IPC", "Dev.IPC4810", "Dev.ZUD", "Dev.HVR"};
  for (int i = 0; i < 5; ++i) m_cmbDevType->addItem(DevText(types[i]), qlonglong(i + 1));
  m_cmbDevModel->setCurrentIndex(m_cmbDevModel->count() > 0 ? 0 : -1);
  m_cmbDevType->setCurrentIndex(0);
  setTitle(DevText("Dev.add new device"));
}

void DeviceInfoPage::FillGroupCombo(int groupId, QComboBox *combo, bool clear) {
  if (clear) combo->clear();
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(groupId, group) != 0) return;
  combo->addItem(Field(group.OrgName, sizeof group.OrgName), qlonglong(group.ID));
  for (int child : qAsConst(group.ChildIDs))
    if (child != groupId) FillGroupCombo(child, combo, false);
}

void DeviceInfoPage::SelectDevType(int type) {
  m_cmbDevType->setCurrentIndex(m_cmbDevType->findData(qlonglong(type)));
}

void DeviceInfoPage::setAddressRowVisible(bool visible) {
  for (QWidget *w : {static_cast<QWidget *>(labeldevip), static_cast<QWidget *>(m_devIp),
                     static_cast<QWidget *>(labeldevport), static_cast<QWidget *>(m_devPort)})
    w->setVisible(visible);
}

void DeviceInfoPage::SetDeviceInfo(int rootGroupId, const DEVICE_INFO *device, bool searched) {
  m_rootGroupId = rootGroupId;
  m_cmbGroupName->setEditable(false);
  FillGroupCombo(rootGroupId, m_cmbGroupName, true);
  m_cmbGroupName->setCurrentIndex(m_cmbGroupName->count() > 0 ? 0 : -1);
  if (!device) {
    m_mode = kModeAddNew;
    setTitle(DevText("Dev.add new device"));
    return;
  }
  if (searched) {
    m_mode = kModeAddSearched;
    setTitle(DevText("Dev.add new device"));
    m_cmbDevModel->setEnabled(false);
  } else {
    m_mode = kModeEdit;
    setTitle(DevText("Dev.change local device information"));
  }
  m_devInfo->assign(*device);
  const int mode = m_devInfo->bIp;
  // A stored login type that the list does not offer (a serial number, the
  // second cloud kind, a cloud kind the settings now hide) is still shown;
  // the list is locked while editing, so it cannot be chosen for another.
  const QString modeKey = LoginTypeKey(mode);
  if (m_mode == kModeEdit && m_cmbLoginType->findData(qlonglong(mode)) < 0 && !modeKey.isEmpty())
    m_cmbLoginType->addItem(DevText(modeKey.toLatin1().constData()), qlonglong(mode));
  m_cmbLoginType->setCurrentIndex(m_cmbLoginType->findData(qlonglong(mode)));
  if (mode == kConnectSerial)
    labeldevip->setText(DevText("Dev.Device Serial Num:"));
  else
    labeldevip->setText(
        DevText(mode <= kConnectDomain ? "Dev.Device Domain/IP:" : "Dev.Device Cloud ID:"));
  const QString address = Field(m_devInfo->Adress, sizeof m_devInfo->Adress);
  const QString name = Field(m_devInfo->DevName, sizeof m_devInfo->DevName);
  m_devIp->setText(address);
  m_devPort->setText(QString::number(m_devInfo->Port));
  m_devName->setText(name.isEmpty() ? address : name);
  m_userName->setText(Field(m_devInfo->UserName, sizeof m_devInfo->UserName));
  m_passWord->setText(Field(m_devInfo->PassWord, sizeof m_devInfo->PassWord));
  m_macAdd->setText(Field(m_devInfo->MAC, sizeof m_devInfo->MAC));
  if (IsCloudMode(mode)) {
    m_macAdd->setText(address);
    m_devIp->clear();
  }
  m_cmbDevModel->setCurrentIndex(m_cmbDevModel->findData(qlonglong(m_devInfo->DevFac)));
  SelectDevType(m_devInfo->DevType);
  for (QWidget *w : {static_cast<QWidget *>(m_devIp), static_cast<QWidget *>(m_devPort),
                     static_cast<QWidget *>(m_macAdd), static_cast<QWidget *>(m_cmbDevType)})
    w->setEnabled(false);
  m_cmbGroupName->setCurrentIndex(m_cmbGroupName->findData(qlonglong(m_devInfo->OrgID)));
  ApplyMode();
}

void DeviceInfoPage::ApplyMode() {
  if (m_mode == kModeEdit) {
    for (QWidget *w : {static_cast<QWidget *>(m_devIp), static_cast<QWidget *>(m_cmbDevType),
                       static_cast<QWidget *>(m_macAdd), static_cast<QWidget *>(m_cmbLoginType),
                       static_cast<QWidget *>(m_cmbGroupName)})
      w->setEnabled(false);
  }
  // A cloud login type's field holds the cloud id; a serial number shown
  // for an edit stays locked, as the other identities do.
  if (IsCloudMode(ItemInt(m_cmbLoginType))) m_macAdd->setEnabled(true);
}

void DeviceInfoPage::slot_onCmbDevModel(int index) {
  if (index < 0) return;
  const int fac = int(m_cmbDevModel->itemData(index).toLongLong());
  const ModelDefaults d = DefaultsForModel(fac, CAppContext::instance()->oemType());
  qCInfo(lcDevicePage).noquote() << "model chosen:" << fac << m_cmbDevModel->itemText(index);
  m_cmbDevType->setEnabled(true);
  if (d.selectIpc) SelectDevType(DEVICE_KIND_IPC);
  if (d.lockType) m_cmbDevType->setEnabled(false);
  // A stored device keeps its port and credentials: a model choice only
  // fills in what a new device lacks.
  if (m_mode == kModeEdit) return;
  m_passWord->clear();
  // A cloud id or serial number finds its device without a port: the field
  // stays empty under those types, and coming back to an address type gives
  // the model's port then.
  if (m_shownLoginMode <= kConnectDomain) m_devPort->setText(d.port);
  m_userName->setText(d.user);
}

void DeviceInfoPage::slot_OnChangeLoginType(int index) {
  // A stored connect mode that the list does not offer keeps its own layout.
  const int mode = index >= 0              ? int(m_cmbLoginType->itemData(index).toLongLong())
                   : m_mode == kModeAddNew ? kConnectIp
                                           : m_devInfo->bIp;
  if (mode <= kConnectDomain) {
    labemac_serial->setText(DevText("Dev.Device MAC:"));
    m_macAdd->setEnabled(false);
    // What the field took under a cloud login type is a cloud id or a
    // serial number, not this device's MAC: it is neither stored nor
    // matched as one.
    if (m_macFieldHoldsCloudId) m_macAdd->clear();
    m_macFieldHoldsCloudId = false;
    const QString mac = Field(m_devInfo->MAC, sizeof m_devInfo->MAC);
    if (m_mode != kModeAddNew && !mac.isEmpty()) m_macAdd->setText(mac);
    m_devIp->setEnabled(true);
    m_devPort->setEnabled(true);
    setAddressRowVisible(true);
    // Between an address and a domain name the port is the same device's:
    // only one coming back from a cloud or serial type starts again, from
    // the port of the model shown, as choosing that model gives.
    if (m_shownLoginMode > kConnectDomain)
      m_devPort->setText(
          DefaultsForModel(ItemInt(m_cmbDevModel), CAppContext::instance()->oemType()).port);
    labeldevip->setText(DevText("Dev.Device Domain/IP:"));
  } else {
    labemac_serial->setText(
        DevText(mode == kConnectSerial ? "Dev.Device Serial Num:" : "Dev.Device Cloud ID:"));
    m_macAdd->setEnabled(true);
    m_macAdd->clear();
    m_macFieldHoldsCloudId = true;
    m_devIp->setEnabled(false);
    m_devPort->setEnabled(false);
    setAddressRowVisible(false);
    m_devPort->clear();
  }
  m_shownLoginMode = mode;
  qCInfo(lcDevicePage).noquote() << "login type chosen:" << mode << m_cmbLoginType->currentText();
}

int DeviceInfoPage::ShowTip(const char *key) { return ShowTipText(DevText(key)); }

int DeviceInfoPage::ShowTipText(const QString &text) {
  TipsDlg tips;
  return tips.ShowTips(text, DevText("Dev.Dev manage"), true, 0);
}

void DeviceInfoPage::onOkClicked() {
  const QString name = OneLineText(m_devName->text());
  const QString address = m_devIp->text().simplified();
  const QString cloudId = m_macAdd->text().simplified();
  const QString portText = m_devPort->text().simplified();
  // Credentials are the device's own: kept exactly as typed.
  const QString user = m_userName->text();
  const QString password = m_passWord->text();
  const bool loginListed = m_cmbLoginType->currentIndex() >= 0;
  const int mode = loginListed || m_mode == kModeAddNew ? ItemInt(m_cmbLoginType) : m_devInfo->bIp;
  if (mode <= kConnectDomain) {
    if (address.isEmpty() || address.toUtf8().size() > 256)
      return void(ShowTip("Tip.DomainName or Ip address error"));
    if (portText.isEmpty()) return void(ShowTip("Tip.Port cann't be null"));
    // A stored device keeps its port (the field is locked while editing);
    // a port the operator gives is one a login can reach.
    if (m_mode != kModeEdit && PortOfText(portText) == 0)
      return void(ShowTip("Tip.The port is not valid!"));
  } else if (cloudId.isEmpty()) {
    return void(ShowTip("Tip.Serial Num cann't be null"));
  }
  if (name.isEmpty()) return void(ShowTip("Tip.Name cann't be null"));

  if (m_mode == kModeEdit) {
    DEVICE_INFO *stored = CDataManager::instance()->getDevice(m_devInfo->ID);
    if (!stored) return;
    m_devInfo->assign(*stored);
    ReleaseDevice(stored);
  }
  DEVICE_INFO &d = *m_devInfo;
  // A stored value that its list does not offer (a hidden login type, a
  // model without a loaded adapter, a group outside the tree) is kept.
  const bool keepStored = m_mode == kModeEdit;
  if (!keepStored || m_cmbDevType->currentIndex() >= 0) d.DevType = ItemInt(m_cmbDevType);
  if (!keepStored || m_cmbDevModel->currentIndex() >= 0) d.DevFac = ItemInt(m_cmbDevModel);
  if (!keepStored || m_cmbGroupName->currentIndex() >= 0) d.OrgID = ItemInt(m_cmbGroupName);
  const int savedMode = mode;
  d.bIp = savedMode;
  CopyText(d.DevName, sizeof d.DevName, name);
  CopyText(d.UserName, sizeof d.UserName, user);
  CopyText(d.PassWord, sizeof d.PassWord, password);
  if (IsCloudMode(savedMode)) {
    CopyText(d.Adress, sizeof d.Adress, cloudId);
    CopyText(d.MAC, sizeof d.MAC, QString());
  } else if (savedMode == kConnectSerial) {
    CopyText(d.MAC, sizeof d.MAC, cloudId);
  } else {
    CopyText(d.Adress, sizeof d.Adress, address);
    CopyText(d.MAC, sizeof d.MAC, m_macAdd->text().simplified());
  }
  bool portOk = false;
  const int port = portText.toInt(&portOk);
  // A new cloud or serial-number device stores no port, whatever the field
  // held; a stored one keeps what its record holds (an older file may hold
  // a port).
  if (mode <= kConnectDomain)
    d.Port = portOk ? port : 0;
  else if (m_mode != kModeEdit)
    d.Port = 0;

  if (m_mode != kModeEdit) d.ID = 0;
  // A device the client manages already, known by another name, by where
  // its login reached it, by its serial number or by its cloud id in any
  // cloud kind, is not added twice, nor does an edit make a device another
  // one's double; the refusal names it, as the LAN add does.
  RefusedDevice managed;
  if (FindManagedDevice(d, &managed, nullptr, d.ID) != 0)
    return void(ShowTipText(DevText(m_mode == kModeEdit ? "Tip.The device has not been saved: %1"
                                                        : "Tip.The device has not been added: %1")
                                .arg(RefusalReasonText(managed))));
  switch (m_mode) {
    case kModeEdit: {
      // The file's failure is named in this dialog's own message.
      CSaveFailureCollector failures;
      const int result = m_relays.UpdateDevice(d);
      // Not stored: the device stays as it was, and the dialog keeps what
      // was typed for another try once the file can be written.
      if (result == kDeviceNotStored)
        return void(ShowTipText(SaveFailedMessage(
            DevText("Tip.The change of the device could not be stored; the device is kept as it "
                    "was."),
            failures.take())));
      if (result != 0) return void(ShowTip("Tip.The device name has been used by other device!"));
      break;
    }
    default: {
      // The file's failure is named in this dialog's own message.
      CSaveFailureCollector failures;
      const int result = m_relays.AddDevice(d);
      // Not stored: not added either, and the dialog keeps what was typed
      // for another try once the file can be written.
      if (result == kDeviceAddNotStored)
        return void(ShowTipText(SaveFailedMessage(
            DevText("Tip.The device could not be stored in the device list; it has not been "
                    "added."),
            failures.take())));
      // Each refusal is told by its own reason.
      if (result != kDeviceAdded) return void(ShowTip(AddRefusalKey(result, m_mode)));
      break;
    }
  }
  PostDeviceLog(AddEditLogText(m_mode, savedMode, address, cloudId));
  accept();
}

void DeviceInfoPage::onCancelClicked() { reject(); }
