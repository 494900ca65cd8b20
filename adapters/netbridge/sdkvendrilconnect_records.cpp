// The record query: one worker at a time searches the device page by page
// and reports every entry found in one callback.
#include <cstring>
#include <memory>
#include <vector>

#include "cmythread.h"
#include "recordpage.h"
#include "sdkvendrilconnect.h"

namespace netbridge {

namespace {

constexpr int32_t kRecordSearchWaitMs = 5000;

struct QueryJob {
  SDKVendrilConnect *adapter;
  RecordQueryCond cond;  // the query's own copy
};

}  // namespace

int32_t SDKVendrilConnect::QueryRecordFile(const RecordQueryCond *cond,
                                           RecordQueryCallback callback, void *user) {
  QMutexLocker lock(&m_queryMutex);
  if (m_queryThread && m_queryThread->isRunning()) {
    // A search asks for its next channel as soon as the last answer is
    // handled: a worker that has answered is waited for, not refused.
    if (!m_queryAnswered.load() || QThread::currentThread() == m_queryThread) return -1;
    m_queryThread->wait();
  }
  if (!cond) return -1;
  delete m_queryThread;
  m_queryAnswered.store(false);
  m_queryCallback = callback;
  m_queryUser = user;
  auto *job = new QueryJob{this, *cond};
  m_queryThread = new CMyThread;
  m_queryThread->SetCallback(&SDKVendrilConnect::QueryWorkerBody, job);
  m_queryThread->start();
  return 0;
}

int SDKVendrilConnect::QueryWorkerBody(void *argument) {
  std::unique_ptr<QueryJob> job(static_cast<QueryJob *>(argument));
  job->adapter->RunQuery(&job->cond);
  return 0;
}

void SDKVendrilConnect::RunQuery(RecordQueryCond *cond) {
  if (!m_queryCallback) return;
  // The device decides nothing about our allocation: the maximum is bounded.
  int32_t max = cond->maxEntries;
  if (max < 0) max = 0;
  if (max > kMaxQueryEntries) max = kMaxQueryEntries;
  std::vector<VendrilRecordEntry> page(kRecordPageEntries);
  std::vector<RecordFileInfo> results(size_t(max) + 1);
  memset(results.data(), 0, results.size() * sizeof(RecordFileInfo));

  VendrilTimeCond vc = MakeTimeCond(cond->channel, cond->recordKind, cond->vendorValue,
                                    cond->startTime, cond->endTime);
  int32_t count = -1;
  int64_t lastEnd = 0;
  int64_t pageStart = cond->startTime;
  while (count < max) {
    memset(page.data(), 0, page.size() * sizeof(VendrilRecordEntry));
    int32_t returned = 0;
    const int32_t n = Vendril_FindRecord(cond->loginHandle, &vc, page.data(), kRecordPageBytes,
                                         &returned, kRecordSearchWaitMs);
    // Vendril answers -1 when the search failed and 0 when the device holds
    // nothing more: an empty first page is an answer, not a failure.
    if (n < 0) break;
    if (count == -1) count = 0;
    if (n == 0) break;
    TakeRecordPage(page.data(), n, *cond, results.data(), max, &count, &lastEnd);
    if (n < kRecordPageEntries) break;
    if (lastEnd > cond->endTime) break;
    // A page that does not reach past where it began (a faulty device)
    // would be asked for again for ever.
    if (lastEnd + 1 <= pageStart) break;
    pageStart = lastEnd + 1;
    vc.start = TimeToShortTime(pageStart);
  }
  m_queryAnswered.store(true);
  m_queryCallback(results.data(), count, m_queryUser);
}

void SDKVendrilConnect::NotePlayback(int32_t handle, adaptercommon::PlaybackKind kind) {
  if (handle == 0) return;
  QMutexLocker lock(&m_playbackMutex);
  m_playbackKinds[handle] = kind;
}

void SDKVendrilConnect::ForgetPlayback(int32_t handle) {
  QMutexLocker lock(&m_playbackMutex);
  m_playbackKinds.erase(handle);
}

adaptercommon::PlaybackKind SDKVendrilConnect::PlaybackKindOf(int32_t handle) {
  QMutexLocker lock(&m_playbackMutex);
  auto it = m_playbackKinds.find(handle);
  return it == m_playbackKinds.end() ? adaptercommon::PlaybackKind::None : it->second;
}

}  // namespace netbridge
