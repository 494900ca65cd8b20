#include "cuserstores.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "corelog.h"
#include "idsinremains.h"
#include "inisave.h"
#include "savefailure.h"
#include "userfolders.h"
#include "xmlsave.h"
#include "zautostart.h"
#include "ztextfield.h"
#include "zxmlfile.h"

namespace {
constexpr int kAdminExcludedRight = kPowerDecodeCtrl;  // granted by the mask even to admin
}

QByteArray CUserStores::storePath(const char *fileName) const {
  return (m_userFolder + QLatin1Char('/') + QLatin1String(fileName)).toUtf8();
}

int CUserStores::loadMonitorScheme() {
  m_monitorScheme.Load(storePath("MonitorScheme.xml").constData());
  return 0;
}

int CUserStores::loadUserList() {
  const bool whole = m_userList.Load(storePath("userlist.xml").constData()) == 0;
  writeRenumberedIds(m_userList.RenumberedIds());
  // The list is the administrator's (other users have none).
  if (!isAdmin()) return 0;
  const int relisted = fitListToRecords(!whole);
  // A list kept aside is written anew with the other damaged stores; a
  // sound one takes the users listed again at once, so that the file holds
  // what the user page shows.
  if (relisted > 0 && !m_userList.IsBroken() && m_userList.ReadError() == 0 &&
      m_userList.Save(storePath("userlist.xml").constData()) != 0)
    qCWarning(lcCore) << "userlist.xml could not take the users listed again";
  return 0;
}

int CUserStores::fitListToRecords(bool tellUnread) {
  m_recordsUnread.clear();
  if (m_programDir.isEmpty()) return 0;
  const QString root = UsersRoot(m_programDir);
  QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  // The logged-in administrator's record keeps its id before any other.
  const QString own = QFileInfo(m_userFolder).fileName();
  if (folders.removeOne(own)) folders.prepend(own);
  std::vector<UserListItem> found;
  for (const QString &folder : folders) {
    if (!IsValidLoginName(folder)) continue;
    const QString path = FindUserRecord(root, folder);
    if (path.isEmpty()) continue;
    UserInfo record;
    if (record.LoadFile(path.toUtf8().constData()) != 0) {
      // His name cannot be known: he is not listed, and his record is left
      // as it is; the id still written in it is his once it is mended. The
      // administrator's own is refused at the login.
      for (const RemainingId &id : IdsInRemains(path, "UserID")) m_userList.ReserveId(id);
      if (tellUnread && folder != own) {
        qCWarning(lcCore) << "user record unreadable, left as it is:" << path;
        m_recordsUnread << path;
      }
      continue;
    }
    // Every id a record holds is kept first, so that no user listed again
    // under a new id takes one.
    m_userList.ReserveId(record.UserID);
    UserListItem item;
    CopyTextField(item.UserName, sizeof item.UserName, folder.toUtf8().constData());
    item.UserID = record.UserID;
    found.push_back(item);
  }
  // A user the list lacks (it was made again while his record did not
  // read, or lost him otherwise) is listed again; one it holds stays.
  int relisted = 0;
  std::vector<int32_t> renumbered;
  for (const UserListItem &item : found) {
    const int id = m_userList.AddFoundUser(item);
    if (id < 0) continue;
    ++relisted;
    qCDebug(lcCore, "userlist.xml: user %s listed again from his record, id %d", item.UserName, id);
    if (id != item.UserID) renumbered.push_back(id);
  }
  writeRenumberedIds(renumbered);
  return relisted;
}

QStringList CUserStores::takeRecordsUnread() {
  QStringList unread;
  unread.swap(m_recordsUnread);
  return unread;
}

void CUserStores::writeRenumberedIds(const std::vector<int32_t> &ids) {
  if (m_programDir.isEmpty()) return;
  const QString root = UsersRoot(m_programDir);
  for (const int32_t id : ids) {
    UserListItem entry;
    if (m_userList.GetUser(id, &entry) != 0) continue;
    const QByteArray path = FindUserRecord(root, QString::fromUtf8(entry.UserName)).toUtf8();
    if (path.isEmpty()) continue;
    UserInfo record;
    // A record that does not load stays as it is for the operator to see.
    if (record.LoadFile(path.constData()) != 0 || record.UserID == id) continue;
    record.UserID = id;
    if (record.SaveFile(path.constData()) != 0)
      qCWarning(lcCore) << "userinfo.xml of a renumbered user could not take its new id";
  }
}

int CUserStores::saveUserList() { return m_userList.Save(storePath("userlist.xml").constData()); }

int CUserStores::loadUserInfo() {
  m_userInfo.LoadFile(UserRecordPath(m_userFolder).toUtf8().constData());
  return 0;
}

int CUserStores::loadBackupPlans() {
  m_backup.Load(storePath("backup.xml").constData());
  m_backupPeriods.Load(storePath("backupPeriod.xml").constData());
  return 0;
}

// The user's record is not among them: written from a load that could not
// read it, it would hold an empty password. It stays as it is for the
// administrator to mend, and the login refuses it.
void CUserStores::keepAsideBrokenStores(QStringList *kept) {
  NoteKeptAside(
      m_userList.KeepAsideIfBroken(),
      [this] { return m_userList.Save(storePath("userlist.xml").constData()); }, kept);
  NoteKeptAside(
      m_backup.KeepAsideIfBroken(), [this] { return m_backup.Save(); }, kept);
  NoteKeptAside(
      m_backupPeriods.KeepAsideIfBroken(), [this] { return m_backupPeriods.Save(); }, kept);
  NoteKeptAside(
      m_monitorScheme.KeepAsideIfBroken(), [this] { return m_monitorScheme.Save(); }, kept);
}

namespace {
// The atomic save edits a copy of the file, so a file the reader refuses
// would make every later save fail: it goes aside like a damaged store, and
// the keys that still read go on in a new file (in the global file the
// password key, without which every stored secret would read with the
// built-in key). Returns where it went (empty when the file was read or is
// missing).
QString keepAsideIfUnreadable(const QString &path, int *readError) {
  QString aside;
  *readError = 0;
  if (path.isEmpty() || IniFileReadsCleanly(path, readError)) return aside;
  if (*readError != 0) {
    // The disk failed the read, not the file: it stays as it is, told after
    // the login, and no save of the settings writes over it.
    NoteStoreUnread(path, *readError);
    return aside;
  }
  if (!MoveAsideBadStore(path, &aside)) {
    qCWarning(lcCore) << "settings file unreadable and could not be kept aside:" << path;
    return aside;
  }
  qCWarning(lcCore) << "settings file unreadable, kept aside as" << aside;
  const QVariantMap keys = ReadIniKeys(aside);
  if (keys.isEmpty()) return aside;
  const bool handed = SaveIniAtomic(path, [&keys](QSettings &ini) {
    for (auto key = keys.cbegin(); key != keys.cend(); ++key) ini.setValue(key.key(), key.value());
  });
  if (!handed) qCWarning(lcCore) << "the keys that still read could not be written to" << path;
  return aside;
}
}  // namespace

// The files are judged as they stand on disk; what still reads of a file
// kept aside goes on in the new one, whose other keys get the defaults.
bool CUserStores::loadSettings() {
  const QString userConfig = UserConfigPath(m_userFolder);
  const QString globalConfig = GlobalConfigPath(m_programDir);
  m_settingsKeptAside = keepAsideIfUnreadable(userConfig, &m_settingsReadError);
  m_globalSettingsKeptAside = keepAsideIfUnreadable(globalConfig, &m_globalSettingsReadError);
  const bool fresh = !QFileInfo::exists(userConfig) || !m_settingsKeptAside.isEmpty();
  const bool globalFresh = !globalConfig.isEmpty() && (!QFileInfo::exists(globalConfig) ||
                                                       !m_globalSettingsKeptAside.isEmpty());
  // The key of the file as it now stands deciphers the secrets read below.
  LoadPasswordKey(m_programDir);
  LoadSystemConfig(&m_config, m_programDir, m_userFolder);
  // A start-with-the-session switch that could not be read (no file, a
  // damaged one, no such key) is what the entry itself says, so that no
  // save removes or adds the entry unasked.
  if (globalConfig.isEmpty() || !m_globalSettingsKeptAside.isEmpty() ||
      !QSettings(globalConfig, QSettings::IniFormat).contains(QStringLiteral("Login/AutoStart")))
    m_config.AutoStart = zplatform::hasAutostart(QLatin1String(kAutostartEntryName));
  // A missing or kept-aside file gets its keys at once, so the file shows
  // what the program runs with and a later write of single keys keeps the
  // others.
  // A file that cannot take them is told by the save itself; the program
  // runs on with the keys it holds.
  if (fresh && QFileInfo(m_userFolder).isDir() && !SaveUserSystemConfig(m_config, m_userFolder))
    qCWarning(lcCore) << "the user's Config.ini could not take its keys";
  if (globalFresh && !SaveGlobalSystemConfig(m_config, m_programDir))
    qCWarning(lcCore) << "the program's Config.ini could not take its keys";
  return true;
}

bool CUserStores::saveSettings() {
  // Settings read as defaults in place of a file the disk failed to read
  // would replace what it holds: refused, told as a failed save.
  if (m_settingsReadError != 0) {
    NoteSaveResult(UserConfigPath(m_userFolder), false, m_settingsReadError);
    return false;
  }
  if (m_globalSettingsReadError != 0) {
    NoteSaveResult(GlobalConfigPath(m_programDir), false, m_globalSettingsReadError);
    return false;
  }
  return SaveSystemConfig(m_config, m_programDir, m_userFolder);
}

int CUserStores::getStorageConfig(STORAGE_CONFIG *out) const {
  return GetStorageConfig(m_config, out);
}

bool CUserStores::isAdmin() const { return m_userName.toLower() == QLatin1String("admin"); }

bool CUserStores::hasRight(int bit) const {
  if (bit < 0 || bit > 31) return false;
  if (isAdmin() && bit != kAdminExcludedRight) return true;
  return (static_cast<uint32_t>(m_userInfo.UserPower) >> bit) & 1u;
}

int CUserStores::deleteUser(int userId) {
  UserListItem item;
  if (m_userList.GetUser(userId, &item) == 0 && m_dropUserTables)
    m_dropUserTables(QString::fromUtf8(item.UserName));
  return m_userList.RemoveUser(userId);
}

int CUserStores::changePassword() {
  if (!QDir(m_userFolder).exists()) {
    const QFileInfo folder(m_userFolder);
    CreateUserFolder(folder.absolutePath(), folder.fileName());
  }
  // A record that did not reach the disk leaves the remembered login as it is.
  if (m_userInfo.SaveFile(UserRecordPath(m_userFolder).toUtf8().constData()) != 0) return -1;
  const QString global = GlobalConfigPath(m_programDir);
  if (global.isEmpty()) return -1;
  SaveIniAtomic(global, [](QSettings &ini) { ini.setValue("Login/RemeberPW", 0); });
  return 0;
}

bool CUserStores::removeUserFolder(const QString &name) const {
  return RemoveUserFolder(UsersRoot(m_programDir), name, m_userName);
}
