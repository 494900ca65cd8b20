// Record search, playback and download of the Hcbridge adapter.
#include <QThread>
#include <cstring>

#include "fixedtext.h"
#include "hcbridgelog.h"
#include "playspeed.h"
#include "recordspan.h"
#include "sdkhikconnect.h"
#include "seekposition.h"
#include "vendortime.h"
#include "zsync.h"

namespace hcbridge {

namespace {

// Searches a device's recordings on one worker thread, plays them back by file or by time span,
// and downloads them while a second worker reports progress. Playbacks and downloads share
// StartPlayback, StopStream and the m_playbacks table, which is keyed by the vendor handle that
// the pool finds for an engine handle. Stream data reaches the engine through PlayDataTrampoline,
// download progress through RunPoll. m_streamMutex guards the tables and is let go before HCNetSDK
// or a callback is called; where m_pollRunMutex is needed too, it is taken first.
constexpr int kMaxEntries = 60;
constexpr int kPollMs = 20;
constexpr int kBusyWaitMs = 5;
constexpr int32_t kDownloadTotal = 100;

HcTime toHcTime(int64_t t) {
  const adaptercommon::VendorShortDateTime d = adaptercommon::TimeToShortDateTime(t);
  return HcTime{d.year, d.month, d.day, d.hour, d.minute, d.second};
}

int32_t fromHcTime(const HcTime &t) {
  return static_cast<int32_t>(adaptercommon::ShortDateTimeToTime(
      adaptercommon::VendorShortDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second}));
}

}  // namespace

// Copies the condition and starts the worker; 0 only means that the search began, and its outcome
// comes through the callback. Returns -1 for a null condition, while an earlier search is
// unanswered, and when called on the worker itself, from inside its callback: a thread cannot wait
// for its own end.
int32_t SDKHIKConnect::QueryRecordFile(const RecordQueryCond *cond, RecordQueryCallback callback,
                                       void *user) {
  if (!cond) return -1;
  QMutexLocker lock(&m_queryMutex);
  if (m_queryWorker.isRunning()) {
    // A worker that has answered is only returning: waited for, not refused.
    if (!m_queryAnswered.load() || QThread::currentThread() == &m_queryWorker) return -1;
    m_queryWorker.wait();
  }
  // Cleared before the start: left true from the last search, it would make a second caller wait
  // out this one instead of being refused.
  m_queryAnswered.store(false);
  // The worker's copy: everything but the vendor value.
  std::memset(&m_query, 0, sizeof m_query);
  // Copies by layout: a field placed from vendorValue on stays zero in the worker's copy.
  std::memcpy(&m_query, cond, offsetof(RecordQueryCond, vendorValue));
  m_queryCallback = callback;
  m_queryUser = user;
  m_queryWorker.start(QThread::InheritPriority);
  return 0;
}

int SDKHIKConnect::QueryBody(void *self) {
  static_cast<SDKHIKConnect *>(self)->RunQuery();
  return 0;
}

void SDKHIKConnect::RunQuery() {
  if (!m_queryCallback) return;
  // Static, so refilled by each search: the callback's pointer holds good only until the next one.
  // One worker runs at a time, so two searches never share it.
  static RecordFileInfo entries[kMaxEntries];
  std::memset(entries, 0, sizeof entries);
  const RecordQueryCond &q = m_query;
  int32_t vendorLogin = 0;
  if (!m_pool.ToVendor(q.loginHandle, &vendorLogin)) {
    // Set before the callback, here and at the other answers, so that a caller who starts the next
    // search on being told waits for this thread instead of getting -1.
    m_queryAnswered.store(true);
    m_queryCallback(entries, -1, m_queryUser);
    return;
  }
  if (PictureQuery(q)) {
    // Asked of the file search, a picture search would list the recordings.
    m_queryAnswered.store(true);
    m_queryCallback(entries, 0, m_queryUser);
    return;
  }
  bool known = false;
  int32_t vendorChannel = q.channel;
  // A known login without such a channel keeps the number as it is; an unknown login gets it
  // counted from one, so channel 0 is searched as vendor channel 1.
  if (!VendorChannelOf(vendorLogin, q.channel, &vendorChannel, &known))
    vendorChannel = known ? q.channel : q.channel + 1;
  const HcTime start = toHcTime(q.startTime);
  const HcTime end = toHcTime(q.endTime);
  const int32_t find = NET_DVR_FindFile(vendorLogin, vendorChannel,
                                        FileTypeOfRecordKind(q.recordKind), &start, &end);
  if (find < 0) {
    qCDebug(lcHcbridge, "NET_DVR_FindFile error %u", NET_DVR_GetLastError());
    m_queryAnswered.store(true);
    m_queryCallback(entries, -1, m_queryUser);
    NET_DVR_FindClose_V30(find);
    return;
  }
  int count = 0;
  // Only records kept in the list count towards the 60; waiting rounds and records outside the
  // window leave count as it is.
  while (count < kMaxEntries) {
    HcFindData data;
    std::memset(&data, 0, sizeof data);
    const int32_t r = NET_DVR_FindNextFile_V30(find, &data);
    if (r == HCNET_ISFINDING) {
      CMyThread::Sleep(kBusyWaitMs);
      continue;
    }
    if (r != HCNET_FILE_SUCCESS) {
      // Nothing found and no more files end a search; anything else means
      // it failed, which the engine must not take for an empty result.
      if (r != HCNET_FILE_NOFIND && r != HCNET_NOMOREFILE) {
        qCDebug(lcHcbridge, "NET_DVR_FindNextFile_V30 failed %d", r);
        // Also overrides entries already found: after three records and then a failure the engine
        // is told -1, not 3.
        count = -1;
      }
      break;
    }
    const int32_t from = fromHcTime(data.start), to = fromHcTime(data.stop);
    if (!adaptercommon::RecordInWindow(from, to, q.startTime, q.endTime)) continue;
    RecordFileInfo &e = entries[count++];
    e.deviceId = q.deviceId;
    e.pictureFlag = 0;
    e.recordType = RecordTypeOfFileType(data.fileType);
    // The engine's channel number goes back, not the vendor's, cut to its low byte.
    e.channel = static_cast<uint8_t>(q.channel & 0xFF);
    e.startTime = from;
    e.endTime = to;
    adaptercommon::CopyText(e.fileName, adaptercommon::FieldText(data.fileName, 100).c_str());
    e.fileSize = static_cast<int32_t>(data.fileSize);
  }
  m_queryAnswered.store(true);
  m_queryCallback(entries, count, m_queryUser);
  NET_DVR_FindClose_V30(find);
}

// Gives the vendor handle an adapter handle, records it and starts the transfer. Returns 0 when
// the pool has no handle left, after stopping the vendor side, which nobody could reach any more.
int32_t SDKHIKConnect::StartPlayback(int32_t vendor, PlaybackRecord record) {
  const int32_t handle = m_pool.Allocate(vendor);
  if (handle == 0) {
    if (record.progress)
      NET_DVR_StopGetFile(vendor);
    else
      NET_DVR_StopPlayBack(vendor);
    return 0;
  }
  record.handle = handle;
  {
    ZMutexLocker lock(&m_streamMutex);
    // Entered before the start command, because PlayDataTrampoline drops data whose handle is not
    // in the table.
    m_playbacks[vendor] = record;
  }
  if (record.progress) {
    NET_DVR_PlayBackControl(vendor, HCNET_PLAY_START, 0, nullptr);
  } else {
    NET_DVR_SetPlayDataCallBack_V40(vendor, &SDKHIKConnect::PlayDataTrampoline, this);
    NET_DVR_PlayBackControl_V40(vendor, HCNET_PLAY_START, nullptr, 0, nullptr, nullptr);
  }
  return handle;
}

int32_t SDKHIKConnect::PlaybackByRecordFile(int32_t login, const RecordFileInfo *file,
                                            StreamDataCallback callback, void *user) {
  int32_t vendorLogin = 0;
  if (!file || !m_pool.ToVendor(login, &vendorLogin)) return 0;
  const std::string name = adaptercommon::FieldText(file->fileName, 100);
  const int32_t vendor = NET_DVR_PlayBackByName(vendorLogin, name.c_str(), 0);
  if (vendor < 0) return 0;
  PlaybackRecord r;
  r.data = callback;
  r.user = user;
  r.mode = PlaybackRecord::ByFile;
  // SeekPlayBack measures byte positions against this size, so a file of size 0 cannot be sought
  // in.
  r.total = file->fileSize;
  return StartPlayback(vendor, r);
}

int32_t SDKHIKConnect::PlaybackByTime(int32_t login, int32_t channel, int32_t start, int32_t end,
                                      StreamDataCallback callback, void *user) {
  int32_t vendorLogin = 0;
  if (!m_pool.ToVendor(login, &vendorLogin)) return 0;
  bool known = false;
  int32_t vendorChannel = channel;
  if (!VendorChannelOf(vendorLogin, channel, &vendorChannel, &known)) vendorChannel = channel;
  const HcTime from = toHcTime(start);
  const HcTime to = toHcTime(end);
  const int32_t vendor = NET_DVR_PlayBackByTime(vendorLogin, vendorChannel, &from, &to, 0);
  if (vendor < 0) return 0;
  PlaybackRecord r;
  r.data = callback;
  r.user = user;
  r.mode = PlaybackRecord::ByTimeOrDownload;
  // Widened before the subtraction so that it cannot overflow; a range from 1000 to 4600 gives
  // 3600 seconds.
  r.total = static_cast<int64_t>(end) - start;
  r.start = start;
  return StartPlayback(vendor, r);
}

void SDKHIKConnect::PlayDataTrampoline(int32_t handle, uint32_t dataType, const uint8_t *buffer,
                                       uint32_t size, void *user) {
  auto *self = static_cast<SDKHIKConnect *>(user);
  PlaybackRecord r;
  {
    ZMutexLocker lock(&self->m_streamMutex);
    auto it = self->m_playbacks.find(handle);
    if (it == self->m_playbacks.end()) return;
    // Copied so that the callback runs without the lock and may itself call methods that take
    // m_streamMutex.
    r = it->second;
  }
  if (r.data)
    r.data(r.handle, static_cast<int32_t>(dataType), reinterpret_cast<const char *>(buffer),
           static_cast<int32_t>(size), r.user);
}

int32_t SDKHIKConnect::DownLoadByRecordFile(int32_t login, const RecordFileInfo *file,
                                            const char *target, DownloadPosCallback callback,
                                            void *user) {
  int32_t vendorLogin = 0;
  if (!file || !target || !m_pool.ToVendor(login, &vendorLogin)) return 0;
  const std::string name = adaptercommon::FieldText(file->fileName, 100);
  const int32_t vendor = NET_DVR_GetFileByName(vendorLogin, name.c_str(), target);
  if (vendor < 0) return 0;
  PlaybackRecord r;
  r.progress = callback;
  r.user = user;
  r.mode = PlaybackRecord::ByTimeOrDownload;
  r.total = kDownloadTotal;
  const int32_t handle = StartPlayback(vendor, r);
  if (handle == 0) return 0;
  // Every download in progress is followed, not only the first.
  bool start = false;
  {
    ZMutexLocker lock(&m_streamMutex);
    // Insert and flag test share one lock with RunPoll's empty check: the running worker either
    // sees this download or has already cleared m_polling, and then a new run is started.
    m_polled.insert(vendor);
    if (!m_polling) {
      m_polling = true;
      start = true;
    }
  }
  if (start) {
    // The last run may have cleared m_polling without having returned yet, and starting a QThread
    // that still runs does nothing. A download begun inside a progress callback does not get here,
    // as m_polling is still true then.
    m_pollWorker.wait();
    m_pollWorker.start();
  }
  return handle;
}

int SDKHIKConnect::PollBody(void *self) {
  static_cast<SDKHIKConnect *>(self)->RunPoll();
  return 0;
}

// Every 20 ms asks the position of each followed download and reports it; ends once none is left.
void SDKHIKConnect::RunPoll() {
  for (;;) {
    CMyThread::Sleep(kPollMs);
    std::set<int32_t> handles;
    {
      ZMutexLocker lock(&m_streamMutex);
      if (m_polled.empty()) {
        m_polling = false;
        return;
      }
      // A copy, since m_polled changes during the pass, both here and through callbacks that start
      // or stop downloads.
      handles = m_polled;
    }
    // Held while reporting, so that a stopped download's callback and user
    // value are not used after Kvar_StopDownLoad returned.
    QMutexLocker running(&m_pollRunMutex);
    for (int32_t vendor : handles) {
      PlaybackRecord r;
      {
        ZMutexLocker lock(&m_streamMutex);
        // Looked up afresh for each download: a callback earlier in this pass may have stopped
        // this one.
        auto it = m_playbacks.find(vendor);
        if (it == m_playbacks.end()) {
          m_polled.erase(vendor);
          continue;
        }
        r = it->second;
      }
      const int32_t pos = NET_DVR_GetDownloadPos(vendor);
      // A file that could not be written is told at once, and once; a
      // transfer that broke off is left to the engine's stall and loss.
      const bool unwritten =
          pos == HCNET_DOWNLOAD_FAILED && NET_DVR_GetLastError() == uint32_t(HCNET_ERR_WRITE_FILE);
      // Any other position outside 0 to 100 is not reported; the download stays in m_polled and is
      // asked again next round.
      if (!unwritten && (pos < 0 || pos > 100)) continue;
      if (pos == 100 || unwritten) {
        {
          ZMutexLocker lock(&m_streamMutex);
          // Taken out before the callback, so the end is reported once. The playback record and
          // the handle stay until StopDownLoad.
          m_polled.erase(vendor);
        }
        if (unwritten)
          qCInfo(lcHcbridge, "download %d: its file could not be written", r.handle);
        if (r.progress)
          r.progress(r.handle, kDownloadTotal,
                     unwritten ? kDownloadWriteFailedMarker : kDownloadEndMarker, r.user);
      } else if (r.progress) {
        r.progress(r.handle, kDownloadTotal, pos, r.user);
      }
    }
  }
}

bool SDKHIKConnect::PlaybackControl(int32_t handle, int32_t a, int32_t b) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(handle, &vendor)) return false;
  int32_t reached = 0;
  {
    ZMutexLocker lock(&m_streamMutex);
    auto it = m_playbacks.find(vendor);
    if (it == m_playbacks.end()) return false;
    reached = it->second.speedSteps;
  }
  // HCNetSDK steps from where the playback stands; the engine names where it
  // is to stand.
  const bool ok = adaptercommon::StepToSpeed(&reached, a, b, [vendor](bool faster) {
    return NET_DVR_PlayBackControl(vendor, faster ? HCNET_PLAY_FAST : HCNET_PLAY_SLOW, 0,
                                   nullptr) != 0;
  });
  ZMutexLocker lock(&m_streamMutex);
  auto it = m_playbacks.find(vendor);
  // Stored even when a step failed, so the next change counts from the speed reached. Looked up
  // again because the playback may have been stopped while the lock was free.
  if (it != m_playbacks.end()) it->second.speedSteps = reached;
  return ok;
}

bool SDKHIKConnect::PausePlayback(int32_t handle, bool pause) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(handle, &vendor)) return false;
  return NET_DVR_PlayBackControl_V40(vendor, pause ? HCNET_PLAY_PAUSE : HCNET_PLAY_RESUME, nullptr,
                                     0, nullptr, nullptr) != 0;
}

bool SDKHIKConnect::StopStream(int32_t handle, bool download) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(handle, &vendor)) return false;
  // Called with no lock held, as a data callback under way may need m_streamMutex. If HCNetSDK
  // refuses, the record and handle stay, and the stop can be tried again.
  if (!(download ? NET_DVR_StopGetFile(vendor) : NET_DVR_StopPlayBack(vendor))) return false;
  {
    // Waits for a progress round under way, and comes before m_streamMutex as in RunPoll; the
    // reverse order could deadlock. Being recursive, it lets a progress callback stop its own
    // download.
    QMutexLocker running(&m_pollRunMutex);
    ZMutexLocker lock(&m_streamMutex);
    m_playbacks.erase(vendor);
    m_polled.erase(vendor);
  }
  m_pool.Release(handle);
  return true;
}

bool SDKHIKConnect::StopPlayback(int32_t handle) { return StopStream(handle, false); }
bool SDKHIKConnect::StopDownLoad(int32_t handle) { return StopStream(handle, true); }

bool SDKHIKConnect::SeekPlayBack(int32_t handle, int32_t second, int32_t third) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(handle, &vendor)) return false;
  int64_t position = 0, total = 0;
  {
    ZMutexLocker lock(&m_streamMutex);
    auto it = m_playbacks.find(vendor);
    if (it == m_playbacks.end()) return false;
    // By time the engine names a time of the range, by file a byte of it.
    const bool byTime = it->second.mode == PlaybackRecord::ByTimeOrDownload;
    int32_t named = 0;
    if (!adaptercommon::SeekPosition(
            byTime ? adaptercommon::PlaybackKind::ByTime : adaptercommon::PlaybackKind::ByFile,
            second, third, &named))
      return false;
    // By time, the offset from the range's start: 1900 in a range starting at 1000 gives 900. A
    // time before the start turns negative and is refused below.
    position = byTime ? int64_t(named) - it->second.start : named;
    total = it->second.total;
  }
  if (total <= 0 || position < 0) return false;
  // The device takes the position as a percentage of the range.
  const int64_t percent = std::min<int64_t>(100, position * 100 / total);
  return NET_DVR_PlayBackControl(vendor, HCNET_PLAY_SET_POS, static_cast<uint32_t>(percent),
                                 nullptr) != 0;
}

}  // namespace hcbridge
