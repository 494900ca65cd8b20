#include "cdatamanager.h"

#include <QDir>

#include "cclock.h"
#include "cinitlanguage.h"
#include "corelog.h"
#include "cplaywndinfo.h"
#include "cstorageinfodb.h"
#include "savefailure.h"
#include "systemconfig.h"
#include "textconvert.h"
#include "userfolders.h"
#include "xmldeviceinfo.h"
#include "zsync.h"
#include "zxmlfile.h"

const char kAdministratorName[] = "admin";

bool IsAdministratorName(const QString &userName) {
  return userName == QLatin1String(kAdministratorName);
}

namespace {
const char kDataFile[] = "/data.xml";

QMutex &instanceLock() {
  static QMutex lock;
  return lock;
}
}  // namespace

CDataManager *CDataManager::s_instance = nullptr;

CDataManager *CDataManager::instance() {
  ZMutexLocker locker(&instanceLock());
  if (!s_instance) s_instance = new CDataManager;
  return s_instance;
}

void CDataManager::destroyInstance() {
  ZMutexLocker locker(&instanceLock());
  delete s_instance;
  s_instance = nullptr;
}

namespace {
// The data manager as the hooks below see it: they may outlive it (the
// record index and the pane records are torn down on their own), so they go
// through the instance and fall back to nothing once it is gone.
template <typename T, typename F>
T withInstance(T fallback, F read) {
  ZMutexLocker locker(&instanceLock());
  return CDataManager::existingInstance() ? read(CDataManager::existingInstance()) : fallback;
}

bool lookUpDevice(int id, QString *name, QString *address) {
  return withInstance(false, [&](CDataManager *dm) {
    DEVICE_INFO *device = dm->getDevice(id);
    if (!device) return false;
    if (name) *name = FieldText(device->DevName, sizeof device->DevName);
    if (address) *address = FieldText(device->Adress, sizeof device->Adress);
    ReleaseDevice(device);
    return true;
  });
}

void installRecordIndexHooks() {
  CStorageInfoDb::Hooks hooks;
  hooks.manualRecordPath = [] {
    return withInstance(QString(), [](CDataManager *dm) {
      return dm->settingsSnapshot().Storage.HandleRecordPath;
    });
  };
  hooks.miniLimitSpaceMiB = [] {
    return withInstance(
        0, [](CDataManager *dm) { return int(dm->settingsSnapshot().Storage.MiniLimitSpace); });
  };
  // Free space and the drive of a path stay the platform's.
  CStorageInfoDb::SetDefaultHooks(std::move(hooks));
}
}  // namespace

CDataManager *CDataManager::existingInstance() { return s_instance; }

CDataManager::CDataManager() : m_deviceStore(new XMLDeviceInfo), m_adminStore(new XMLDeviceInfo) {
  CLogDatabase::Hooks logHooks;
  logHooks.userName = [this] { return m_userName; };
  // The purger's thread: the settings page may replace the record meanwhile.
  logHooks.alarmKeepDays = [this] { return int(settingsSnapshot().AlarmLogSaveTime); };
  logHooks.systemKeepDays = [this] { return int(settingsSnapshot().SystemLogSaveTime); };
  m_logDatabase.setHooks(std::move(logHooks));
  m_userStores.setDropUserTables(
      [this](const QString &userName) { m_logDatabase.dropUserTables(userName); });
  installRecordIndexHooks();
  CPlayWndInfo::setDeviceLookup(&lookUpDevice);
}

CDataManager::~CDataManager() {
  // The saver saves what is still unsaved when it stops.
  m_deviceStore->Stop();
  m_adminStore->Stop();
  clearPresets();
  freeCruises();
  m_logDatabase.stopPurger();
  // The purger's last try is over: what it still holds is lost.
  if (const int lost = m_logDatabase.heldRows()) NoteRowsLost(m_logDatabase.fileName(), lost);
  m_logDatabase.close();
  {
    ZRecursiveLocker locker(&m_deviceLock);
    // Records still held elsewhere live on until their holders release them.
    for (DEVICE_INFO *device : qAsConst(m_devices)) ReleaseDevice(device);
    m_devices.clear();
  }
  delete m_adminStore;
  delete m_deviceStore;
  delete m_alarmLinks.exchange(nullptr);
}

void CDataManager::setClock(CClock *clock) {
  m_deviceStore->setClock(clock);
  m_adminStore->setClock(clock);
}

DEVICE_INFO *CDataManager::newTableRecord(const DEVICE_INFO &source) {
  DEVICE_INFO *record = new DEVICE_INFO;
  record->assign(source);
  record->RefCount.store(1);
  return record;
}

QString CDataManager::adminFolder() const {
  // The administrator's folder as it stands on disk, whatever its case.
  const QString users = QDir::cleanPath(m_userFolder + QStringLiteral("/.."));
  const QString folder = FindUserFolder(users, QLatin1String(kAdministratorName));
  return users + QLatin1Char('/') + (folder.isEmpty() ? QLatin1String(kAdministratorName) : folder);
}

bool CDataManager::loadAdminStore() {
  if (m_reuseLoads) return m_adminLoadOk;
  const QString folder = adminFolder();
  if (!QDir(folder).exists()) return m_adminLoadOk = false;
  m_adminStore->SetFullRecords(true);
  m_adminLoadOk =
      m_adminStore->LoadFile((folder + QLatin1String(kDataFile)).toUtf8().constData()) == 0;
  return m_adminLoadOk;
}

int CDataManager::loadDataFile() {
  if (m_reuseLoads) return m_dataLoadRc;
  m_deviceStore->SetFullRecords(isAdministrator());
  m_dataLoadRc =
      m_deviceStore->LoadFile((m_userFolder + QLatin1String(kDataFile)).toUtf8().constData());
  return m_dataLoadRc;
}

void CDataManager::readGroupTree(XMLDeviceInfo *store, GROUP_INFO &parent,
                                 QMap<int, GROUP_INFO> &table, QSet<int> &seen) {
  QList<GROUP_INFO> children;
  store->GetChildOrgs(parent.ID, children, false);
  for (GROUP_INFO &child : children) {
    // A repeated id would make the walk go round for ever.
    if (seen.contains(child.ID)) continue;
    seen.insert(child.ID);
    child.ChildIDs.clear();
    readGroupTree(store, child, table, seen);
    table.insert(child.ID, child);
    parent.ChildIDs.append(child.ID);
  }
}

bool CDataManager::readRootGroup(XMLDeviceInfo *store, QMap<int, GROUP_INFO> &table) {
  GROUP_INFO root;
  if (store->FirstOrg(root) != 0) return false;
  root.ChildIDs.clear();
  QSet<int> seen{root.ID};
  readGroupTree(store, root, table, seen);
  table.insert(root.ID, root);
  return true;
}

void CDataManager::loadGroups() {
  const bool admin = isAdministrator();
  if (!admin) {
    m_adminGroups.clear();
    if (loadAdminStore()) readRootGroup(m_adminStore, m_adminGroups);
  }
  {
    // A second load (another user) starts from an empty table.
    ZRecursiveLocker locker(&m_deviceLock);
    m_groups.clear();
    m_groupCursorValid = false;
  }
  const bool loaded = loadDataFile() == 0;
  ZRecursiveLocker locker(&m_deviceLock);
  if (!admin) {
    if (loaded) m_groups = m_adminGroups;
    return;
  }
  if (loaded && readRootGroup(m_deviceStore, m_groups)) return;
  // An unreadable list gets its root once kept aside, not written over it;
  // one the disk failed to read is no empty list and gets none.
  if (m_deviceStore->IsBroken() || m_deviceStore->ReadError() != 0) return;
  if (loaded) qCWarning(lcCore) << "data.xml holds no root group";
  makeRootGroup();
}

void CDataManager::makeRootGroup() {
  // A catalogue without its root Org (none at all at a first start, a hand
  // edit, a crash of an older version) gets a new, empty root, so that
  // groups and devices can be added. Nothing else in the file changes.
  m_deviceStore->ReadGlobalID(nullptr);
  GROUP_INFO root;
  root.OrgID = 0;
  root.ID = 0;
  root.OrgType = kOrganisationGroup;
  CopyText(root.OrgName, sizeof root.OrgName,
           CInitLanguage::GetInstance()->GetString(QStringLiteral("Dev.Root group")));
  if (!m_deviceStore->AddOrg(root)) return;
  root.ChildIDs.clear();
  m_groups.insert(root.ID, root);
  qCDebug(lcCore) << "an empty root group was made with id" << root.ID;
}

void CDataManager::loadDevices() {
  const bool admin = isAdministrator();
  QSet<int> missing;
  bool adminLoaded = false;
  if (!admin) {
    m_adminDevices.clear();
    adminLoaded = loadAdminStore();
    DEVICE_INFO record;
    for (int r = adminLoaded ? m_adminStore->FirstDevice(record) : -1; r == 0;
         r = m_adminStore->NextDevice(record)) {
      m_adminDevices.insert(record.ID, record);
      record.clear();
    }
  }
  m_adminLoaded = adminLoaded;
  {
    // A second load (another user) keeps none of the first one's devices;
    // records still held elsewhere live on until released.
    ZRecursiveLocker locker(&m_deviceLock);
    for (DEVICE_INFO *device : qAsConst(m_devices)) ReleaseDevice(device);
    m_devices.clear();
    m_deviceCursorValid = false;
  }

  if (loadDataFile() != 0) return;
  {
    ZRecursiveLocker locker(&m_deviceLock);
    DEVICE_INFO record;
    for (int r = m_deviceStore->FirstDevice(record); r == 0;
         r = m_deviceStore->NextDevice(record)) {
      if (!m_devices.contains(record.ID)) {
        if (admin) {
          m_devices.insert(record.ID, newTableRecord(record));
        } else if (m_adminDevices.contains(record.ID)) {
          m_devices.insert(record.ID, newTableRecord(m_adminDevices.value(record.ID)));
        } else {
          missing.insert(record.ID);
        }
      }
      record.clear();
    }
  }
  int globalId = 0;
  m_deviceStore->ReadGlobalID(&globalId);
  // Only a catalogue that was actually read may prune the user's devices: a
  // missing or broken administrator file must not delete them.
  if (!admin && adminLoaded) {
    for (int id : qAsConst(missing)) m_deviceStore->DeleteDevice(id);
  }
}

void CDataManager::loadAll() {
  // Only this load's read failures are told after it.
  TakeStoresUnread();
  // The key deciphers data.xml and the settings' secrets: it comes first.
  LoadPasswordKey(programDir());
  // Groups and devices come from the same files: read each one once.
  loadGroups();
  m_reuseLoads = true;
  loadDevices();
  m_reuseLoads = false;
  loadAlarmLinks();
  loadGroupChannels();
  if (!m_deviceStore->isRunning()) m_deviceStore->start(QThread::InheritPriority);
  loadUserStores();
  keepAsideBrokenStores();
  // The log lies in "../User" beside the program folder.
  QDir users(programDir());
  m_logDatabase.setUserFolder(users.cd(QStringLiteral("../User")) ? users.absolutePath()
                                                                  : QString());
  const bool logOpened = m_logDatabase.open();
  noteStoreKeptAside(m_logDatabase.keptAside());
  if (!logOpened && m_databaseErrorNotifier)
    m_databaseErrorNotifier(m_logDatabase.fault(), m_logDatabase.fileName());
  m_logDatabase.createTables();
}

int CDataManager::saveDeviceFile() { return m_deviceStore->SaveFile(); }

// A file the load could not read goes aside now rather than at its store's
// first save: the operator is told at this login, and the next start finds
// the file written in its place. The administrator's data.xml read for
// another user is only read, never kept aside from here.
void CDataManager::keepAsideBrokenStores() {
  m_storesKeptAside.clear();
  NoteKeptAside(
      m_deviceStore->KeepAsideIfBroken(),
      [this] {
        // The catalogue starts again from what was read: with no root the
        // operator could file no group or device until the next start.
        if (isAdministrator()) {
          ZRecursiveLocker locker(&m_deviceLock);
          if (m_groups.isEmpty()) makeRootGroup();
        }
        return m_deviceStore->SaveFile();
      },
      &m_storesKeptAside);
  keepAsideAlarmLinks();
  userStores().keepAsideBrokenStores(&m_storesKeptAside);
}

// A database kept aside has nothing to write in its place: it was opened
// anew, empty.
void CDataManager::noteStoreKeptAside(const QString &aside) {
  NoteKeptAside(aside, nullptr, &m_storesKeptAside);
}

QStringList CDataManager::takeStoresKeptAside() {
  QStringList kept;
  kept.swap(m_storesKeptAside);
  return kept;
}
