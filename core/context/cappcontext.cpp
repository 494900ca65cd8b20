/*
 * Builds the context in a fixed order: window records, folders, user settings, then the skin
 * loaders, which need those folders. After that, callers hand work over by number: a message body
 * or link record is copied into a map under that map's mutex, and taking it out erases it, so it
 * is delivered once. Alarm entries are pooled instead: they move between a live map and a free
 * list, and only the destructor deletes them. The router is made on first demand through installed
 * hooks and is the first thing torn down.
 */
#include "cappcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cstring>

#include "zdynlib.h"

namespace {
// Built by the first instance() call without a lock; destroyInstance() sets it back to null, so a
// later instance() builds a new context.
CAppContext *g_context = nullptr;

// applicationDirPath() needs an application object, so a call made before one exists asks the
// platform helper instead.
QString programFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return zplatform::executableDir();
}

// Absolute path of programDir/relative when that folder exists, else empty.
QString resolvedFolder(const QString &programDir, const QString &relative) {
  // QDir takes an empty path as the current directory, so an empty programDir has to be refused or
  // folders would resolve against wherever the program was started.
  QDir dir(programDir);
  if (programDir.isEmpty() || !dir.cd(relative)) return QString();
  return dir.absolutePath();
}
}  // namespace

CAppContext *CAppContext::instance() {
  // The first call comes from the GUI thread before any worker exists.
  if (!g_context) g_context = new CAppContext(programFolder());
  return g_context;
}

void CAppContext::destroyInstance() {
  delete g_context;
  g_context = nullptr;
}

CAppContext::CAppContext(const QString &programDir) {
  // -1 marks a pair without an icon. This must run before loadStateIcons(), which sets only the
  // pairs in its table; stateIcon() relies on -1 for the rest.
  for (auto &kind : m_iconSlots)
    for (int &slot : kind) slot = -1;
  // The array holds live records at 0..74, alarm records at 75..83 and playback records at 84..92.
  // Each record is given its index within its own group, so m_wndInfo[84] is built with 0.
  for (int i = 0; i < kLiveWnds; ++i) m_wndInfo[i] = new CPlayWndInfo(i);
  for (int i = 0; i < kPlaybackWnds; ++i)
    m_wndInfo[kLiveWnds + kAlarmWnds + i] = new CPlayWndInfo(i);
  for (int i = 0; i < kAlarmWnds; ++i) m_wndInfo[kLiveWnds + i] = new CPlayWndInfo(i);

  // The folders come before the loaders at the end of the constructor, which build their file
  // paths from them.
  m_buttonsDir = resolvedFolder(programDir, QStringLiteral("../Resources/buttons/"));
  m_iconsDir = resolvedFolder(programDir, QStringLiteral("../Resources/icons/"));
  m_resourcesDir = resolvedFolder(programDir, QStringLiteral("../Resources/"));

  const QString userDir = resolvedFolder(programDir, QStringLiteral("../User"));
  // Without a User folder no settings are read, and the OEM type and the P2P switch keep their
  // default of 0.
  if (!userDir.isEmpty()) {
    QSettings settings(userDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    const QString oem = settings.value(QStringLiteral("UIStyle/OEMType")).toString();
    if (oem == QLatin1String("OEM_Glemora"))
      m_oemType = 1;
    else if (oem == QLatin1String("OEM_Tavira"))
      m_oemType = 2;
    settings.beginGroup(QStringLiteral("P2P"));
    m_p2pEnabled = settings.value(QStringLiteral("p2p"), 0).toInt();
    settings.endGroup();
  }

  loadStateIcons();
  loadFontSection();
  loadBorderSection();
  loadInterfaceSection();
  loadPtzDirection();
  loadSysButton();
}

CAppContext::~CAppContext() {
  // The router goes first, while the maps, window records and alarm entries are still there,
  // because its destruction waits for its thread.
  releaseLogicModule();
  // Nothing destroys the process-wide context while the program runs; a
  // context that is destroyed (tests, an explicit destroyInstance) frees what
  // it owns instead of leaking it.
  clearLinkRecords();
  for (CPlayWndInfo *info : m_wndInfo) delete info;
  qDeleteAll(m_stateIcons);
  // An entry is either in the live map or in the free list, never in both, so these two loops
  // delete each one once.
  for (auto &entry : m_alarmRecords) delete entry.second;
  for (ALARM_INFO *entry : m_freeAlarmRecords) delete entry;
}

// ---- UI inbox -------------------------------------------------------------

int CAppContext::postRecord(const void *body) {
  // The number is taken and the body copied before locking, which keeps the locked part to the
  // insertion. `body` must point to at least kModuleMessageSize readable bytes.
  const int id = m_inboxSeq.increment();
  Body copy;
  std::memcpy(copy.data(), body, kModuleMessageSize);
  QMutexLocker locker(&m_inboxMutex);
  m_inbox[id] = copy;
  return id;
}

int CAppContext::takeFirstRecord(void *out) {
  QMutexLocker locker(&m_inboxMutex);
  if (m_inbox.empty()) return -1;
  // The map is sorted by id, so begin() is the lowest id waiting, whatever order the posting
  // threads got the lock in.
  auto first = m_inbox.begin();
  std::memcpy(out, first->second.data(), kModuleMessageSize);
  m_inbox.erase(first);
  return 0;
}

int CAppContext::takeRecord(int id, void *out) {
  QMutexLocker locker(&m_inboxMutex);
  auto it = m_inbox.find(id);
  if (it == m_inbox.end()) return -1;
  std::memcpy(out, it->second.data(), kModuleMessageSize);
  m_inbox.erase(it);
  return 0;
}

// ---- Pending requests -----------------------------------------------------

void CAppContext::addPendingRequest(void *body) {
  QMutexLocker locker(&m_pendingMutex);
  // The id is written into the caller's body before the copy is made, so the body the caller sends
  // and the stored one carry the same id, and an answer with that id finds its request.
  const int32_t id = m_requestSeq.increment();
  std::memcpy(static_cast<char *>(body) + kModuleMessageIdOffset, &id, sizeof id);
  Body copy;
  std::memcpy(copy.data(), body, kModuleMessageSize);
  m_pending[id] = copy;
}

// A request can be taken once: a second call with the same id returns -1 and leaves `out`
// untouched.
int CAppContext::takePendingRequest(int id, void *out) {
  QMutexLocker locker(&m_pendingMutex);
  auto it = m_pending.find(id);
  if (it == m_pending.end()) return -1;
  std::memcpy(out, it->second.data(), kModuleMessageSize);
  m_pending.erase(it);
  return 0;
}

// Draws from the same counter as addPendingRequest() but stores nothing, so takePendingRequest()
// finds no entry for such an id.
int CAppContext::newRequestId() { return m_requestSeq.increment(); }
int CAppContext::lastRequestId() const { return m_requestSeq.current(); }

// ---- Alarm-linkage hand-over ----------------------------------------------

int CAppContext::putLinkRecord(ALARM_LINK_RECORD *rec) {
  const int id = m_linkSeq.increment();
  // The id is set in the caller's record first, so the stored copy has it too. Both copies then
  // point to the same policy object, which the caller must leave to whoever takes the record.
  rec->id = id;
  QMutexLocker locker(&m_linkMutex);
  m_linkRecords[id] = *rec;
  return id;
}

int CAppContext::takeLinkRecord(int id, ALARM_LINK_RECORD *out) {
  QMutexLocker locker(&m_linkMutex);
  auto it = m_linkRecords.find(id);
  if (it == m_linkRecords.end()) return -1;
  *out = it->second;
  // Erasing the record passes its policy to the caller: clearLinkRecords() no longer sees it and
  // cannot delete it a second time.
  m_linkRecords.erase(it);
  return 0;
}

void CAppContext::clearLinkRecords() {
  std::map<int, ALARM_LINK_RECORD> records;
  PolicyDeleter deleter;
  {
    QMutexLocker locker(&m_linkMutex);
    // The records are swapped out and the deleter copied under the lock, so the deleter itself
    // runs unlocked and may call back into the link functions without a deadlock.
    records.swap(m_linkRecords);
    deleter = m_policyDeleter;
  }
  // The policy type belongs to the engine, which installs its deleter.
  if (!deleter) return;
  for (auto &entry : records)
    if (entry.second.policy) deleter(entry.second.policy);
}

void CAppContext::setPolicyDeleter(PolicyDeleter deleter) {
  QMutexLocker locker(&m_linkMutex);
  m_policyDeleter = std::move(deleter);
}

// ---- Router ---------------------------------------------------------------

void CAppContext::setRouterHooks(RouterHooks hooks) {
  QMutexLocker locker(&m_routerMutex);
  m_routerHooks = std::move(hooks);
}

CLogicMdl *CAppContext::logicModule() {
  QMutexLocker locker(&m_routerMutex);
  // Creation happens under the lock, so two threads calling at once get the same router. The
  // create hook must not call logicModule() itself, as the mutex is not recursive. With no hook
  // installed the result is null and the next call tries again.
  if (!m_logicMdl && m_routerHooks.create) m_logicMdl = m_routerHooks.create();
  return m_logicMdl;
}

void CAppContext::releaseLogicModule() {
  CLogicMdl *router = nullptr;
  std::function<void(CLogicMdl *)> destroy;
  {
    QMutexLocker locker(&m_routerMutex);
    router = m_logicMdl;
    // Cleared under the lock, so a second release finds null and does not destroy the router
    // twice. The hooks stay installed, so a later logicModule() would create a new one.
    m_logicMdl = nullptr;
    destroy = m_routerHooks.destroy;
  }
  // Destroying the router waits for its thread: not under the lock.
  if (router && destroy) destroy(router);
}

// ---- Window records -------------------------------------------------------

CPlayWndInfo *CAppContext::liveWndInfo(int index) const {
  // The group's own bound matters: live index 75 would still lie inside the array but is the first
  // alarm record.
  return index >= 0 && index < kLiveWnds ? m_wndInfo[index] : nullptr;
}

CPlayWndInfo *CAppContext::alarmWndInfo(int index) const {
  return index >= 0 && index < kAlarmWnds ? m_wndInfo[kLiveWnds + index] : nullptr;
}

CPlayWndInfo *CAppContext::playbackWndInfo(int index) const {
  return index >= 0 && index < kPlaybackWnds ? m_wndInfo[kLiveWnds + kAlarmWnds + index] : nullptr;
}

void CAppContext::bindLiveWnd(QWidget *widget, WId handle, int index) {
  if (CPlayWndInfo *info = liveWndInfo(index)) info->bind(widget, handle);
}

void CAppContext::bindAlarmWnd(QWidget *widget, WId handle, int index) {
  if (CPlayWndInfo *info = alarmWndInfo(index)) info->bind(widget, handle);
}

void CAppContext::bindPlaybackWnd(QWidget *widget, WId handle, int index) {
  if (CPlayWndInfo *info = playbackWndInfo(index)) info->bind(widget, handle);
}

// Each guard covers one record's comparison and is released on return, so the window may change
// state before the caller uses the result. A caller that depends on the state must take the guard
// and look again.
CPlayWndInfo *CAppContext::findLiveWnd(int deviceId, int channel) const {
  for (int i = 0; i < kLiveWnds; ++i) {
    CPlayWndInfo *info = m_wndInfo[i];
    CPlayWndInfo::Guard guard(info);
    if (info->nState == 1 && info->lDevID == deviceId && info->nChannel == channel) return info;
  }
  return nullptr;
}

CPlayWndInfo *CAppContext::findPlaybackWnd(int deviceId, int channel) const {
  for (int i = 0; i < kPlaybackWnds; ++i) {
    CPlayWndInfo *info = m_wndInfo[kLiveWnds + kAlarmWnds + i];
    CPlayWndInfo::Guard guard(info);
    // Any state other than 0 and 1 counts as a match here, while the live search accepts 1 alone.
    if (info->nState != 0 && info->nState != 1 && info->lDevID == deviceId &&
        info->nChannel == channel)
      return info;
  }
  return nullptr;
}

// ---- Alarm-list entries ---------------------------------------------------

ALARM_INFO *CAppContext::newAlarmRecord() {
  QMutexLocker locker(&m_alarmMutex);
  return newAlarmRecordLocked();
}

// The caller must hold m_alarmMutex. A recycled entry keeps its id and its old field values; a new
// one gets the next number of the counter. Either way the entry gets a fresh serial.
ALARM_INFO *CAppContext::newAlarmRecordLocked() {
  ALARM_INFO *entry = nullptr;
  if (m_freeAlarmRecords.empty()) {
    entry = new ALARM_INFO{};
    entry->id = m_alarmSeq.increment();
  } else {
    entry = m_freeAlarmRecords.front();
    m_freeAlarmRecords.pop_front();
  }
  m_alarmRecords[entry->id] = entry;
  // After 4294967295 the increment wraps to 0, and the second one moves on to 1.
  if (++m_lastAlarmSerial == 0) ++m_lastAlarmSerial;  // 0 means "any"
  m_alarmSerials[entry->id] = m_lastAlarmSerial;
  return entry;
}

int CAppContext::addAlarmRecord(const ALARM_INFO &fields, uint32_t *serial) {
  QMutexLocker locker(&m_alarmMutex);
  ALARM_INFO *entry = newAlarmRecordLocked();
  // The assignment below overwrites the whole entry, id included, so the pool's id is kept here
  // and put back. With a foreign id the entry would later be recycled under the wrong map key.
  const int id = entry->id;
  *entry = fields;
  entry->id = id;
  if (serial) *serial = m_alarmSerials[id];
  return id;
}

bool CAppContext::copyAlarmRecord(int id, ALARM_INFO *out, uint32_t *serial, uint32_t expected) {
  QMutexLocker locker(&m_alarmMutex);
  auto it = m_alarmRecords.find(id);
  if (it == m_alarmRecords.end()) return false;
  const uint32_t current = m_alarmSerials[id];
  // If id 7 was registered with serial 12, released and registered again with serial 20, a caller
  // still expecting 12 gets false and its outputs stay unchanged.
  if (expected != 0 && current != expected) return false;
  if (out) *out = *it->second;
  if (serial) *serial = current;
  return true;
}

bool CAppContext::markAlarmHandled(int id, uint32_t serial) {
  QMutexLocker locker(&m_alarmMutex);
  auto it = m_alarmRecords.find(id);
  // The map is checked first so that the [] look-up never adds a serial for an unknown id. Here 0
  // is no wildcard: no entry has that serial, so it always fails.
  if (it == m_alarmRecords.end() || m_alarmSerials[id] != serial) return false;
  it->second->handled = 1;
  return true;
}

// The pointer is used after the lock is gone, and its entry may meanwhile be released and reused
// for another alarm. copyAlarmRecord() avoids that by copying under the lock.
ALARM_INFO *CAppContext::getAlarmRecord(int id) {
  QMutexLocker locker(&m_alarmMutex);
  auto it = m_alarmRecords.find(id);
  return it == m_alarmRecords.end() ? nullptr : it->second;
}

void CAppContext::releaseAlarmRecord(int id) {
  QMutexLocker locker(&m_alarmMutex);
  auto it = m_alarmRecords.find(id);
  // An id that is not live is ignored, so releasing twice cannot put one entry into the free list
  // twice.
  if (it == m_alarmRecords.end()) return;
  it->second->handled = 1;
  // Queued at the back while reuse takes from the front, so the id that has been free longest is
  // handed out next.
  m_freeAlarmRecords.push_back(it->second);
  m_alarmRecords.erase(it);
  m_alarmSerials.erase(id);
}

// ---- Loaded skin values ---------------------------------------------------

void CAppContext::mainMargins(int *left, int *top, int *right, int *bottom) const {
  *left = m_mainMargins[0];
  *top = m_mainMargins[1];
  *right = m_mainMargins[2];
  *bottom = m_mainMargins[3];
}

void CAppContext::mainSpacing(int *space) const { *space = m_mainSpacing; }

QString CAppContext::sideBorderStyle(int which) const {
  if (which == 0) return m_sideBorderStyle;
  if (which == 1) return m_subSideBorderStyle;
  return QString();
}
