#pragma once
// The logged-in operator's stores: the user record and user list, the two
// storage-plan stores, the monitor scheme and the settings of both
// Config.ini files, with the rights questions every page asks. The data
// manager owns one and forwards its operations of the same names.
#include <QString>
#include <QStringList>
#include <functional>

#include "cxmlbackupmanager.h"
#include "cxmlbackupperiodtimemanager.h"
#include "systemconfig.h"
#include "userinfo.h"
#include "xmlmonitorscheme.h"
#include "xmluserlist.h"

class CUserStores {
 public:
  // Drops the two log tables of a user (the log database's job).
  using DropUserTables = std::function<void(const QString &userName)>;

  CUserStores() = default;
  CUserStores(const CUserStores &) = delete;
  CUserStores &operator=(const CUserStores &) = delete;

  // Set by the login: the program folder, the login name as typed and the
  // absolute user folder.
  void setProgramDir(const QString &dir) { m_programDir = dir; }
  void setUserName(const QString &name) { m_userName = name; }
  void setUserFolder(const QString &folder) { m_userFolder = folder; }
  void setDropUserTables(DropUserTables drop) { m_dropUserTables = std::move(drop); }

  QString userName() const { return m_userName; }
  QString userFolder() const { return m_userFolder; }
  UserInfo &userInfo() { return m_userInfo; }
  XMLUserList &userList() { return m_userList; }
  CXmlBackUpManager &backupPlan() { return m_backup; }
  CXmlBackupPeriodTimeManager &backupPeriods() { return m_backupPeriods; }
  XMLMonitorScheme *GetMonitorScheme() { return &m_monitorScheme; }
  SYSTEM_CONFIG &systemConfig() { return m_config; }

  // Loads in the order of the load after login; results are ignored there.
  int loadMonitorScheme();
  // The administrator's list is completed from the users' own records:
  // every user whose record reads and whom the list lacks is listed again
  // (under his own id unless another holds it). The next added user gets
  // an id above every id a record holds, the ids still written in
  // unreadable records and a damaged list included, and never below the
  // damaged list's counter where it still reads.
  int loadUserList();
  [[nodiscard]] int saveUserList();
  int loadUserInfo();
  int loadBackupPlans();
  // A Config.ini (per-user or global) the settings reader refuses is moved
  // aside first; a missing or refused file gets the defaults written at once.
  bool loadSettings();
  // The stores above whose files the load could not read in full, but the
  // user record: kept aside now, what was read written in their place;
  // their new names are added to `kept`.
  void keepAsideBrokenStores(QStringList *kept);
  // The users' records the last load of a list that could not be read
  // found unreadable (they stay as they are, for the administrator to
  // mend); handed out once.
  QStringList takeRecordsUnread();
  [[nodiscard]] bool saveSettings();
  // Where the last load put an unreadable per-user Config.ini (empty when
  // it did not); the operator is told once.
  QString settingsKeptAside() const { return m_settingsKeptAside; }
  // The same for the global Config.ini.
  QString globalSettingsKeptAside() const { return m_globalSettingsKeptAside; }
  int getStorageConfig(STORAGE_CONFIG *out) const;

  bool isAdmin() const;
  bool hasRight(int bit) const;
  int deleteUser(int userId);
  // Writes the user record and clears the remembered password; -1 when the
  // record could not be written.
  int changePassword();
  // For the user page: removes another user's folder (never the logged-in
  // user's, never outside "../User").
  bool removeUserFolder(const QString &name) const;

 private:
  QByteArray storePath(const char *fileName) const;
  // Users the list gave a new id (their own was repeated or out of range)
  // get it in their userinfo.xml too, so record and list agree.
  void writeRenumberedIds(const std::vector<int32_t> &ids);
  // Reads every user's record in "../User" and lists the users the list
  // lacks; the number listed. With `tellUnread`, the unreadable records
  // are kept for the notice after the login.
  int fitListToRecords(bool tellUnread);

  QString m_programDir;
  QString m_userName;
  QString m_userFolder;
  DropUserTables m_dropUserTables;
  UserInfo m_userInfo;
  XMLUserList m_userList;
  CXmlBackUpManager m_backup;
  CXmlBackupPeriodTimeManager m_backupPeriods;
  XMLMonitorScheme m_monitorScheme;
  SYSTEM_CONFIG m_config;
  QString m_settingsKeptAside;
  QString m_globalSettingsKeptAside;
  // errno of the settings files' reads the disk failed at the load (0: read):
  // what the program runs with is not what they hold, so no save replaces them.
  int m_settingsReadError = 0;
  int m_globalSettingsReadError = 0;
  QStringList m_recordsUnread;
};
