#pragma once
// One operator's record, "userinfo.xml" in the user's folder: name,
// enciphered password, picture, phone, type, rights and granted devices.
#include <cstdint>
#include <list>
#include <string>

#include "zxmlfile.h"

enum UserPower : int32_t {
  kPowerMonitorPlan = 0,
  kPowerPlayback = 1,
  kPowerPTZCtrl = 2,
  kPowerBackUp = 3,
  kPowerDeviceManage = 4,
  kPowerDecodeCtrl = 5,
  kPowerAlarmLink = 6,
  kPowerEmap = 7,
};

enum UserKind : int32_t { kUserNormal = 0, kUserSystemManager = 1 };

struct UserDevice {
  char DeviceName[256] = {};
  char DeviceIP[256] = {};  // the device's address text
  int32_t DevicePort = 0;
  int32_t DeviceType = 0;
  int32_t ID = 0;  // device id of the catalogue
};

class UserInfo {
 public:
  UserInfo();
  UserInfo(const UserInfo &other);
  UserInfo &operator=(const UserInfo &other);
  virtual ~UserInfo() = default;

  int LoadFile(const char *path);
  [[nodiscard]] int SaveFile(const char *path);
  // The last load did not read a whole record (no file, or one cut or
  // damaged) and no save has written one since: what the fields hold is not
  // the user's, his password and rights least. A copy tells it too, and
  // keeps the unreadable file aside when it is saved.
  bool LoadFailed() const { return m_loadFailed; }
  // The file the record was last loaded from (empty when none was).
  QString FilePath() const { return m_filePath; }
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken() { return m_broken.keepAside(); }
  // The errno of the read the disk kept failing at the last load (the file
  // stays as it is, and no save of this record or a copy writes over it);
  // 0 when it read.
  int ReadError() const { return m_broken.readError(); }
  int CopyFrom(const UserInfo *source);
  UserInfo *Clone() const;

  void RemoveDevice(int deviceId);
  void ClearDevices();
  bool HasDevice(const char *address) const;
  int AddDevice(const UserDevice &device);
  int ModifyDevice(const UserDevice &device);
  void RemoveDeviceByKey(const char *addressAndPort);
  int FirstDevice(UserDevice *out);
  int NextDevice(UserDevice *out);
  int DeviceCount() const { return static_cast<int>(m_devices.size()); }

  // Texts are cut to the field's width, terminator included.
  void SetUserName(const char *text);
  void SetUserPassword(const char *text);
  void SetPicturePath(const char *text);
  void SetUserPhone(const char *text);

  int32_t UserID = 0;
  char UserName[256] = {};
  char UserPassword[256] = {};  // enciphered upper-case hex
  char PicturePath[256] = {};
  char UserPhone[128] = {};
  int32_t UserType = kUserNormal;
  int32_t UserPower = 0;

 private:
  std::list<UserDevice> m_devices;
  std::list<UserDevice>::iterator m_cursor;
  CBrokenFileGuard m_broken;
  bool m_loadFailed = false;
  QString m_filePath;
};

struct UserListItem {
  char UserName[256] = {};
  int32_t UserID = 0;
};
