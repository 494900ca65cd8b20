#pragma once
// The settings of both Config.ini files in one record: the global file in
// "../User" beside the program folder (start-up, language, login, DDNS and
// P2P relay servers, record formats) and the per-user file in the user
// folder (alarms, device time check, storage, log retention).
#include <QString>
#include <QTime>
#include <cstdint>

struct DDNS_CONFIG {
  QString ServerIP;
  int32_t ServerPort;
  QString LoginName;
  QString LoginPwd;
  DDNS_CONFIG();
};

struct P2P_SERVER_CONFIG {
  QString ServerIP;
  int32_t ServerPort;
  QString LoginName;
  QString LoginPwd;  // the relay server key
  int32_t type;
  P2P_SERVER_CONFIG();
};

struct ALARM_CONFIG {
  bool Sound = false;
  QString SoundFile;
  bool PopDialog = false;
  bool PopEmap = false;
  int32_t WindowsCount = 0;
  bool AcceptAll = false;
};

struct TIME_CONFIG {
  // Bit 0 switches the device time check on; bit n (1..7) selects weekday n
  // (1 Monday .. 7 Sunday).
  int32_t isCheck = 0;
  QTime CheckTime{0, 0, 0, 0};
};

struct STORAGE_CONFIG {
  QString PicturePath;
  QString HandleRecordPath;
  QString RemoteRecordPath;
  QString BackupRecordPath;
  int32_t MiniLimitSpace = 1;  // MiB
  int32_t HandlePackInterval = 0;
  int32_t PicBMP = 0;      // snapshot format: 0 ".jpg", 1 ".bmp"
  int32_t RecordType = 0;  // local record format: 0 ".h264", else ".avi"
  bool isCover = false;
  int32_t TimePackInterval = 15;
  bool isTimeCover = false;
};

// The language used when none is chosen or the chosen one is not installed.
extern const char kDefaultLanguage[];

struct SYSTEM_CONFIG {
  QString Language = QLatin1String(kDefaultLanguage);
  bool AutoStart = false;
  bool AutoLogin = false;
  bool StartRecordPlan = false;
  bool RecoverPreview = false;
  bool videogroup = false;
  bool Disablecloud = false;
  bool Disableltcloud = false;
  DDNS_CONFIG DDNS;
  P2P_SERVER_CONFIG Quvio;
  ALARM_CONFIG Alarm;
  TIME_CONFIG Time;
  STORAGE_CONFIG Storage;
  int32_t AlarmLogSaveTime = 0;   // days; the load turns 0 into 10
  int32_t SystemLogSaveTime = 0;  // days; the load turns 0 into 10
};

// The default servers are settings like any other: the global file
// overrides them.
extern const char kDefaultDdnsServer[];
extern const char kDefaultRelayServer[];

// Name of the start-with-the-desktop-session entry.
extern const char kAutostartEntryName[];

// Absolute path of the global Config.ini, or the empty text when "../User"
// cannot be entered from the program folder.
QString GlobalConfigPath(const QString &programDir);
QString UserConfigPath(const QString &userFolder);

// Applies the password key of the global file (`Security/PasswordKey`);
// every secret of the stores and settings is deciphered with it, so it is
// read before any of them. False (the key unchanged) when the file has no
// usable key.
bool LoadPasswordKey(const QString &programDir);

// The DDNS keys of the global file as they stand, for the DDNS client at
// start: absent keys give empty texts and port 0 (not the record's
// defaults); the password comes back clear.
void LoadDdnsConfig(DDNS_CONFIG *ddns, const QString &programDir);

// Fills the record from both files; always true.
bool LoadSystemConfig(SYSTEM_CONFIG *config, const QString &programDir, const QString &userFolder);
// Writes the record to both files (created owner-only). False when a file
// cannot be written, or when a server password is too long to be stored
// (more than kMaxPasswordLength bytes): that key keeps its earlier value,
// every other key is written.
[[nodiscard]] bool SaveSystemConfig(const SYSTEM_CONFIG &config, const QString &programDir,
                                    const QString &userFolder);
// Writes only the global file (owner-only); a missing global file gets its
// keys this way right after the first load. False when the file cannot be
// written or "../User" cannot be entered.
[[nodiscard]] bool SaveGlobalSystemConfig(const SYSTEM_CONFIG &config, const QString &programDir);
// Writes only the per-user file (owner-only); a fresh user folder gets its
// per-user keys this way right after the first load. False when the file
// cannot be written.
[[nodiscard]] bool SaveUserSystemConfig(const SYSTEM_CONFIG &config, const QString &userFolder);
// Copies the storage folders and options; PicBMP and RecordType stay as the
// caller constructed them.
int GetStorageConfig(const SYSTEM_CONFIG &config, STORAGE_CONFIG *out);

// True when the settings reader takes the file (a missing file counts as
// readable). Random bytes or a UTF-16 text are not: every later save of
// such a file would fail while it stayed as it was.
bool IsReadableIniFile(const QString &path);

// Makes an INI file readable and writable by its owner only, creating it
// empty when missing.
bool MakeOwnerOnlyFile(const QString &path);
