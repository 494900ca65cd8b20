// The data manager's share of the logged-in user's stores: settings, user
// record and list, rights, storage plans and the monitor scheme.
#include <QFileInfo>

#include "cdatamanager.h"
#include "zdynlib.h"
#include "zsync.h"

QString CDataManager::programDir() const {
  return m_programDir.isEmpty() ? zplatform::executableDir() : m_programDir;
}

// Takes the last part of the path, so "data/u1" gives "u1". A path ending in a slash gives an
// empty text.
QString CDataManager::userFolderName() const { return QFileInfo(m_userFolder).fileName(); }

// Passes the current program directory, user name and folder on before handing out the stores, so
// a change to these members takes effect at the next call through here. Code that uses
// m_userStores directly works with the values passed last.
CUserStores &CDataManager::userStores() {
  m_userStores.setProgramDir(programDir());
  m_userStores.setUserName(m_userName);
  m_userStores.setUserFolder(m_userFolder);
  return m_userStores;
}

// The results are dropped, so a load that reports failure does not keep the later ones from
// running.
void CDataManager::loadUserStores() {
  loadMonitorScheme();
  loadUserList();
  loadUserInfo();
  loadBackupPlans();
  loadSettings();
}

int CDataManager::loadMonitorScheme() { return userStores().loadMonitorScheme(); }
int CDataManager::loadUserList() { return userStores().loadUserList(); }
int CDataManager::saveUserList() { return userStores().saveUserList(); }
int CDataManager::loadUserInfo() { return userStores().loadUserInfo(); }
int CDataManager::loadBackupPlans() { return userStores().loadBackupPlans(); }
bool CDataManager::loadSettings() {
  // Taken before userStores(), so that the refresh of name and folders also happens under the
  // settings lock.
  ZMutexLocker locker(&m_settingsLock);
  return userStores().loadSettings();
}
QString CDataManager::settingsKeptAside() {
  ZMutexLocker locker(&m_settingsLock);
  return m_userStores.settingsKeptAside();
}
QString CDataManager::globalSettingsKeptAside() {
  ZMutexLocker locker(&m_settingsLock);
  return m_userStores.globalSettingsKeptAside();
}
bool CDataManager::saveSettings() {
  ZMutexLocker locker(&m_settingsLock);
  return userStores().saveSettings();
}
// Returns a copy made under the lock, which the caller can read and edit without holding it. A
// change takes effect only through replaceSettings, which swaps the whole record and does not call
// saveSettings.
SYSTEM_CONFIG CDataManager::settingsSnapshot() {
  ZMutexLocker locker(&m_settingsLock);
  return m_userStores.systemConfig();
}
void CDataManager::replaceSettings(const SYSTEM_CONFIG &config) {
  ZMutexLocker locker(&m_settingsLock);
  m_userStores.systemConfig() = config;
}
int CDataManager::getStorageConfig(STORAGE_CONFIG &out) {
  ZMutexLocker locker(&m_settingsLock);
  return m_userStores.getStorageConfig(&out);
}
int CDataManager::changePassword() { return userStores().changePassword(); }
bool CDataManager::isAdmin() { return userStores().isAdmin(); }
bool CDataManager::hasRight(int bit) { return userStores().hasRight(bit); }
int CDataManager::deleteUser(int userId) { return m_userStores.deleteUser(userId); }
bool CDataManager::removeUserFolder(const QString &name) {
  return userStores().removeUserFolder(name);
}
void CDataManager::setDropUserTables(CUserStores::DropUserTables drop) {
  m_userStores.setDropUserTables(std::move(drop));
}
