#pragma once
// One user as a card: a strip with picture, name, type, rights and phone
// above the table of the user's devices. The card holds the user's record
// (userinfo.xml) and device store (data.xml) and writes them back to the
// user's folder when the user page asks.
#include <QFrame>
#include <QMap>
#include <memory>

#include "deviceinfo.h"
#include "userinfo.h"
#include "xmldeviceinfo.h"

class CElasticWnd;
class QLabel;
class QTableWidget;

class CUserInfoWidget : public QFrame {
  Q_OBJECT
 public:
  explicit CUserInfoWidget(bool opened, QWidget *parent = nullptr);
  ~CUserInfoWidget() override;

  void SetCardPage(QObject *page);
  void SetCardExpanded(bool expanded);
  void SetCardUserInfo(UserInfo info);
  void TakeDeviceStore(XMLDeviceInfo &other);
  void LoadDeviceList(const QString &path);
  void RefreshCard();
  void AddDeviceRow(DEVICE_INFO device);
  void RemoveDeviceRow(long deviceId);
  // The name of the user's folder: his list entry's name (by the record's
  // id), else the record's own name when the list does not hold him.
  QString folderName() const;
  // False when the user's folder or userinfo.xml could not be written (an
  // invalid name is refused before it becomes a folder). A record that
  // could not be read is kept aside first, its new name added to `kept`.
  [[nodiscard]] bool SaveUserInfo(QStringList *kept = nullptr);
  // False when data.xml could not be written; a store without records and
  // without a loaded document writes no file and succeeds. Only the devices
  // change: the rest of the file stays as it was. A list that could not be
  // read is kept aside first, its new name added to `kept`.
  [[nodiscard]] bool SaveDeviceList(bool setPath, QStringList *kept = nullptr);

  UserInfo &userInfo() { return m_userInfo; }
  XMLDeviceInfo &deviceStore() { return *m_deviceStore; }
  QList<int> shownDeviceIds() const { return m_shownDevices.keys(); }
  bool isCardExpanded() const;

 signals:
  void sig_activeWidger(CUserInfoWidget *card);

 public slots:
  void slot_activeWidget();
  void slot_SingleDevice(long deviceId, bool remove);

 private:
  QString userFolder() const;

  CElasticWnd *m_elastic = nullptr;
  QWidget *m_baseInfoWidget = nullptr;
  QTableWidget *m_tableDevice = nullptr;
  QLabel *m_lbPicture = nullptr;
  QLabel *m_lbUserName = nullptr;
  QLabel *m_lbNameType = nullptr;
  QLabel *m_lbPower = nullptr;
  QLabel *m_lbPhone = nullptr;
  QLabel *m_lbDevicesUnread = nullptr;
  bool m_opened = false;
  QObject *m_page = nullptr;
  UserInfo m_userInfo;
  std::unique_ptr<XMLDeviceInfo> m_deviceStore;
  QMap<int, DEVICE_INFO> m_shownDevices;
};
