#pragma once
// Process-wide store of what the logged-in operator works with. This part
// holds the device catalogue (reference-counted DEVICE_INFO records), the
// organisation and video groups, the video-group channels, the run-time
// device tables and the load of the user's data.xml after login.
//
// Locks: m_deviceLock (recursive) guards the device table, the group table
// and their cursors. It may be held while a run-time table's lock, the
// group-channel lock or a data.xml store's lock is taken, never the other
// way round; no table lock is held while another is taken.
#include <QList>
#include <QMap>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "clogdatabase.h"
#include "cxmldrivelist.h"
#include "deviceinfo.h"
#include "ialarmlinkstore.h"
#include "runtimetables.h"

// Settings, users and rights, plans, PTZ cache and search results.
#include "cptzcache.h"
#include "csearchresults.h"
#include "cuserstores.h"

class CClock;
class XMLDeviceInfo;

// The one administrator test of the catalogue load: the login name (which is
// also the folder name on disk) equals "admin" exactly.
extern const char kAdministratorName[];
bool IsAdministratorName(const QString &userName);

class CDataManager {
 public:
  static CDataManager *instance();
  static void destroyInstance();
  // The instance when one exists; never creates it. Callers that may run
  // after destroyInstance hold no pointer beyond their call.
  static CDataManager *existingInstance();

  // Set by the login dialog before loadAll.
  void setUserName(const QString &name) { m_userName = name; }
  QString userName() const { return m_userName; }
  void setUserFolder(const QString &folder) { m_userFolder = folder; }
  QString userFolder() const { return m_userFolder; }
  // The user folder's own name as it stands on disk (outside programs look
  // the user up by it).
  QString userFolderName() const;
  bool isAdministrator() const { return IsAdministratorName(m_userName); }
  // The clock of the data.xml saver; set before loadAll (tests).
  void setClock(CClock *clock);

  // Load after login: groups, devices, alarm linkage, video-group channels,
  // the data.xml saver thread, the user's other stores, then the log
  // database.
  void loadAll();
  // Shown when the log database cannot take rows (it cannot be opened, the
  // disk is full, it cannot be written), with the cause and the file; the
  // login goes on. The application tells it in the box that ends the login
  // (with the login's own saves that failed); without a notifier the
  // failure is only traced.
  using DatabaseErrorNotifier = std::function<void(DatabaseFault fault, const QString &file)>;
  void setDatabaseErrorNotifier(DatabaseErrorNotifier notifier) {
    m_databaseErrorNotifier = std::move(notifier);
  }
  CLogDatabase *logDatabase() { return &m_logDatabase; }
  void loadGroups();
  void loadDevices();
  void loadGroupChannels();
  // Saves data.xml at once (the main window on close).
  [[nodiscard]] int saveDeviceFile();

  // Devices: each pointer carries a reference for the caller (ReleaseDevice).
  DEVICE_INFO *getDevice(int id);
  DEVICE_INFO *getDeviceByAddress(const QString &addressAndPort);
  // With a manufacturer code `fac` of 0 or more, only that adapter's
  // devices: adapters number their logins each on their own.
  DEVICE_INFO *getDeviceByLoginHandle(int handle, int fac = -1);
  DEVICE_INFO *getDeviceBySecondHandle(int handle, int fac = -1);
  DEVICE_INFO *getDeviceByP2PId(const QString &serial);
  DEVICE_INFO *getDeviceByDomain(const QString &cloudId);
  DEVICE_INFO *firstDevice();
  DEVICE_INFO *nextDevice();
  // The new id (above 0), or why the catalogue refused the device.
  enum AddDeviceRefusal {
    kAddDeviceInUse = 0,      // its address and port, serial or MAC is stored
    kAddDeviceNoGroup = -1,   // its group does not exist
    kAddDeviceNotStored = -2,  // data.xml has no id left for it
    kAddDeviceNotWritten = -3  // data.xml could not be written
  };
  int addDevice(DEVICE_INFO *record);
  // An operator's add: each record as addDevice takes it, then data.xml
  // written at once. The results in the records' order; when the file could
  // not be written every record added is taken back out (kAddDeviceNotWritten),
  // so the pages show what is stored and no later save writes them unseen.
  QList<int> addDevicesStored(QList<DEVICE_INFO> &records);
  int modifyDevice(int id, DEVICE_INFO *record);
  static int compareDevice(DEVICE_INFO edited, DEVICE_INFO stored);
  int deleteDevice(int id);
  void saveDevice(int id);
  // The live device tree's item of a device (never stored); null when the
  // device is missing or has no item.
  void setDeviceTreeItem(int id, void *item);
  void *deviceTreeItem(int id);
  int getGroupDevices(int groupId, QList<int> &ids);
  int getGroupDeviceTree(int groupId, QList<GroupTreeDevice> &out);
  int getOnlineDeviceValue(int deviceId);

  // Groups (copied into the caller's record).
  int firstGroup(GROUP_INFO &out);
  int nextGroup(GROUP_INFO &out);
  int getGroup(int id, GROUP_INFO &out);
  // 1 when a group of any type other than `exceptId` has that name, else
  // 0. Case counts; the names are compared as one line (OneLineText).
  static const int kNoGroupId = -1;
  int groupNameExists(const QString &name, int exceptId = kNoGroupId);
  // The root group's id: the lowest id of the table (the first group);
  // -1 when there is none. Leaves the group cursor alone.
  int rootGroupId();
  // The root group: its parent is itself or, in a stored catalogue whose
  // root names parent 0, it is the table's first group.
  bool isRootGroup(const GROUP_INFO &group);
  int addGroup(GROUP_INFO &record);
  int modifyGroup(GROUP_INFO record);
  // Removes the group, its sub-groups, their devices and their video-group
  // channels. The root group itself stays, emptied: every add needs it.
  void deleteGroup(int id, bool fromFile);

  // Video-group channels.
  int addGroupChannel(const Video_Channel &entry);
  int insertGroupChannel(const Video_Channel &entry, const Video_Channel &reference);
  int removeGroupChannel(int device, int group, int channel);
  int removeDeviceGroupChannels(int device);
  int removeGroupChannelsOfGroup(int group);
  int getGroupChannels(int &group, QList<Video_Channel> &list);
  int nextGroupChannels(int &group, QList<Video_Channel> &list);
  // The video group named as `record` (compared as groupNameExists does):
  // true, and its id in `record`.
  bool findVideoGroupByName(GROUP_INFO &record);

  // Run-time tables.
  int getLoginState(int device);
  void setLoginState(int device, int state);
  void removeLoginState(int device);
  bool getChannelState(const QString &key, ChannelStateValues &out);
  void setChannelState(const QString &key, const ChannelStateValues &values);
  void setDeviceChannelStates(int device, const ChannelStateValues &values);
  int setDeviceChannelBlock(int device, const TALK_FORMAT_BLOCK &block);
  int getDeviceChannelBlock(int device, TALK_FORMAT_BLOCK &out);
  int findChannelEntry(int device, int formatCode, TalkAudioFormat &out);
  int getChannelNames(int device, QD_CHANNELNAME_CFG &out);
  int setChannelNames(int device, const QD_CHANNELNAME_CFG &names);
  QString channelName(int device, int channel);
  QString channelTitle(int device, int channel);
  bool checkChannelCount(int device, int count);
  uint8_t getRecordingFlag(const QString &key);
  int setRecordingFlag(const QString &key, uint8_t flag);
  int firstRecordingFlag(uint8_t &flag, QString &key);
  int nextRecordingFlag(uint8_t &flag, QString &key);
  void setChannelRecord(int device, int channel, const CHANNEL_RECORD &record);
  int getChannelRecord(int device, int channel, CHANNEL_RECORD &out);
  void setDeviceType(int devFac, const DEVICE_TYPE_INFO &record);
  int getDeviceType(int devFac, DEVICE_TYPE_INFO &out);
  int firstDeviceType(DEVICE_TYPE_INFO &out);
  int nextDeviceType(DEVICE_TYPE_INFO &out);
  void setScreenDivision(int device, int screens);
  int getScreenDivision(int device);
  void removeDeviceEntries(int device);
  static QString channelKey(int device, int channel);

  // What a logged-in device told about itself: the address and port its
  // login reached ("host:port", the name of a domain-name device resolved)
  // and the serial number it reported; empty texts for what is not known.
  // Kept until the device is deleted, or edited to be reached otherwise
  // (another mode, host, port, serial or cloud id).
  void setReportedIdentity(int device, const QString &reachedAt, const QString &serial);
  // How a found device (a LAN-search result) matches a managed one.
  enum ManagedMatch {
    kNotManaged = 0,
    kSameAddress,   // the managed device's host and port
    kSameSerial,    // the managed device's serial number or MAC
    kSameReported,  // where a logged-in device was reached, or its serial
    kSameCloudId,   // the managed device's cloud id
  };
  // The id of the first managed device (ascending id) that the found
  // device matches by any identity the client holds, 0 for none; the kind
  // of the match in `how`. Empty texts never match. The device `exceptId`
  // (the one being edited) is passed over.
  int findManagedDevice(const QString &address, int port, const QString &serial,
                        ManagedMatch *how = nullptr, int exceptId = 0);
  // The id of the first managed device (ascending id) reached by cloud id
  // `cloudId`, 0 for none. A cloud id names its device whatever the port
  // stored with it and whichever cloud login kind (modes 3 to 5) reaches
  // it; it compares as the cloud-id look-up does (the first 32 bytes, case
  // counts). An empty id never matches. The device `exceptId` is passed over.
  int findCloudDevice(const QString &cloudId, int exceptId = 0);

  // Alarm linkage store (alarmlink.xml of the user folder). The engine
  // installs the store once (false when one is there already); until then
  // the load and save do nothing and no source is found. The alarm pages
  // and the alarm worker hold the alarm-link lock while they use the store;
  // saveAlarmLinks and findAlarmLink expect their caller to hold it (the lock
  // is not recursive: neither takes it).
  bool setAlarmLinkStore(std::unique_ptr<IAlarmLinkStore> store);
  IAlarmLinkStore *alarmLinkStore();
  void lockAlarmLink();
  void unlockAlarmLink();
  int loadAlarmLinks();
  // 0 written; the store's negative code, or -1 without a store.
  [[nodiscard]] int saveAlarmLinks();
  bool findAlarmLink(int device, int channel, int channelType);

  // The user's own data.xml store (the device pages and tests).
  XMLDeviceInfo *deviceStore() { return m_deviceStore; }
  // The drive-list store, constructed and destroyed with the manager.
  CXmlDriveList *driveList() { return &m_driveList; }

 private:
  CDataManager();
  ~CDataManager();

  static DEVICE_INFO *newTableRecord(const DEVICE_INFO &source);
  DEVICE_INFO *findDeviceLocked(bool (*match)(const DEVICE_INFO &, const QByteArray &),
                                const QByteArray &key);
  void dropDeviceLocked(int id);
  // addDevice without asking the saver for a save.
  int addDeviceRecord(DEVICE_INFO *record);
  // Whether a device other than `exceptId` in mode 0 or 1 has the record's
  // host (compared without regard to case) and port.
  bool hostInUse(const DEVICE_INFO &record, int exceptId);
  QString adminFolder() const;
  bool loadAdminStore();
  int loadDataFile();
  void readGroupTree(XMLDeviceInfo *store, GROUP_INFO &parent, QMap<int, GROUP_INFO> &table,
                     QSet<int> &seen);
  bool readRootGroup(XMLDeviceInfo *store, QMap<int, GROUP_INFO> &table);
  void makeRootGroup();
  void dropGroupLocked(int id, bool keepItself);
  int addGroupChannelTo(const Video_Channel &entry, const Video_Channel *reference);

  QString m_userName;
  QString m_userFolder;

  // The end of the load: every store it could not read is kept aside.
  void keepAsideBrokenStores();
  void keepAsideAlarmLinks();

  // Device lock and what it guards.
  QRecursiveMutex m_deviceLock;
  QMap<int, DEVICE_INFO *> m_devices;
  int m_deviceCursor = 0;  // id last handed out by the iteration
  bool m_deviceCursorValid = false;
  QMap<int, GROUP_INFO> m_groups;
  int m_groupCursor = 0;
  bool m_groupCursorValid = false;

  // Written only by the load.
  QMap<int, DEVICE_INFO> m_adminDevices;
  QMap<int, GROUP_INFO> m_adminGroups;
  bool m_adminLoaded = false;
  // Set by loadAll while groups and devices share one read of each data.xml.
  bool m_reuseLoads = false;
  // Files the last load kept aside, until the notice takes them.
  QStringList m_storesKeptAside;
  bool m_adminLoadOk = false;
  int m_dataLoadRc = -1;

  XMLDeviceInfo *m_deviceStore;
  XMLDeviceInfo *m_adminStore;
  CXmlDriveList m_driveList;

  QMutex m_groupChannelLock;
  QMap<int, QList<Video_Channel>> m_groupChannels;
  int m_groupChannelCursor = 0;
  bool m_groupChannelCursorValid = false;

  QMutex m_loginStateLock;
  QMap<int, int> m_loginStates;
  QMutex m_channelStateLock;
  QMap<QString, ChannelStateValues> m_channelStates;
  QMutex m_talkFormatLock;
  QMap<int, TALK_FORMAT_BLOCK> m_talkFormats;
  QMutex m_channelNameLock;
  QMap<int, QD_CHANNELNAME_CFG> m_channelNames;
  QMutex m_recordingFlagLock;
  QMap<QString, uint8_t> m_recordingFlags;
  QString m_recordingFlagCursor;
  bool m_recordingFlagCursorValid = false;
  QMutex m_channelRecordLock;
  QMap<QString, CHANNEL_RECORD> m_channelRecords;
  QMutex m_deviceTypeLock;
  QMap<int, DEVICE_TYPE_INFO> m_deviceTypes;
  int m_deviceTypeCursor = 0;
  bool m_deviceTypeCursorValid = false;
  QMutex m_screenDivisionLock;
  QMap<int, int> m_screenDivisions;
  struct ReportedIdentity {
    QString reachedAt;
    QString serial;
  };
  QMutex m_reportedLock;
  QMap<int, ReportedIdentity> m_reported;

  QMutex m_alarmLinkLock;
  // Set once, before the threads that use it run; deleted with the manager.
  std::atomic<IAlarmLinkStore *> m_alarmLinks{nullptr};

  static CDataManager *s_instance;

  // ---- Settings, users and rights, storage plans, monitor scheme, PTZ cache
  // and LAN-search results (cdatamanager_users.cpp, cdatamanager_ptz.cpp).
 public:
  // The folder "../User" is found from; the executable's folder by default.
  void setProgramDir(const QString &dir) { m_programDir = dir; }
  QString programDir() const;
  // The rest of the load after login, in this order: MonitorScheme.xml,
  // userlist.xml, userinfo.xml, backup.xml and backupPeriod.xml, both
  // Config.ini files.
  void loadUserStores();
  int loadMonitorScheme();
  int loadUserList();
  [[nodiscard]] int saveUserList();
  int loadUserInfo();
  int loadBackupPlans();
  bool loadSettings();
  [[nodiscard]] bool saveSettings();
  // Where the load put an unreadable per-user Config.ini (empty when the
  // file was read).
  QString settingsKeptAside();
  // The same for the global Config.ini.
  QString globalSettingsKeptAside();
  // The names the last load gave the other stores' files it could not read
  // in full and kept aside (data.xml, the alarm linkage, the user list, the
  // plan stores and the log database); handed out once, for the notice
  // after the login.
  QStringList takeStoresKeptAside();
  // The users' records the load of a user list that could not be read
  // found unreadable and left as they are; handed out once, for the same
  // notice.
  QStringList takeUserRecordsUnread() { return m_userStores.takeRecordsUnread(); }
  // Logs a store's file kept aside outside the load (the record index, made
  // with the main window) and adds it to the names above; nothing when
  // `aside` is empty.
  void noteStoreKeptAside(const QString &aside);
  // A copy of the storage settings, under the settings lock.
  int getStorageConfig(STORAGE_CONFIG &out);
  // The record itself, unlocked: for the GUI thread (which alone replaces
  // it) and for set-up before other threads run. Any other thread reads
  // settingsSnapshot() or getStorageConfig().
  SYSTEM_CONFIG &systemConfig() { return m_userStores.systemConfig(); }
  // A copy of the settings record, and the record replaced whole, each
  // under the settings lock (the settings page; other threads read it).
  SYSTEM_CONFIG settingsSnapshot();
  void replaceSettings(const SYSTEM_CONFIG &config);
  int changePassword();
  bool isAdmin();
  bool hasRight(int bit);
  int deleteUser(int userId);
  // Another user's folder, for the user page (never the logged-in user's).
  bool removeUserFolder(const QString &name);
  void setDropUserTables(CUserStores::DropUserTables drop);
  XMLUserList &userList() { return m_userStores.userList(); }
  UserInfo &userInfo() { return m_userStores.userInfo(); }
  CXmlBackUpManager &backupPlan() { return m_userStores.backupPlan(); }
  CXmlBackupPeriodTimeManager &backupPeriods() { return m_userStores.backupPeriods(); }
  XMLMonitorScheme *GetMonitorScheme() { return m_userStores.GetMonitorScheme(); }

  bool hasPresetList(const QString &key);
  bool getPresetList(const QString &key, PTZ_PRESET_LIST &out);
  // The cached point in place: for the configuration module's thread only.
  const PTZ_POINT *findPreset(const QString &key, int presetNo);
  // A copy made under the cache's lock, for every other thread.
  bool copyPreset(const QString &key, int presetNo, PTZ_POINT &out);
  void setPresetList(const QString &key, const PTZ_PRESET_LIST &block);
  void putPreset(const QString &key, const PTZ_POINT &point);
  void deletePreset(const QString &key, const PTZ_POINT &point);
  void editPreset(const QString &key, const PTZ_POINT &point);
  void removePresetFromCruises(const QString &key, const PTZ_POINT &point);
  void clearPresets();
  bool hasCruiseList(const QString &key);
  void setCruiseList(const QString &key, const void *block, size_t blockSize);
  void addCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req);
  void removeCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req, int position);
  void getCruise(const QString &key, int cruiseNo, PTZ_CRUISE &out);
  int getCruisePoints(const QString &key, int cruiseNo, std::list<PTZ_POINT> &out);
  void deleteCruise(const QString &key, int cruiseNo);
  void clearCruises(const QString &key);
  void freeCruises();
  int getPtzState(const QString &key, int32_t out[4]);
  int setPtzState(const QString &key, const int32_t values[4]);

  void clearSearchResults();
  void addSearchResult(SearchDeviceInfo info);
  int firstSearchResult(SearchDeviceInfo &out, int sdkId);
  int nextSearchResult(SearchDeviceInfo &out, int sdkId);
  int searchResultToDevice(DEVICE_INFO &device);
  int findSearchResultByAddress(SearchDeviceInfo &inOut);
  int updateSearchResultNet(const char *oldAddress, QD_NET_CONFIGURE net);
  int updateSearchResultAddress(const char *oldAddress, const QD_CONFIG_NET_COMMON &common);

 private:
  // Brings the user stores' name and folders in line with the login's.
  CUserStores &userStores();

  QString m_programDir;
  CUserStores m_userStores;
  CPtzCache m_ptzCache;
  CSearchResultTable m_searchResults;
  QMutex m_settingsLock;
  CLogDatabase m_logDatabase;
  DatabaseErrorNotifier m_databaseErrorNotifier;
};
