/*
 * Holds the state of running searches, playbacks and downloads in maps that several threads fill
 * and read. Queries and their results share one lock, while file sessions, time sessions and
 * auxiliary records have one each; no method takes two of these, so they cannot block each other
 * in a cycle. Records are copied in whole, and the copy methods hand them out the same way. The
 * entry array of a result is the exception: its pointer is taken over and freed by
 * removeQueryResult or the destructor.
 */
#include "cplaybackstore.h"

#include <QMutexLocker>
#include <cstring>

#include "timeplayinfo.h"

namespace {
QMutex g_instanceLock;
CPlaybackStore *g_instance = nullptr;
}  // namespace

CPlaybackStore *CPlaybackStore::instance() {
  QMutexLocker lock(&g_instanceLock);
  if (!g_instance) g_instance = new CPlaybackStore;
  return g_instance;
}

// Ends the pointers from earlier instance() calls and those the getters handed out. A later
// instance() call starts again with an empty store.
void CPlaybackStore::destroy() {
  QMutexLocker lock(&g_instanceLock);
  delete g_instance;
  g_instance = nullptr;
}

CPlaybackStore::~CPlaybackStore() {
  // The store owns the entry arrays of the results it still holds.
  for (auto &r : m_results) delete[] r.second.pFiles;
}

int CPlaybackStore::putQuery(int id, const RecordQueryCond *query) {
  if (!query) return -1;
  QMutexLocker lock(&m_queryLock);
  m_queries[id] = *query;
  return 0;
}

int CPlaybackStore::getQuery(int id, RecordQueryCond *out) {
  QMutexLocker lock(&m_queryLock);
  auto it = m_queries.find(id);
  if (it == m_queries.end() || !out) return -1;
  *out = it->second;
  return 0;
}

// Overwrites the startTime of the stored query and leaves its other fields as they were; -1 when
// the id is unknown.
int CPlaybackStore::setQueryState(int id, int time) {
  QMutexLocker lock(&m_queryLock);
  auto it = m_queries.find(id);
  if (it == m_queries.end()) return -1;
  it->second.startTime = time;
  return 0;
}

// Returns 0 even when nothing was stored under the id, unlike the other remove methods, which
// return -1 then.
int CPlaybackStore::removeQuery(int id) {
  QMutexLocker lock(&m_queryLock);
  m_queries.erase(id);
  return 0;
}

// Copies the struct but not the entries behind pFiles, so the caller must not free them
// afterwards. The assignment itself frees nothing, so replacing a result takes a removeQueryResult
// call first.
int CPlaybackStore::putQueryResult(int id, const QD_Record_Result_Info *result) {
  if (!result) return -1;
  QMutexLocker lock(&m_queryLock);
  m_results[id] = *result;
  return 0;
}

int CPlaybackStore::getQueryResult(int id, QD_Record_Result_Info *out) {
  QMutexLocker lock(&m_queryLock);
  auto it = m_results.find(id);
  if (it == m_results.end() || !out) return -1;
  *out = it->second;
  return 0;
}

int CPlaybackStore::removeQueryResult(int id) {
  QMutexLocker lock(&m_queryLock);
  auto it = m_results.find(id);
  if (it == m_results.end()) return -1;
  delete[] it->second.pFiles;
  m_results.erase(it);
  return 0;
}

// The caller holds m_queryLock and uses the returned pointer no longer than that. Just the first
// entry is compared, so a result counts as belonging to the device and channel of its first file.
// The map is ordered by id, so among several matches the lowest id wins.
const QD_Record_Result_Info *CPlaybackStore::firstResultOfLocked(int device, int channel) const {
  for (const auto &r : m_results) {
    const QD_Record_Result_Info &info = r.second;
    // A result without entries has no first file to compare.
    if (info.nCount <= 0 || !info.pFiles) continue;
    const RecordFileInfo &first = info.pFiles[0];
    if (first.deviceId == device && static_cast<int>(first.channel) == channel) return &info;
  }
  return nullptr;
}

// A search that was answered with no files also gives false here.
bool CPlaybackStore::hasRecordFile(int device, int channel) {
  QMutexLocker lock(&m_queryLock);
  return firstResultOfLocked(device, channel) != nullptr;
}

bool CPlaybackStore::getResultOfFile(int device, int channel, QD_Record_Result_Info *out) {
  QMutexLocker lock(&m_queryLock);
  const QD_Record_Result_Info *found = firstResultOfLocked(device, channel);
  if (!found) return false;
  // A null out still gives true when a result exists, whereas copyResultOfFile returns false for
  // it.
  if (out) *out = *found;
  return true;
}

namespace {
void CopyEntries(const QD_Record_Result_Info &info, std::vector<RecordFileInfo> *out) {
  // Clearing first makes an empty result leave an empty vector instead of the caller's old
  // entries.
  out->clear();
  if (info.nCount > 0 && info.pFiles) out->assign(info.pFiles, info.pFiles + info.nCount);
}
}  // namespace

// True with an empty vector means the search was answered without files; false means nothing is
// stored under the id, and *out is unchanged.
bool CPlaybackStore::copyQueryResult(int id, std::vector<RecordFileInfo> *out) {
  QMutexLocker lock(&m_queryLock);
  auto it = m_results.find(id);
  if (it == m_results.end() || !out) return false;
  CopyEntries(it->second, out);
  return true;
}

// On true the vector has at least one entry, because firstResultOfLocked skips empty results.
bool CPlaybackStore::copyResultOfFile(int device, int channel, std::vector<RecordFileInfo> *out) {
  QMutexLocker lock(&m_queryLock);
  const QD_Record_Result_Info *found = firstResultOfLocked(device, channel);
  if (!found || !out) return false;
  CopyEntries(*found, out);
  return true;
}

int CPlaybackStore::putFileSession(int id, const Series_Play_Info_t *session) {
  if (!session) return -1;
  QMutexLocker lock(&m_fileLock);
  m_fileSessions[id] = *session;
  return 0;
}

int CPlaybackStore::setFileSessionPort(int id, int port) {
  QMutexLocker lock(&m_fileLock);
  auto it = m_fileSessions.find(id);
  if (it == m_fileSessions.end()) return -1;
  it->second.nPort = port;
  return 0;
}

// The lock covers the lookup, not the caller's later use of the pointer. A thread that does not
// control the session's removal uses copyFileSession, setFileSessionPort or setFileSessionIndex
// instead.
Series_Play_Info_t *CPlaybackStore::getFileSession(int id) {
  QMutexLocker lock(&m_fileLock);
  auto it = m_fileSessions.find(id);
  return it == m_fileSessions.end() ? nullptr : &it->second;
}

int CPlaybackStore::removeFileSession(int id) {
  QMutexLocker lock(&m_fileLock);
  return m_fileSessions.erase(id) ? 0 : -1;
}

bool CPlaybackStore::copyFileSession(int id, Series_Play_Info_t *out) {
  QMutexLocker lock(&m_fileLock);
  auto it = m_fileSessions.find(id);
  if (it == m_fileSessions.end() || !out) return false;
  *out = it->second;
  return true;
}

bool CPlaybackStore::setFileSessionIndex(int id, int index) {
  QMutexLocker lock(&m_fileLock);
  auto it = m_fileSessions.find(id);
  if (it == m_fileSessions.end()) return false;
  it->second.nCurIndex = index;
  return true;
}

int CPlaybackStore::putTimeSession(int id, const void *record) {
  if (!record) return -1;
  QMutexLocker lock(&m_timeLock);
  // The slot is created when the id is new and overwritten whole when it is not. The record must
  // be at least kTimeSessionSize bytes long, as its type is not known here.
  std::memcpy(m_timeSessions[id].data(), record, kTimeSessionSize);
  return 0;
}

void *CPlaybackStore::getTimeSession(int id) {
  QMutexLocker lock(&m_timeLock);
  auto it = m_timeSessions.find(id);
  return it == m_timeSessions.end() ? nullptr : it->second.data();
}

int CPlaybackStore::removeTimeSession(int id) {
  QMutexLocker lock(&m_timeLock);
  return m_timeSessions.erase(id) ? 0 : -1;
}

bool CPlaybackStore::copyTimeSession(int id, void *out) {
  QMutexLocker lock(&m_timeLock);
  auto it = m_timeSessions.find(id);
  if (it == m_timeSessions.end() || !out) return false;
  std::memcpy(out, it->second.data(), kTimeSessionSize);
  return true;
}

bool CPlaybackStore::setTimeSessionPlayTime(int id, int32_t playTime) {
  // Should the struct change its size, the build stops here instead of the offset below pointing
  // at the wrong bytes.
  static_assert(sizeof(Time_Play_Info_t) == kTimeSessionSize, "a time session is stored whole");
  constexpr size_t kPlayTimeOffset = offsetof(Time_Play_Info_t, nPlayTime);
  QMutexLocker lock(&m_timeLock);
  auto it = m_timeSessions.find(id);
  if (it == m_timeSessions.end()) return false;
  // The session is stored as a char array, so the field is written by memcpy; a cast to the struct
  // could break alignment and aliasing rules.
  std::memcpy(it->second.data() + kPlayTimeOffset, &playTime, sizeof playTime);
  return true;
}

// Reads kAuxRecordSize bytes from record. An entry stays until it is overwritten under the same id
// or the store is destroyed.
void CPlaybackStore::putAuxRecord(int id, const void *record) {
  if (!record) return;
  QMutexLocker lock(&m_auxLock);
  std::memcpy(m_auxRecords[id].data(), record, kAuxRecordSize);
}

// out needs room for kAuxRecordSize bytes; it is untouched when -1 is returned.
int CPlaybackStore::getAuxRecord(int id, void *out) {
  QMutexLocker lock(&m_auxLock);
  auto it = m_auxRecords.find(id);
  if (it == m_auxRecords.end() || !out) return -1;
  std::memcpy(out, it->second.data(), kAuxRecordSize);
  return 0;
}
