// Record and picture searches, playback and download of the Modelbridge
// adapter.
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "modelbridgelog.h"
#include "modelbridgemaps.h"
#include "playspeed.h"
#include "quarn.h"
#include "recordspan.h"
#include "sdklibquarnconnect.h"
#include "vendortime.h"

namespace modelbridge {

namespace {

CClock *g_clock = nullptr;

constexpr int32_t kFindWaitMs = 4000;
constexpr int32_t kPictureReadWaitMs = 1000;
constexpr int kDownloadSpeedSteps = 3;

QuarnTime ToQuarn(int64_t t) {
  const adaptercommon::VendorShortDateTime s = adaptercommon::TimeToShortDateTime(t);
  return {s.year, s.month, s.day, s.hour, s.minute, s.second};
}

class QueryThread : public QThread {
 public:
  explicit QueryThread(std::function<void()> body) : m_body(std::move(body)) {}

 protected:
  void run() override { m_body(); }

 private:
  std::function<void()> m_body;
};

}  // namespace

// A playback or download start in flight: holds its login's start lock and
// is counted until its record is entered, so that blocks arriving first
// wait for it.
class SDKLibquarnConnect::PendingStart {
 public:
  PendingStart(SDKLibquarnConnect *self, int32_t login)
      : m_self(self), m_lock(self->m_startLocks.Of(login)), m_start(m_lock.get()) {
    QMutexLocker lock(&m_self->m_streamMutex);
    ++m_self->m_startsInFlight;
  }
  ~PendingStart() {
    QMutexLocker lock(&m_self->m_streamMutex);
    --m_self->m_startsInFlight;
    m_self->m_streamEntered.wakeAll();
  }
  PendingStart(const PendingStart &) = delete;
  PendingStart &operator=(const PendingStart &) = delete;

 private:
  SDKLibquarnConnect *m_self;
  std::shared_ptr<QMutex> m_lock;
  QMutexLocker m_start;
};

void SDKLibquarnConnect::SetClock(CClock *clock) { g_clock = clock; }

int32_t SDKLibquarnConnect::QueryRecordFile(const RecordQueryCond *cond,
                                            RecordQueryCallback callback, void *user) {
  if (!cond) return -1;
  QMutexLocker lock(&m_queryMutex);
  // A worker that has answered is only returning: waited for, not refused.
  if (m_queryWorker && m_queryWorker->isRunning() &&
      (!m_queryAnswered.load() || QThread::currentThread() == m_queryWorker.get()))
    return -1;
  if (m_queryWorker) m_queryWorker->wait();
  m_queryAnswered.store(false);
  std::memset(&m_queryCond, 0, sizeof m_queryCond);
  std::memcpy(&m_queryCond, cond, 296);
  m_queryCallback = callback;
  m_queryUser = user;
  m_queryWorker = std::make_unique<QueryThread>([this] { RunQuery(); });
  m_queryWorker->start(QThread::currentThread()->priority() == QThread::InheritPriority
                           ? QThread::InheritPriority
                           : QThread::currentThread()->priority());
  return 0;
}

void SDKLibquarnConnect::RunQuery() {
  if (!m_queryCallback) return;
  const int32_t max = std::max<int32_t>(0, m_queryCond.maxEntries);
  std::vector<RecordFileInfo> entries(static_cast<size_t>(std::max(max, 1)));
  std::memset(entries.data(), 0, entries.size() * sizeof(RecordFileInfo));
  int32_t count = 0;
  if (m_queryCond.pictureFlag == 0 || m_queryCond.deviceFlag == 0)
    RunRecordingQuery(entries.data(), &count);
  else
    RunPictureQuery(entries.data(), &count);
  m_queryAnswered.store(true);
  m_queryCallback(entries.data(), count, m_queryUser);
}

void SDKLibquarnConnect::RunRecordingQuery(RecordFileInfo *entries, int32_t *count) {
  const RecordQueryCond &c = m_queryCond;
  const QuarnTime start = ToQuarn(c.startTime), end = ToQuarn(c.endTime);
  const int32_t fileType = c.pictureFlag ? QUARN_FILE_PICTURE : c.recordKind;
  const int32_t find =
      Quarn_FindFile(c.loginHandle, c.channel, fileType, 0, &start, &end, 0, kFindWaitMs);
  if (find == 0) {
    *count = -1;
    return;
  }
  QuarnFileRecord record;
  while (*count < c.maxEntries && Quarn_FindNextFile(find, &record) > 0) {
    RecordFileInfo &e = entries[*count];
    EntryFromFileRecord(record, &e);
    if (!adaptercommon::RecordInWindow(e.startTime, e.endTime, c.startTime, c.endTime)) {
      std::memset(&e, 0, sizeof e);
      continue;
    }
    e.deviceId = c.deviceId;
    e.channel = static_cast<uint8_t>(c.channel & 0xFF);
    e.pictureFlag = c.pictureFlag;
    e.localFlag = 0;
    ++*count;
  }
  Quarn_FindClose(find);
}

void SDKLibquarnConnect::RunPictureQuery(RecordFileInfo *entries, int32_t *count) {
  const RecordQueryCond &c = m_queryCond;
  QuarnPictureCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.enabled = 1;
  cond.recordType = static_cast<uint8_t>(c.recordKind);
  cond.channel = static_cast<uint8_t>(c.channel);
  auto setStart = [&cond](int64_t t) {
    const QuarnTime q = ToQuarn(t);
    cond.startYear = q.year, cond.startMonth = q.month, cond.startDay = q.day;
    cond.startHour = q.hour, cond.startMinute = q.minute, cond.startSecond = q.second;
  };
  setStart(c.startTime);
  const QuarnTime e = ToQuarn(c.endTime);
  cond.endYear = e.year, cond.endMonth = e.month, cond.endDay = e.day;
  cond.endHour = e.hour, cond.endMinute = e.minute, cond.endSecond = e.second;
  std::vector<QuarnPictureRecord> page(QUARN_PICTURE_PAGE);
  for (;;) {
    std::memset(page.data(), 0, page.size() * sizeof(QuarnPictureRecord));
    int32_t returned = 0;
    const int32_t r = Quarn_GetConfig(c.loginHandle, QUARN_PICTURE_FIND, -1, page.data(),
                                      page.size() * sizeof(QuarnPictureRecord), &returned,
                                      kPictureReadWaitMs, &cond, sizeof cond);
    if (r <= 0) break;
    const int n = std::min<int>(returned / sizeof(QuarnPictureRecord), QUARN_PICTURE_PAGE);
    for (int i = 0; i < n && *count < c.maxEntries; ++i) {
      RecordFileInfo &entry = entries[*count];
      if (!ParsePictureName(page[i].name, sizeof page[i].name, &entry) ||
          !adaptercommon::RecordInWindow(entry.startTime, entry.endTime, c.startTime, c.endTime)) {
        std::memset(&entry, 0, sizeof entry);
        continue;
      }
      entry.deviceId = c.deviceId;
      entry.localFlag = 0;
      entry.channel = static_cast<uint8_t>(c.channel & 0xFF);
      // The library fetches a picture by its channel, carried as the file's number.
      entry.vendorFileIndex = c.channel;
      entry.pictureFlag = c.pictureFlag;
      ++*count;
    }
    if (*count >= c.maxEntries || n <= 15) break;
    const QuarnTime &last = page[15].time;
    setStart(adaptercommon::ShortDateTimeToTime(
                 {last.year, last.month, last.day, last.hour, last.minute, last.second}) +
             1);
  }
}

int32_t SDKLibquarnConnect::PlaybackByRecordFile(int32_t login, const RecordFileInfo *file,
                                                 DownloadPosCallback posCallback,
                                                 StreamDataCallback dataCallback, void *user) {
  if (!file) return 0;
  const QuarnFileRecord record = FileRecordFromEntry(*file);
  PendingStart pending(this, login);
  const int32_t handle = Quarn_PlayByFile(login, &record, 0, &SDKLibquarnConnect::EndTrampoline,
                                          this, &SDKLibquarnConnect::DataTrampoline, this);
  QMutexLocker lock(&m_streamMutex);
  return EnterStream(handle, dataCallback, posCallback, user, adaptercommon::PlaybackKind::ByFile);
}

int32_t SDKLibquarnConnect::PlaybackByTime(int32_t login, int32_t channel, int32_t start,
                                           int32_t end, DownloadPosCallback posCallback,
                                           StreamDataCallback dataCallback, void *user) {
  const QuarnTime from = ToQuarn(start), to = ToQuarn(end);
  PendingStart pending(this, login);
  const int32_t handle =
      Quarn_PlayByTime(login, channel, &from, &to, 0, &SDKLibquarnConnect::EndTrampoline, this,
                       &SDKLibquarnConnect::DataTrampoline, this, 0);
  QMutexLocker lock(&m_streamMutex);
  return EnterStream(handle, dataCallback, posCallback, user, adaptercommon::PlaybackKind::ByTime);
}

// libquarn reports a picture download to the engine's callback itself.
static_assert(QUARN_POS_WRITE_FAILED == kDownloadWriteFailedMarker, "a picture not written");

int32_t SDKLibquarnConnect::DownLoadByRecordFile(int32_t login, const RecordFileInfo *file,
                                                 const char *target,
                                                 DownloadPosCallback posCallback, void *user) {
  if (!file || !target) return 0;
  const QuarnFileRecord record = FileRecordFromEntry(*file);
  if (file->pictureFlag)
    return Quarn_DownloadByFile(login, &record, target,
                                reinterpret_cast<QuarnPosCallback>(posCallback), user);
  auto s = std::make_unique<StreamRecord>();
  s->posCallback = posCallback;
  s->user = user;
  s->total = static_cast<uint32_t>(file->fileSize) * 1024u;
  // The recorder is ready before the first block arrives; the AVI recorder
  // needs its frame parser to cut the received stream into frames.
  s->recorder.reset(CreateRecorder(target));
  const int opened = s->recorder->Open(target, true);
  if (opened != 0) {
    qCDebug(lcModelbridge, "Modelbridge download: recorder open failed %d", opened);
    return 0;
  }
  s->recording = true;
  CDownloadWatchdog *watchdog;
  int32_t handle;
  {
    PendingStart pending(this, login);
    handle = Quarn_PlayByFile(login, &record, 0, &SDKLibquarnConnect::EndTrampoline, this,
                              &SDKLibquarnConnect::DataTrampoline, this);
    if (handle == 0) {
      // Nothing came: the engine removes the empty file.
      if (s->recorder->Close() != 0)
        qCDebug(lcModelbridge, "Modelbridge download: the unused recorder did not close");
      return 0;
    }
    qCDebug(lcModelbridge, "Create handle OK-----------%d--%d", record.index, handle);
    s->watchdog = std::make_unique<CDownloadWatchdog>(
        g_clock, [this, handle](int64_t now) { OnWatchdogPass(handle, now); });
    watchdog = s->watchdog.get();
    QMutexLocker lock(&m_streamMutex);
    m_streams[handle] = std::move(s);
  }
  for (int i = 0; i < kDownloadSpeedSteps; ++i) Quarn_PlayFast(handle);
  watchdog->start();
  return handle;
}

void SDKLibquarnConnect::DataTrampoline(int32_t handle, int32_t dataType, const char *buffer,
                                        int32_t size, void *user) {
  if (user) static_cast<SDKLibquarnConnect *>(user)->OnData(handle, dataType, buffer, size);
}

void SDKLibquarnConnect::EndTrampoline(int32_t handle, int32_t, int32_t, void *user) {
  if (user) static_cast<SDKLibquarnConnect *>(user)->OnDownloadEnd(handle);
}

void SDKLibquarnConnect::OnData(int32_t handle, int32_t dataType, const char *buffer,
                                int32_t size) {
  QMutexLocker lock(&m_streamMutex);
  // A playback's first blocks may come before its start has entered it: they
  // wait for the starts in flight.
  while (!DeliverData(handle, dataType, buffer, size) && m_startsInFlight > 0)
    m_streamEntered.wait(&m_streamMutex);
}

bool SDKLibquarnConnect::DeliverData(int32_t handle, int32_t dataType, const char *buffer,
                                     int32_t size) {
  auto it = m_streams.find(handle);
  if (it == m_streams.end()) return false;
  StreamRecord &s = *it->second;
  if (!s.posCallback && s.dataCallback) {  // live
    s.dataCallback(handle, dataType, buffer, size, s.user);
    return true;
  }
  if (s.writeFailed) return true;
  if (s.recording && s.recorder && buffer && size > 0) {
    int consumed = 0;
    if (s.recorder->InputData(reinterpret_cast<const uint8_t *>(buffer), size, &consumed) ==
        kRecorderWriteFailed) {
      FailRecording(handle, s);
      return true;
    }
  }
  if (size > 0) {
    s.received = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t(s.received) + uint64_t(size), uint64_t(s.total)));
    s.stalled = false;
  }
  if (s.dataCallback) s.dataCallback(handle, dataType, buffer, size, s.user);
  if (s.posCallback)
    s.posCallback(handle, static_cast<int32_t>(s.total), static_cast<int32_t>(s.received), s.user);
  return true;
}

void SDKLibquarnConnect::OnDownloadEnd(int32_t handle) {
  QMutexLocker lock(&m_streamMutex);
  // A download may end before its start has entered it.
  while (!FinishDownload(handle) && m_startsInFlight > 0) m_streamEntered.wait(&m_streamMutex);
}

bool SDKLibquarnConnect::FinishDownload(int32_t handle) {
  // A finished download closes its file at once and reports itself complete;
  // the engine's stop then only frees the record.
  auto it = m_streams.find(handle);
  if (it == m_streams.end()) return false;
  if (!it->second->recording) return true;
  StreamRecord &s = *it->second;
  s.recording = false;
  // The file's last bytes go out at its close: only a whole file is complete.
  if (s.recorder && s.recorder->Close() != 0) {
    s.writeFailed = true;
    qCInfo(lcModelbridge, "download %d: its file failed at the close after %u of %u bytes", handle,
           s.received, s.total);
    TellWriteFailed(handle, s);
    return true;
  }
  s.received = s.total;
  if (s.posCallback)
    s.posCallback(handle, static_cast<int32_t>(s.total), static_cast<int32_t>(s.received), s.user);
  // The watchdog stops with the record; until then it finds the recording closed.
  return true;
}

void SDKLibquarnConnect::FailRecording(int32_t handle, StreamRecord &s) {
  // What the file took is kept; the engine fails the download at once and
  // keeps it aside.
  s.writeFailed = true;
  s.recording = false;
  const int closed = s.recorder->Close();
  qCInfo(lcModelbridge, "download %d: its file stopped taking bytes after %u of %u (close %d)",
         handle, s.received, s.total, closed);
  TellWriteFailed(handle, s);
}

void SDKLibquarnConnect::TellWriteFailed(int32_t handle, const StreamRecord &s) {
  if (s.posCallback)
    s.posCallback(handle, static_cast<int32_t>(s.total), kDownloadWriteFailedMarker, s.user);
}

void SDKLibquarnConnect::OnWatchdogPass(int32_t handle, int64_t nowMs) {
  QMutexLocker lock(&m_streamMutex);
  auto it = m_streams.find(handle);
  if (it == m_streams.end()) return;
  StreamRecord &s = *it->second;
  if (!s.recording || s.stalled) return;
  // A device that holds its recording back has not finished it: the end
  // marker would pass the bytes so far off as the whole file. The engine
  // judges a quiet download failed for every family; this only tells.
  if (WatchdogPass(nowMs, s.received, &s.mark)) {
    s.stalled = true;
    qCInfo(lcModelbridge, "download %d: nothing received for %lld s at %u of %u bytes", handle,
           static_cast<long long>(kStallLimitMs / 1000), s.received, s.total);
  }
}

bool SDKLibquarnConnect::PlaybackControl(int32_t handle, int32_t direction, int32_t steps) {
  int32_t reached = 0;
  {
    QMutexLocker lock(&m_streamMutex);
    auto it = m_streams.find(handle);
    if (it == m_streams.end()) return false;
    reached = it->second->speedSteps;
  }
  // The library steps from where the playback stands; the engine names
  // where it is to stand.
  const bool ok = adaptercommon::StepToSpeed(&reached, direction, steps, [handle](bool faster) {
    return (faster ? Quarn_PlayFast(handle) : Quarn_PlaySlow(handle)) != 0;
  });
  QMutexLocker lock(&m_streamMutex);
  auto it = m_streams.find(handle);
  if (it != m_streams.end()) it->second->speedSteps = reached;
  return ok;
}

bool SDKLibquarnConnect::PausePlayback(int32_t handle, bool pause) {
  return Quarn_PlayPause(handle, pause ? 1 : 0) != 0;
}

bool SDKLibquarnConnect::SeekPlayBack(int32_t handle, int32_t second, int32_t third) {
  {
    QMutexLocker lock(&m_streamMutex);
    auto it = m_streams.find(handle);
    int32_t position = 0;
    if (it == m_streams.end() ||
        !adaptercommon::SeekPosition(it->second->kind, second, third, &position))
      return false;
  }
  // The library takes the engine's positions as they are.
  return Quarn_PlaySeek(handle, second, third) != 0;
}

void SDKLibquarnConnect::SetStreamTotal(int32_t handle, uint32_t total) {
  QMutexLocker lock(&m_streamMutex);
  auto it = m_streams.find(handle);
  if (it != m_streams.end()) it->second->total = total;
}

bool SDKLibquarnConnect::StopStream(int32_t handle, bool download) {
  const bool ok = (download ? Quarn_StopDownload(handle) : Quarn_StopPlayback(handle)) != 0;
  std::unique_ptr<StreamRecord> record;
  {
    QMutexLocker lock(&m_streamMutex);
    auto it = m_streams.find(handle);
    if (it == m_streams.end()) return ok;
    record = std::move(it->second);
    m_streams.erase(it);
  }
  // The watchdog takes the stream mutex on its passes: it is stopped outside.
  if (record->watchdog) record->watchdog->stopAndWait();
  // The engine has decided the download's outcome when it stops it; a file
  // that fails at this close is only traced.
  if (record->recording && record->recorder && record->recorder->Close() != 0)
    qCInfo(lcModelbridge, "download %d: its file failed at the close on stop", handle);
  record->recording = false;
  return ok;
}

bool SDKLibquarnConnect::StopPlayback(int32_t handle) { return StopStream(handle, false); }

bool SDKLibquarnConnect::StopDownLoad(int32_t handle) { return StopStream(handle, true); }

}  // namespace modelbridge
