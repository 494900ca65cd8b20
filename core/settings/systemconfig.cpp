/*
 * Moves the settings record between memory and two INI files, one shared by the installation and
 * one per user. A load takes the global file first and the user file second, then fills in empty
 * folders and forces numbers into range. Saves hand SaveIniAtomic a callback that sets the keys,
 * and the server passwords are enciphered on the way out and deciphered on the way in.
 * LoadPasswordKey therefore has to run before a load, or the passwords are read with the wrong
 * key.
 */
#include "systemconfig.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <algorithm>

#include "inisave.h"
#include "passwordcipher.h"

const char kDefaultDdnsServer[] = "127.0.0.1";
const char kDefaultRelayServer[] = "127.0.0.1";
const char kAutostartEntryName[] = "ZorvClient";
const char kDefaultLanguage[] = "English";

namespace {
constexpr int32_t kDefaultLogDays = 10;
constexpr int32_t kMaxLogDays = 36500;

// Server passwords are kept enciphered behind a marker; an older clear value
// is still taken as it is (and written back enciphered by the next save).
QString readSecret(const QSettings &ini, const QString &key) {
  QString clear;
  return DecipherStoredSecret(ini.value(key).toString(), &clear) ? clear : QString();
}

// A text kept only when the file has a non-empty value.
void takeText(const QSettings &ini, const QString &key, QString *field) {
  const QString v = ini.value(key).toString();
  if (!v.isEmpty()) *field = v;
}

// The port is taken only along with a non-empty host, so a file that names no server keeps the
// default host together with its port 15000. A host without a port key gives port 0.
void loadDdns(const QSettings &ini, DDNS_CONFIG *ddns) {
  const QString host = ini.value("DDNS/ServerIP").toString();
  if (!host.isEmpty()) {
    ddns->ServerIP = host;
    ddns->ServerPort = ini.value("DDNS/ServerPort").toInt();
  }
  takeText(ini, "DDNS/LoginName", &ddns->LoginName);
  const QString password = readSecret(ini, "DDNS/LoginPwd");
  if (!password.isEmpty()) ddns->LoginPwd = password;
}

// Switches and numbers are overwritten even when their key is absent, and become false or 0. The
// language, the server names and the logins keep what the record had.
void loadGlobal(SYSTEM_CONFIG *c, const QString &path) {
  QSettings ini(path, QSettings::IniFormat);
  c->AutoStart = ini.value("Login/AutoStart").toBool();
  c->AutoLogin = ini.value("Login/AutoLogin").toBool();
  c->videogroup = ini.value("Login/videogroup").toBool();
  // saveGlobal spells this section the same way; changing the spelling on one side only would lose
  // the saved formats.
  c->Storage.PicBMP = ini.value("Storyage/Capture").toInt();
  c->Storage.RecordType = ini.value("Storyage/RecordType").toInt();
  takeText(ini, "Basic/Language", &c->Language);
  c->Disablecloud = ini.value("Basic/Disablecloud").toBool();
  c->Disableltcloud = ini.value("Basic/Disableltcloud").toBool();

  loadDdns(ini, &c->DDNS);

  const QString relay = ini.value("Quvio/ServerIP").toString();
  if (!relay.isEmpty()) {
    c->Quvio.ServerIP = relay;
    c->Quvio.ServerPort = ini.value("Quvio/ServerPort").toInt();
  }
  takeText(ini, "Quvio/LoginName", &c->Quvio.LoginName);
  const QString relayPwd = readSecret(ini, "Quvio/LoginPwd");
  if (!relayPwd.isEmpty()) c->Quvio.LoginPwd = relayPwd;
}

// Nothing here keeps the record's earlier value: an absent key gives false, 0 or an empty text.
// LoadSystemConfig depends on fillFolder and clampSettings afterwards to replace the empty folders
// and the zeros that are not allowed.
void loadUser(SYSTEM_CONFIG *c, const QString &path) {
  QSettings ini(path, QSettings::IniFormat);
  c->StartRecordPlan = ini.value("Basic/StartRecordPlan").toBool();
  c->RecoverPreview = ini.value("Basic/RecoverPreview").toBool();
  c->Alarm.Sound = ini.value("Alarm/Sound").toBool();
  c->Alarm.SoundFile = ini.value("Alarm/SoundFile").toString();
  c->Alarm.PopDialog = ini.value("Alarm/PopDialog").toBool();
  c->Alarm.WindowsCount = ini.value("Alarm/WindowsCount").toInt();
  c->Alarm.AcceptAll = ini.value("Alarm/AcceptAll").toBool();
  c->Alarm.PopEmap = ini.value("Alarm/PopEmap").toBool();
  // Read as unsigned because saveUser writes it so: a value with the top bit set would be out of
  // range for toInt and come back as 0. As an example, 3 has bits 0 and 1 set, which means
  // switched on for Monday only.
  c->Time.isCheck = static_cast<int32_t>(ini.value("Time/isCheck").toUInt());
  // Uses Qt's default text form, the one saveUser writes, such as 08:30:00. An absent or malformed
  // value gives an invalid QTime, not midnight.
  c->Time.CheckTime = QTime::fromString(ini.value("Time/CheckTime").toString());
  STORAGE_CONFIG &s = c->Storage;
  s.PicturePath = ini.value("Storage/PicturePath").toString();
  // Replaces the value loadGlobal took from the global file, so the user file decides the snapshot
  // format.
  s.PicBMP = ini.value("Storage/PicBMP").toInt();
  s.HandleRecordPath = ini.value("Storage/HandleRecordPath").toString();
  s.RemoteRecordPath = ini.value("Storage/RemoteRecordPath").toString();
  s.BackupRecordPath = ini.value("Storage/BackupRecordPath").toString();
  s.MiniLimitSpace = ini.value("Storage/MiniLimitSpace").toInt();
  s.HandlePackInterval = ini.value("Storage/HandlePackInterval").toInt();
  s.isCover = ini.value("Storage/isCover").toBool();
  s.isTimeCover = ini.value("Storage/isTimeCover").toBool();
  s.TimePackInterval = ini.value("Storage/TimePackInterval").toInt();
  c->AlarmLogSaveTime = ini.value("Others/AlarmLogSaveTime").toInt();
  c->SystemLogSaveTime = ini.value("Others/SystemLogSaveTime").toInt();
}

// A hand-edited file may hold any number: a negative retention would purge
// the whole log, a negative minimum would pass every free-space test.
int32_t retentionDays(int32_t days) {
  if (days <= 0) return kDefaultLogDays;
  return std::min(days, kMaxLogDays);
}

void clampSettings(SYSTEM_CONFIG *c) {
  STORAGE_CONFIG &s = c->Storage;
  // Zero is raised too, since that is what an absent key gives.
  if (s.MiniLimitSpace <= 0) s.MiniLimitSpace = 1;
  // For the two intervals and the window count 0 is a valid value, so only negative numbers
  // change.
  s.HandlePackInterval = std::max(s.HandlePackInterval, 0);
  s.TimePackInterval = std::max(s.TimePackInterval, 0);
  c->Alarm.WindowsCount = std::max(c->Alarm.WindowsCount, 0);
  c->AlarmLogSaveTime = retentionDays(c->AlarmLogSaveTime);
  c->SystemLogSaveTime = retentionDays(c->SystemLogSaveTime);
}

// Sets only the path, for example /home/u/Picture for the user folder /home/u; the folder itself
// is not created here.
void fillFolder(QString *field, const QString &userFolder, const char *name) {
  if (field->isEmpty()) *field = userFolder + QLatin1Char('/') + QLatin1String(name);
}

// A secret that cannot be stored keeps its earlier stored value; false tells
// the caller.
bool writeSecret(QSettings &ini, const char *key, const QString &clear) {
  QString stored;
  // Returning before setValue is what leaves the earlier entry in place; storing an empty text
  // instead would wipe a password that still works.
  if (!EncipherStoredSecret(clear, &stored)) return false;
  ini.setValue(key, stored);
  return true;
}

bool saveGlobal(const SYSTEM_CONFIG &c, const QString &path) {
  // Set inside the callback through the reference capture, so it has its final value only once
  // SaveIniAtomic has returned.
  bool secretsKept = true;
  const bool saved = SaveIniAtomic(path, [&](QSettings &ini) {
    ini.setValue("Login/AutoStart", c.AutoStart);
    ini.setValue("Login/AutoLogin", c.AutoLogin);
    ini.setValue("Basic/Language", c.Language);
    ini.setValue("Storyage/Capture", c.Storage.PicBMP);
    ini.setValue("Storyage/RecordType", c.Storage.RecordType);
    ini.setValue("DDNS/ServerIP", c.DDNS.ServerIP);
    ini.setValue("DDNS/LoginName", c.DDNS.LoginName);
    secretsKept = writeSecret(ini, "DDNS/LoginPwd", c.DDNS.LoginPwd);
    ini.setValue("DDNS/ServerPort", c.DDNS.ServerPort);
    ini.setValue("Quvio/ServerIP", c.Quvio.ServerIP);
    ini.setValue("Quvio/LoginName", c.Quvio.LoginName);
    // writeSecret stands on the left of && so that it runs in any case; the other way round, a
    // refused DDNS password would keep the relay password from being stored.
    secretsKept = writeSecret(ini, "Quvio/LoginPwd", c.Quvio.LoginPwd) && secretsKept;
    ini.setValue("Quvio/ServerPort", c.Quvio.ServerPort);
    ini.setValue("Quvio/type", c.Quvio.type);
  });
  return saved && secretsKept;
}

// loadUser reads each of these keys under the same name, so a key has to be renamed in both.
// Numbers are written as they are; they are brought into range by the next load.
bool saveUser(const SYSTEM_CONFIG &c, const QString &path) {
  return SaveIniAtomic(path, [&](QSettings &ini) {
    ini.setValue("Basic/StartRecordPlan", c.StartRecordPlan);
    ini.setValue("Basic/RecoverPreview", c.RecoverPreview);
    ini.setValue("Alarm/Sound", c.Alarm.Sound);
    ini.setValue("Alarm/SoundFile", c.Alarm.SoundFile);
    ini.setValue("Alarm/PopDialog", c.Alarm.PopDialog);
    ini.setValue("Alarm/WindowsCount", c.Alarm.WindowsCount);
    ini.setValue("Alarm/AcceptAll", c.Alarm.AcceptAll);
    ini.setValue("Alarm/PopEmap", c.Alarm.PopEmap);
    ini.setValue("Time/isCheck", static_cast<uint>(c.Time.isCheck));
    ini.setValue("Time/CheckTime", c.Time.CheckTime.toString(Qt::TextDate));
    const STORAGE_CONFIG &s = c.Storage;
    ini.setValue("Storage/PicturePath", s.PicturePath);
    ini.setValue("Storage/PicBMP", s.PicBMP);
    ini.setValue("Storage/HandleRecordPath", s.HandleRecordPath);
    ini.setValue("Storage/RemoteRecordPath", s.RemoteRecordPath);
    ini.setValue("Storage/BackupRecordPath", s.BackupRecordPath);
    ini.setValue("Storage/MiniLimitSpace", s.MiniLimitSpace);
    ini.setValue("Storage/HandlePackInterval", s.HandlePackInterval);
    ini.setValue("Storage/isCover", s.isCover);
    ini.setValue("Storage/isTimeCover", s.isTimeCover);
    ini.setValue("Storage/TimePackInterval", s.TimePackInterval);
    ini.setValue("Others/AlarmLogSaveTime", c.AlarmLogSaveTime);
    ini.setValue("Others/SystemLogSaveTime", c.SystemLogSaveTime);
  });
}
}  // namespace

// These values stand until loadDdns finds a non-empty one in the file. LoadDdnsConfig does not
// spare them.
DDNS_CONFIG::DDNS_CONFIG()
    : ServerIP(QLatin1String(kDefaultDdnsServer)),
      ServerPort(15000),
      LoginName(QStringLiteral("admin")),
      LoginPwd(QStringLiteral("907531")) {}

// The login name and password start empty.
P2P_SERVER_CONFIG::P2P_SERVER_CONFIG()
    : ServerIP(QLatin1String(kDefaultRelayServer)), ServerPort(8000), type(3) {}

// The ".." is resolved in the result: /opt/app/bin gives /opt/app/User/Config.ini. The test for an
// empty program folder matters because the path would otherwise begin at the file system root.
QString GlobalConfigPath(const QString &programDir) {
  const QDir users(programDir + QStringLiteral("/../User"));
  if (programDir.isEmpty() || !users.exists()) return QString();
  return QDir::cleanPath(users.absolutePath()) + QStringLiteral("/Config.ini");
}

QString UserConfigPath(const QString &userFolder) {
  return userFolder + QStringLiteral("/Config.ini");
}

// Judged on the file as it now is on disk: the settings library answers a
// second reader of an unchanged file from what it parsed before, without
// the error it met then.
bool IsReadableIniFile(const QString &path) { return IniFileReadsCleanly(path); }

bool MakeOwnerOnlyFile(const QString &path) {
  QFile file(path);
  // Opened only when missing, because WriteOnly would empty an existing file.
  if (!file.exists() && !file.open(QIODevice::WriteOnly)) return false;
  file.close();
  // Replaces the whole permission set, so rights of the group and of others are dropped from an
  // existing file as well.
  return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool LoadPasswordKey(const QString &programDir) {
  const QString global = GlobalConfigPath(programDir);
  if (global.isEmpty()) return false;
  // Read from the file as it stands, even one the settings reader refuses,
  // so that a hand-made slip elsewhere in it does not lock everyone out.
  const QString key = ReadIniKeys(global).value(QLatin1String(kPasswordKeySetting)).toString();
  // A text with an odd number of digits, a character that is not hexadecimal or more than 112
  // digits is refused, and the key in force stays.
  return !key.isEmpty() && SetPasswordKeyText(key);
}

void LoadDdnsConfig(DDNS_CONFIG *ddns, const QString &programDir) {
  const QString global = GlobalConfigPath(programDir);
  // Without the User folder the record stays as the caller passed it. If only the file inside is
  // missing, the fields below are still overwritten with empty texts and port 0.
  if (!ddns || global.isEmpty()) return;
  // The keys as they stand: the record's defaults are not the client's.
  const QSettings ini(global, QSettings::IniFormat);
  ddns->ServerIP = ini.value("DDNS/ServerIP").toString();
  ddns->ServerPort = ini.value("DDNS/ServerPort").toInt();
  ddns->LoginName = ini.value("DDNS/LoginName").toString();
  ddns->LoginPwd = readSecret(ini, "DDNS/LoginPwd");
}

bool LoadSystemConfig(SYSTEM_CONFIG *config, const QString &programDir, const QString &userFolder) {
  if (!config) return true;
  const QString global = GlobalConfigPath(programDir);
  if (!global.isEmpty()) loadGlobal(config, global);
  loadUser(config, UserConfigPath(userFolder));
  STORAGE_CONFIG &s = config->Storage;
  fillFolder(&s.PicturePath, userFolder, "Picture");
  fillFolder(&s.HandleRecordPath, userFolder, "ManualRecord");
  fillFolder(&s.RemoteRecordPath, userFolder, "DeviceRecord");
  fillFolder(&s.BackupRecordPath, userFolder, "BackRecord");
  // Comes after both loads because they can bring in zeros and negative numbers. The corrected
  // values reach the disk only with the next save.
  clampSettings(config);
  return true;
}

bool SaveSystemConfig(const SYSTEM_CONFIG &config, const QString &programDir,
                      const QString &userFolder) {
  const QString global = GlobalConfigPath(programDir);
  // A missing User folder counts as success here, while SaveGlobalSystemConfig reports it as
  // false.
  const bool globalSaved = global.isEmpty() || saveGlobal(config, global);
  // saveUser comes first in the expression so that the user file is written even when the global
  // save failed.
  return saveUser(config, UserConfigPath(userFolder)) && globalSaved;
}

bool SaveGlobalSystemConfig(const SYSTEM_CONFIG &config, const QString &programDir) {
  const QString global = GlobalConfigPath(programDir);
  return !global.isEmpty() && saveGlobal(config, global);
}

bool SaveUserSystemConfig(const SYSTEM_CONFIG &config, const QString &userFolder) {
  return saveUser(config, UserConfigPath(userFolder));
}

// Copies field by field, since assigning the whole record would overwrite PicBMP and RecordType in
// `out`. The result is 0 for a null `out` too, so it does not tell whether anything was copied.
int GetStorageConfig(const SYSTEM_CONFIG &config, STORAGE_CONFIG *out) {
  if (!out) return 0;
  const STORAGE_CONFIG &s = config.Storage;
  out->PicturePath = s.PicturePath;
  out->HandleRecordPath = s.HandleRecordPath;
  out->RemoteRecordPath = s.RemoteRecordPath;
  out->BackupRecordPath = s.BackupRecordPath;
  out->MiniLimitSpace = s.MiniLimitSpace;
  out->HandlePackInterval = s.HandlePackInterval;
  out->isCover = s.isCover;
  out->TimePackInterval = s.TimePackInterval;
  out->isTimeCover = s.isTimeCover;
  return 0;
}
