#include "cuserinfowidget.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "celasticwnd.h"
#include "cuserdevicemodel.h"
#include "devicetitle.h"
#include "inisave.h"
#include "systemconfig.h"
#include "textconvert.h"
#include "userfolders.h"
#include "userprompts.h"
#include "userrights.h"

namespace {
const char kCaptionStyle[] = "color:rgb(47, 47, 47)";
const char kUnreadStyle[] = "color:rgb(190, 20, 20)";
constexpr int kColumns = 4;
constexpr int kListCardTableHeight = 160;

QLabel *caption(const char *name, const char *key, QWidget *parent) {
  auto *label = new QLabel(UserText(key), parent);
  label->setObjectName(QLatin1String(name));
  label->setStyleSheet(QLatin1String(kCaptionStyle));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QLabel *value(const char *name, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

void showPicture(QLabel *label, const char *path) {
  const QPixmap picture(QString::fromUtf8(path));
  if (picture.isNull())
    label->clear();
  else
    label->setPixmap(
        picture.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
}  // namespace

CUserInfoWidget::CUserInfoWidget(bool opened, QWidget *parent)
    : QFrame(parent), m_opened(opened), m_deviceStore(new XMLDeviceInfo) {
  setObjectName(QStringLiteral("CUserInfoWidget"));
  resize(539, 301);
  CAppContext *context = CAppContext::instance();
  setStyleSheet(QStringLiteral("QWidget#CUserInfoWidget{border:1px solid %1;border-radius:6px;%2}")
                    .arg(context->m_borderColorText,
                         context->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"),
                                            QStringLiteral("OEMStyle.conf"))));

  m_baseInfoWidget = new QWidget;
  m_baseInfoWidget->setObjectName(QStringLiteral("m_baseInfoWidget"));
  m_baseInfoWidget->setMinimumHeight(67);
  m_baseInfoWidget->setMaximumHeight(76);
  auto *grid = new QGridLayout(m_baseInfoWidget);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  m_lbPicture = value("m_lbPicture", m_baseInfoWidget);
  m_lbPicture->setFixedSize(67, 67);
  m_lbPicture->setStyleSheet(QStringLiteral("border:3px solid gray"));
  m_lbUserName = value("m_lbUserName", m_baseInfoWidget);
  m_lbNameType = value("m_lbNameType", m_baseInfoWidget);
  m_lbPower = value("m_lbPower", m_baseInfoWidget);
  m_lbPower->setWordWrap(true);
  m_lbPower->setMaximumHeight(76);
  m_lbPhone = value("m_lbPhone", m_baseInfoWidget);
  m_lbPhone->setMinimumWidth(65);
  grid->addWidget(m_lbPicture, 0, 0, 3, 1);
  grid->addWidget(caption("m_lbUserName1", "User.UserName", m_baseInfoWidget), 0, 1);
  grid->addWidget(m_lbUserName, 0, 2);
  grid->addWidget(caption("m_lbNameType1", "User.Type", m_baseInfoWidget), 0, 3);
  grid->addWidget(m_lbNameType, 0, 4);
  grid->addWidget(caption("m_lbPower1", "User.Powers", m_baseInfoWidget), 1, 1);
  grid->addWidget(m_lbPower, 1, 2, 1, 3);
  grid->addWidget(caption("m_lbPhone1", "User.Phone", m_baseInfoWidget), 2, 1);
  grid->addWidget(m_lbPhone, 2, 2);
  grid->setColumnStretch(2, 1);
  grid->setColumnStretch(4, 1);

  m_tableDevice = new QTableWidget(0, kColumns);
  m_tableDevice->setObjectName(QStringLiteral("m_tableDevice"));
  m_tableDevice->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tableDevice->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tableDevice->verticalHeader()->hide();
  m_tableDevice->setHorizontalHeaderLabels({UserText("User.DeviceID"), UserText("User.Device Name"),
                                            UserText("User.Device Ip"),
                                            UserText("User.Device Port")});
  m_tableDevice->setColumnWidth(0, 100);
  m_tableDevice->setColumnWidth(1, 250);
  m_tableDevice->setColumnWidth(2, 250);
  m_tableDevice->horizontalHeader()->setStretchLastSection(true);

  // A list card's table stays short; the opened card fills its place.
  if (!m_opened) m_tableDevice->setMaximumHeight(kListCardTableHeight);

  // Above the table, only while the user's device list could not be read.
  auto *devices = new QWidget;
  devices->setObjectName(QStringLiteral("m_devicesWidget"));
  m_lbDevicesUnread = value("m_lbDevicesUnread", devices);
  m_lbDevicesUnread->setWordWrap(true);
  m_lbDevicesUnread->setStyleSheet(QLatin1String(kUnreadStyle));
  m_lbDevicesUnread->setText(
      UserText("User.This user's device list could not be read; it is kept aside when you save."));
  m_lbDevicesUnread->hide();
  auto *devicesLayout = new QVBoxLayout(devices);
  devicesLayout->setContentsMargins(0, 0, 0, 0);
  devicesLayout->setSpacing(4);
  devicesLayout->addWidget(m_lbDevicesUnread);
  devicesLayout->addWidget(m_tableDevice);

  m_elastic = new CElasticWnd(this);
  m_elastic->setTitleWidget(m_baseInfoWidget, false);
  m_elastic->setContentWidget(devices);
  m_elastic->setSpacing(6);
  m_elastic->setMargin(0);
  m_elastic->setExpanded(false);
  m_elastic->setOpened(m_opened);
  auto *verticalLayout = new QVBoxLayout(this);
  verticalLayout->setContentsMargins(6, 6, 6, 6);
  verticalLayout->addWidget(m_elastic);
  connect(m_elastic, &CElasticWnd::sig_activeWidget, this, &CUserInfoWidget::slot_activeWidget);
}

CUserInfoWidget::~CUserInfoWidget() = default;

bool CUserInfoWidget::isCardExpanded() const { return m_elastic->isExpanded(); }

void CUserInfoWidget::slot_activeWidget() { emit sig_activeWidger(this); }

void CUserInfoWidget::SetCardPage(QObject *page) {
  if (page == m_page) return;
  m_page = page;
  if (page)
    connect(this, SIGNAL(sig_activeWidger(CUserInfoWidget *)), page,
            SLOT(slot_activeWidger(CUserInfoWidget *)));
}

void CUserInfoWidget::SetCardExpanded(bool expanded) { m_elastic->setExpanded(expanded); }

void CUserInfoWidget::SetCardUserInfo(UserInfo info) { m_userInfo.CopyFrom(&info); }

void CUserInfoWidget::TakeDeviceStore(XMLDeviceInfo &other) {
  // The whole file as the other card holds it: a save changes only the
  // devices, and keeps aside the file the other store could not read.
  m_deviceStore.reset(new XMLDeviceInfo);
  m_deviceStore->CopyStore(other);
  RefreshCard();
}

void CUserInfoWidget::LoadDeviceList(const QString &path) {
  m_deviceStore->LoadFile(path.toUtf8().constData());
  // The user's own counter, so that a save writes it back as it was.
  m_deviceStore->ReadGlobalID(nullptr);
  RefreshCard();
}

void CUserInfoWidget::RefreshCard() {
  m_shownDevices.clear();
  m_tableDevice->setRowCount(0);
  m_lbUserName->setText(QString::fromUtf8(m_userInfo.UserName));
  m_lbPhone->setText(QString::fromUtf8(m_userInfo.UserPhone));
  if (m_userInfo.LoadFailed())
    m_lbNameType->clear();  // his kind is not known either
  else if (m_userInfo.UserType == kUserNormal)
    m_lbNameType->setText(UserText("User.Normal user"));
  else if (m_userInfo.UserType == kUserSystemManager)
    m_lbNameType->setText(UserText("User.System manager"));
  else
    m_lbNameType->clear();
  showPicture(m_lbPicture, m_userInfo.PicturePath);
  // A record that did not load holds no rights of the user's: the card says
  // so, and the administrator who saves it sets them knowingly.
  const bool unread = m_userInfo.LoadFailed();
  QString power = unread ? UserText("User.This user's record could not be read; the rights are "
                                    "not known.")
                         : UserRightsText(m_userInfo.UserPower);
  // A disk error is named: the record stays as it is and no save replaces it.
  if (m_userInfo.ReadError() != 0)
    power += QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(m_userInfo.ReadError()));
  m_lbPower->setText(power);
  m_lbPower->setStyleSheet(unread ? QLatin1String(kUnreadStyle) : QString());
  // The same for a device list: an empty table would read as no devices.
  m_lbDevicesUnread->setVisible(m_deviceStore->IsBroken());

  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO record;
  for (int rc = m_deviceStore->FirstDevice(record); rc == 0;
       rc = m_deviceStore->NextDevice(record)) {
    if (DEVICE_INFO *known = dm->getDevice(record.ID)) {
      AddDeviceRow(*known);
      ReleaseDevice(known);
    }
  }
}

void CUserInfoWidget::AddDeviceRow(DEVICE_INFO device) {
  if (m_shownDevices.contains(device.ID)) return;
  m_shownDevices.insert(device.ID, device);
  const int row = m_tableDevice->rowCount();
  m_tableDevice->insertRow(row);
  const QString texts[kColumns] = {QString::number(device.ID), DeviceTitle(&device),
                                   FieldText(device.Adress, sizeof device.Adress),
                                   QString::number(device.Port)};
  for (int column = 0; column < kColumns; ++column)
    m_tableDevice->setItem(row, column, new QTableWidgetItem(texts[column]));
}

void CUserInfoWidget::RemoveDeviceRow(long deviceId) {
  for (int row = 0; row < m_tableDevice->rowCount(); ++row) {
    const QTableWidgetItem *id = m_tableDevice->item(row, 0);
    if (id && id->text().toLong() == deviceId) {
      m_tableDevice->removeRow(row);
      break;
    }
  }
  m_shownDevices.remove(static_cast<int>(deviceId));
}

void CUserInfoWidget::slot_SingleDevice(long deviceId, bool remove) {
  if (remove) {
    m_userInfo.RemoveDevice(static_cast<int>(deviceId));
    RemoveDeviceRow(deviceId);
    return;
  }
  if (DEVICE_INFO *known = CDataManager::instance()->getDevice(static_cast<int>(deviceId))) {
    DEVICE_INFO copy;
    copy.assign(*known);
    ReleaseDevice(known);
    AddDeviceRow(copy);
  }
}

QString CUserInfoWidget::folderName() const {
  // The card is its list entry's user: a record naming someone else (edited
  // by hand, or copied with another user's folder) must not be written over
  // that user's files.
  UserListItem entry;
  if (CDataManager::instance()->userList().GetUser(m_userInfo.UserID, &entry) == 0)
    return QString::fromUtf8(entry.UserName);
  return QString::fromUtf8(m_userInfo.UserName);
}

QString CUserInfoWidget::userFolder() const {
  // The folder the user list finds for the name, whatever its case.
  const QString root = UsersRoot(CDataManager::instance()->programDir());
  const QString name = folderName();
  const QString found = FindUserFolder(root, name);
  return root + QLatin1Char('/') + (found.isEmpty() ? name : found);
}

bool CUserInfoWidget::SaveUserInfo(QStringList *kept) {
  const QString programDir = CDataManager::instance()->programDir();
  QString folder;
  if (!CreateUserFolder(UsersRoot(programDir), folderName(), &folder)) return false;
  // Kept aside here rather than by the save, to be named to the operator; a
  // file that could not be moved stays guarded and the save fails.
  NoteKeptAside(m_userInfo.KeepAsideIfBroken(), nullptr, kept);
  if (m_userInfo.SaveFile(UserRecordPath(folder).toUtf8().constData()) != 0) return false;
  if (m_userInfo.UserType == kUserSystemManager) {
    // The remembered password follows the system manager's new one.
    const QString global = GlobalConfigPath(programDir);
    if (!global.isEmpty()) {
      SaveIniAtomic(global, [this](QSettings &ini) {
        ini.setValue(QStringLiteral("Login/PW"), QString::fromLatin1(m_userInfo.UserPassword));
      });
    }
  }
  return true;
}

bool CUserInfoWidget::SaveDeviceList(bool setPath, QStringList *kept) {
  // The card edits the granted devices only: the groups, channels, counter
  // and records of devices the catalogue lacks (never shown, so never taken
  // away here) stay in the file as they were.
  QList<int> stored;
  DEVICE_INFO record;
  for (int rc = m_deviceStore->FirstDevice(record); rc == 0; rc = m_deviceStore->NextDevice(record))
    stored.append(record.ID);
  CDataManager *dm = CDataManager::instance();
  for (const int id : stored) {
    if (m_shownDevices.contains(id)) continue;
    if (DEVICE_INFO *known = dm->getDevice(id)) {
      ReleaseDevice(known);
      m_deviceStore->DeleteDevice(id);
    }
  }
  for (auto it = m_shownDevices.begin(); it != m_shownDevices.end(); ++it) {
    if (stored.contains(it.key())) continue;
    DEVICE_INFO added(it.value());
    m_deviceStore->AddDevice(added);
  }
  if (setPath) m_deviceStore->setFilePath(userFolder() + QStringLiteral("/data.xml"));
  // Kept aside as the record is (above).
  NoteKeptAside(m_deviceStore->KeepAsideIfBroken(), nullptr, kept);
  const int rc = m_deviceStore->SaveFile();
  constexpr int kNoDocument = -101;
  return rc == 0 || rc == kNoDocument;
}
