#include "cplaybackchannel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdio>
#include <cstring>

#include "cclock.h"
#include "cdecodechannel.h"
#include "cdecodechannelpool.h"
#include "cdeviceref.h"
#include "cmythread.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "ctokenregistry.h"
#include "iplaybacklistener.h"
#include "playbackprogress.h"
#include "safefilename.h"
#include "seriesplayinfo.h"
#include "timeplayinfo.h"
#include "zsync.h"
#include "zwritefault.h"

Q_LOGGING_CATEGORY(lcPlaybackChannel, "zorv.engine.playback.channel", QtInfoMsg)

namespace {
constexpr int kFrameTimeKind = 1;
constexpr int kDisplayModeParam = 10;
constexpr int kDisplayTextParam = 11;
constexpr int kDisplayTextBytes = 256;
constexpr int kDisplayTextBlockBytes = 1032;
constexpr int kDefaultFac = 2;

int ClampThousandths(int position) { return position < 0 ? 0 : position > 1000 ? 1000 : position; }

// Bytes into a record file at `position` thousandths of its size.
int32_t FileOffset(const RecordFileInfo &entry, int position) {
  return int32_t(float(entry.fileSize) * (float(ClampThousandths(position)) / 1000.0f));
}

// The desktop's viewer is started from the GUI thread, never from the
// module's; the path is made absolute against the folder the adapter wrote in.
void OpenOnGuiThread(const std::function<void(const QString &)> &open, const QByteArray &target) {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app || !open || target.isEmpty()) return;
  const QString path = QFileInfo(QString::fromLocal8Bit(target)).absoluteFilePath();
  QMetaObject::invokeMethod(
      app, [open, path] { open(path); }, Qt::QueuedConnection);
}
}  // namespace

CPlaybackChannel::CPlaybackChannel(IPlaybackListener *listener, const MediaServices &services)
    : m_listener(listener), m_services(services.Resolved()) {
  Reset();
  StartWorker();
}

CPlaybackChannel::~CPlaybackChannel() {
  StopWorker();
  // Only the client's close deletes a channel that still runs.
  Stop(kStopClose);
  delete m_worker;
}

bool CPlaybackChannel::SetTargetPath(const QByteArray &path, bool /*picture*/) {
  if (path.size() >= kTargetPathBytes) return false;
  QMutexLocker lock(&m_targetLock);
  m_targetPath = path;
  return true;
}

// Quiets and stalls are durations: a step of the wall clock ends nothing.
unsigned CPlaybackChannel::NowSeconds() const { return unsigned(m_services.clock->steadySeconds()); }

CNetSdkInterface *CPlaybackChannel::Adapter() const {
  return m_services.sdkManager->GetNetSdk(m_fac.load());
}

CDecodeChannel *CPlaybackChannel::Decoder() const {
  const int window = m_window.load();
  if (window < 0) return nullptr;
  return m_services.pool->GetChannel(CDecodeChannelPool::kPlaybackFirst + window);
}

CDecodeChannel *CPlaybackChannel::OpenDecoder() const {
  CDecodeChannel *decoder = Decoder();
  return decoder && decoder->IsStreamOpen() ? decoder : nullptr;
}

CDecodeChannel *CPlaybackChannel::PrepareDecoder(int window, QWidget *widget, void *nativeHandle) {
  if (window < 0 || window >= CDecodeChannelPool::kMaxChannels - CDecodeChannelPool::kPlaybackFirst)
    return nullptr;
  CDecodeChannel *decoder =
      m_services.pool->GetChannel(CDecodeChannelPool::kPlaybackFirst + window);
  if (!decoder) return nullptr;
  decoder->AddDisplay(widget, nativeHandle);
  if (!decoder->OpenStream(0, m_fac.load(), false) || !decoder->StartPlay(nativeHandle)) {
    ReleaseDecoder(decoder);
    return nullptr;
  }
  // Stream callbacks find the decoder through the window from here on.
  m_window.store(window);
  return decoder;
}

void CPlaybackChannel::ReleaseDecoder(CDecodeChannel *decoder) {
  m_window.store(-1);
  if (!decoder) return;
  decoder->StopPlay(0, 0);
  decoder->CloseStream(0);
  decoder->RemoveAllDisplays();
}

void CPlaybackChannel::RecordSession(int kind, int sessionId, int device, int channel, int fac) {
  m_kind.store(kind);
  m_download.store(kind == kDownloadFile || kind == kDownloadTime);
  m_sessionId.store(sessionId);
  m_device = device;
  m_channel = channel;
  m_fac.store(fac);
}

int CPlaybackChannel::Started(int handle, CDecodeChannel *decoder, int32_t spanStart,
                              int32_t spanEnd) {
  if (handle == 0) {
    ReleaseDecoder(decoder);
    Reset();
    return 0;
  }
  m_spanStart.store(unsigned(spanStart));
  m_spanEnd.store(unsigned(spanEnd));
  m_quietFrom.store(NowSeconds());
  // What a seek's kept port still shows is not a picture of this session.
  m_picturesSeen = Pictures();
  m_playHandle.store(handle);
  StartWorker();
  return handle;
}

int CPlaybackChannel::PlayByFile(bool download, Series_Play_Info_t *session, bool byTime,
                                 int position) {
  if (!session || session->nCurIndex < 0 || size_t(session->nCurIndex) >= session->fileList.size())
    return 0;
  CDeviceRef device(m_services.dataManager, session->nDevId);
  if (!device.get()) return 0;
  CNetSdkInterface *adapter = m_services.sdkManager->GetNetSdk(device->DevFac);
  if (!adapter) return 0;
  RecordSession(download ? kDownloadFile : kPlayFile, session->nReqId, session->nDevId,
                session->nChannel, device->DevFac);
  m_byTime = byTime;
  m_loginHandle = device->LoginHandle;
  RecordFileInfo entry = session->fileList[size_t(session->nCurIndex)];

  if (download)
    return Started(
        adapter->DownLoadByRecordFile(m_loginHandle, m_channel, &entry, m_targetPath.constData(),
                                      &DownloadPosCallback, this),
        nullptr, 0, 0);

  CTokenRegistry *tokens = CTokenRegistry::instance();
  QWidget *widget = tokens->ResolveAs<QWidget>(session->widgetToken, TOKEN_WIDGET);
  void *native = tokens->Resolve(session->hWndToken, TOKEN_WINDOW_HANDLE);
  CDecodeChannel *decoder = PrepareDecoder(session->nWndIndex, widget, native);
  if (!decoder) return Started(0, nullptr, 0, 0);
  int handle = 0;
  if (!byTime) {
    handle = adapter->PlaybackByRecordFile(m_loginHandle, m_channel, &entry, &DownloadPosCallback,
                                           &StreamDataCallback, this);
    if (handle != 0 && !adapter->SeekPlayBack(handle, -1, FileOffset(entry, position), 0, 0)) {
      adapter->StopPlayback(handle, 0, 0);
      handle = 0;
    }
  } else {
    int32_t from = entry.startTime;
    if (entry.endTime > entry.startTime)
      from += int32_t(double(entry.endTime - entry.startTime) * ClampThousandths(position) / 1000);
    handle = adapter->PlaybackByTime(m_loginHandle, m_channel, from, entry.endTime,
                                     &DownloadPosCallback, &StreamDataCallback, this, 0, 0);
  }
  return Started(handle, decoder, entry.startTime, entry.endTime);
}

int CPlaybackChannel::PlayByTime(bool download, Time_Play_Info_t *session) {
  if (!session) return 0;
  CDeviceRef device(m_services.dataManager, session->nDevId);
  if (!device.get()) return 0;
  CNetSdkInterface *adapter = m_services.sdkManager->GetNetSdk(device->DevFac);
  if (!adapter) return 0;
  RecordSession(download ? kDownloadTime : kPlayTime, session->nReqId, session->nDevId,
                session->nChannel, device->DevFac);
  m_loginHandle = device->LoginHandle;

  if (download)
    return Started(
        adapter->DownLoadByTime(m_loginHandle, m_channel, session->nStartTime, session->nEndTime, 0,
                                m_targetPath.constData(), false, &DownloadPosCallback, this, 0),
        nullptr, 0, 0);

  CTokenRegistry *tokens = CTokenRegistry::instance();
  QWidget *widget = tokens->ResolveAs<QWidget>(session->widgetToken, TOKEN_WIDGET);
  void *native = tokens->Resolve(session->hWndToken, TOKEN_WINDOW_HANDLE);
  CDecodeChannel *decoder = PrepareDecoder(session->nWndIndex, widget, native);
  if (!decoder) return Started(0, nullptr, 0, 0);
  const int handle =
      adapter->PlaybackByTime(m_loginHandle, m_channel, session->nPlayTime, session->nEndTime,
                              &DownloadPosCallback, &StreamDataCallback, this, 0, 0);
  return Started(handle, decoder, session->nStartTime, session->nEndTime);
}

bool CPlaybackChannel::Restarted(int handle, CDecodeChannel *kept) {
  // A start that failed before it took the kept stream over leaves it open
  // for no one.
  if (handle == 0) ReleaseDecoder(kept);
  return handle != 0;
}

bool CPlaybackChannel::SeekByFile(int position, Series_Play_Info_t *session, bool restart) {
  if (m_playHandle.load() == 0 || !session) return false;
  if (restart) {
    const bool byTime = m_byTime;
    CDecodeChannel *kept = Decoder();
    Stop(kStopForSeek);
    return Restarted(PlayByFile(false, session, byTime, position), kept);
  }
  if (session->nCurIndex < 0 || size_t(session->nCurIndex) >= session->fileList.size())
    return false;
  CDeviceRef device(m_services.dataManager, session->nDevId);
  CNetSdkInterface *adapter = device.get() ? Adapter() : nullptr;
  if (!adapter) return false;
  const RecordFileInfo &entry = session->fileList[size_t(session->nCurIndex)];
  return adapter->SeekPlayBack(m_playHandle.load(), -1, FileOffset(entry, position), 0, 0);
}

bool CPlaybackChannel::SeekByTime(Time_Play_Info_t *session, bool restart) {
  if (m_playHandle.load() == 0 || !session) return false;
  if (restart) {
    CDecodeChannel *kept = Decoder();
    Stop(kStopForSeek);
    return Restarted(PlayByTime(false, session), kept);
  }
  CDeviceRef device(m_services.dataManager, session->nDevId);
  CNetSdkInterface *adapter = device.get() ? Adapter() : nullptr;
  return adapter && adapter->SeekPlayBack(m_playHandle.load(), session->nPlayTime, -1, 0, 0);
}

bool CPlaybackChannel::Pause() {
  CNetSdkInterface *adapter = Adapter();
  if (m_playHandle.load() == 0 || !adapter) return false;
  const bool wanted = !m_paused.load();
  qCDebug(lcPlaybackChannel, "=======PausePlayback,wndNo %d,%d", m_window.load(), int(m_paused));
  if (!adapter->PausePlayback(m_playHandle.load(), 0, 0, wanted)) {
    qCDebug(lcPlaybackChannel, "=======PausePlayback errorpInterFace->PausePlayback  %d",
            int(wanted));
    return false;
  }
  // A device sends nothing while paused: the quiet that ends a playback is
  // counted from the resume, not from the last picture before the pause.
  if (!wanted) {
    if (m_lastSignOfLife.load() != 0) m_lastSignOfLife.store(NowSeconds());
    m_quietFrom.store(NowSeconds());
  }
  m_paused.store(wanted);
  qCDebug(lcPlaybackChannel, "=======pChannel->Pause  %d", int(wanted));
  if (m_download.load()) return true;
  CDecodeChannel *decoder = Decoder();
  const bool ok = decoder && decoder->PlayPause(0, wanted);
  if (!ok) qCDebug(lcPlaybackChannel, "Pause error  %d", int(wanted));
  return ok;
}

bool CPlaybackChannel::Control(int direction, int level) {
  CNetSdkInterface *adapter = Adapter();
  return m_playHandle.load() != 0 && adapter &&
         adapter->PlaybackControl(m_playHandle.load(), direction, level, 0, 0);
}

bool CPlaybackChannel::Stop(StopCause cause) {
  qCDebug(lcPlaybackChannel, "---in----stop playback--");
  CNetSdkInterface *adapter = Adapter();
  const int handle = m_playHandle.load();
  if (handle != 0 && adapter) {
    qCDebug(lcPlaybackChannel, "stop playback--");
    // The worker must not report on a session that is going away.
    StopWorker();
    if (!m_download.load()) {
      adapter->StopPlayback(handle, 0, 0);
      CDecodeChannel *decoder = Decoder();
      if (cause != kStopForSeek) {
        ReleaseDecoder(decoder);
      } else if (decoder) {
        // The start that follows feeds the same open port: what the old
        // session left in it is not shown after the seek, and the new
        // session starts playing, as a freshly opened port would.
        decoder->ResetSourceBuffer(0);
        decoder->PlayPause(0, false);
      }
    } else {
      // Decided before the adapter stops: an end it reports on its way out
      // finds the download over. A close tells no one (no one is left).
      if (cause == kStopCancel)
        Decide(kOutcomeCancelled);
      else
        EndUnfinished("the client closes", false);
      adapter->StopDownLoad(handle, 0, 0);
      SettleTarget();
    }
  }
  Reset();
  return true;
}

bool CPlaybackChannel::SetDisplayMode(int mode, const char *text, QWidget *widget,
                                      void *nativeHandle) {
  CDecodeChannel *decoder = OpenDecoder();
  if (!decoder) return false;
  int32_t modeBlock[2] = {mode == 2 ? 1 : mode == 3 ? 2 : 0, 0};
  if (!widget && nativeHandle)
    decoder->RemoveDisplay(nullptr, nativeHandle);
  else if (widget && nativeHandle)
    decoder->AddDisplay(widget, nativeHandle);
  decoder->SetParam(0, kDisplayModeParam, modeBlock);
  if (text) {
    char block[kDisplayTextBlockBytes] = {};
    std::strncpy(block + 8, text, kDisplayTextBytes - 1);
    decoder->SetParam(0, kDisplayTextParam, block);
  }
  return true;
}

// ---- Adapter callbacks -------------------------------------------------------

void CPlaybackChannel::DownloadPosCallback(int32_t, int32_t total, int32_t done, void *user) {
  if (user) static_cast<CPlaybackChannel *>(user)->OnDownloadPos(total, done);
}

void CPlaybackChannel::StreamDataCallback(int32_t, int32_t type, const char *buffer, int32_t size,
                                          void *user) {
  if (user) static_cast<CPlaybackChannel *>(user)->OnStreamData(type, buffer, size);
}

void CPlaybackChannel::OnDownloadPos(int32_t total, int32_t done) {
  // Nothing follows the end, nor a failure: a late count would read as a
  // download going on, a late end as a second outcome.
  if (!m_listener || m_outcome.load() != kOutcomeOpen) return;
  if (done == kDownloadWriteFailedMarker) {
    if (m_download.load()) FailAsWriteError();
    return;
  }
  const int progress = DownloadProgress(total, done);
  const int32_t doneBefore = m_done.load();
  m_total.store(total);
  if (done == kDownloadEndMarker) {
    m_done.store(total);
    m_lastSignOfLife.store(0);
  } else {
    // A download lives while its count moves: an adapter that reports on a
    // timer repeats the count of a download that its device holds back, 0
    // before its first byte. A playback's count is of bytes: it lives by
    // its pictures.
    if (m_download.load() && done != m_done.load()) m_lastSignOfLife.store(NowSeconds());
    m_done.store(done);
  }
  qCDebug(lcPlaybackChannel, "-----download-pose callback---- %d downsize %d totalsize %d",
          progress, done, total);
  if (progress == kProgressComplete) {
    // The end of a time playback is a time, like its other positions.
    ReportEnd(m_kind.load() == kPlayTime ? int(m_spanEnd.load()) : kProgressComplete);
    return;
  }
  if (!m_download.load()) return;
  QMutexLocker lock(&m_countLock);
  if (DownloadCountTold(doneBefore, done, m_progress.exchange(progress), progress)) {
    m_countTold = true;
    Report(PLAYBACK_EVENT_POSITION, progress);
  }
}

void CPlaybackChannel::TellFirstBytes() {
  // A count in whole per cents stays 0 over a file's first bytes, and the
  // user interface reads a download with nothing told as waiting: the file
  // itself tells that it runs. Under the count's lock, so that this never
  // overtakes a newer count.
  QMutexLocker lock(&m_countLock);
  const int progress = m_progress.load();
  if (m_countTold || m_outcome.load() != kOutcomeOpen || progress >= kProgressComplete) return;
  m_countTold = true;
  qCDebug(lcPlaybackChannel, "download %d has its first bytes at %d", m_sessionId.load(), progress);
  Report(PLAYBACK_EVENT_POSITION, progress);
}

int CPlaybackChannel::OnStreamData(int type, const char *buffer, int size) {
  if (m_download.load()) return 0;
  CDecodeChannel *decoder = OpenDecoder();
  return decoder && decoder->InputData(0, buffer, size, type) ? 1 : 0;
}

void CPlaybackChannel::OnDeviceLost() {
  if (m_playHandle.load() == 0) return;
  if (m_download.load()) {
    EndUnfinished("its device is lost", true);
    return;
  }
  // Nothing more comes: waiting for the quiet would show the playback
  // running on, and its clip open, for no reason.
  if (!Decide(kOutcomeFailed)) return;
  qCInfo(lcPlaybackChannel, "playback %d ended: its device is lost", m_sessionId.load());
  Report(PLAYBACK_EVENT_STALLED, 0);
}

void CPlaybackChannel::EndUnfinished(const char *why, bool tell) {
  // All the bytes counted: the adapter's end is on its way, and the file
  // is whole whichever comes first.
  if (DownloadProgress(m_total.load(), m_done.load()) == kProgressComplete) {
    if (tell)
      ReportEnd(kProgressComplete);
    else
      Decide(kOutcomeWhole);
    return;
  }
  if (!Decide(kOutcomeFailed)) return;
  qCInfo(lcPlaybackChannel, "download %d failed: %s", m_sessionId.load(), why);
  if (tell) Report(PLAYBACK_EVENT_STALLED, 0);
}

bool CPlaybackChannel::FailIfTargetUnwritable(bool atEnd) {
  QByteArray path;
  {
    QMutexLocker lock(&m_targetLock);
    path = m_targetPath;
  }
  if (path.isEmpty()) return false;
  const QString target = QFile::decodeName(path);
  // While it runs the folder tells (the adapter's writes fail unseen); at
  // its end the file itself must hold what came.
  zplatform::WriteFault fault = m_services.writeFault(QFileInfo(target).absolutePath());
  if (fault == zplatform::WriteFault::None && atEnd) {
    const QFileInfo file(target);
    if (!file.isFile() || file.size() == 0) fault = zplatform::WriteFault::Failed;
  }
  if (fault == zplatform::WriteFault::None) return false;
  FailForWriteFault(fault, "its file cannot be written");
  return true;
}

void CPlaybackChannel::FailAsWriteError() {
  QByteArray path;
  {
    QMutexLocker lock(&m_targetLock);
    path = m_targetPath;
  }
  // The adapter knows only that a write failed; a folder that is full or
  // read-only by now names the cause better than "write error".
  zplatform::WriteFault fault = zplatform::WriteFault::None;
  if (!path.isEmpty())
    fault = m_services.writeFault(QFileInfo(QFile::decodeName(path)).absolutePath());
  if (fault == zplatform::WriteFault::None) fault = zplatform::WriteFault::Failed;
  FailForWriteFault(fault, "the adapter could not write its file");
}

bool CPlaybackChannel::FailForWriteFault(zplatform::WriteFault fault, const char *why) {
  if (!Decide(kOutcomeFailed)) return false;
  qCInfo(lcPlaybackChannel, "download %d failed: %s (%d)", m_sessionId.load(), why, int(fault));
  Report(PLAYBACK_EVENT_STALLED, int(fault));
  return true;
}

void CPlaybackChannel::SettleTarget() {
  const int outcome = m_outcome.load();
  // Only a whole picture is shown: a stopped or failed fetch would show
  // what an earlier one left in the file.
  if (outcome == kOutcomeWhole) {
    if (m_openAfterStop) OpenOnGuiThread(m_services.openFile, m_targetPath);
    return;
  }
  if (m_targetPath.isEmpty()) return;
  const QString target = QFile::decodeName(m_targetPath);
  if (!QFileInfo::exists(target)) return;
  const QFileInfo info(target);
  // The operator stopped it: a resumed task fetches it from the start. A
  // failure before any byte came has nothing to keep.
  if (outcome != kOutcomeFailed || info.size() == 0) {
    if (!QFile::remove(target)) qCWarning(lcPlaybackChannel) << "cannot remove" << target;
    if (outcome == kOutcomeFailed)
      qCInfo(lcPlaybackChannel, "download %d failed before any byte came", m_sessionId.load());
    return;
  }
  // A failed transfer keeps what came, under a name that says so.
  const QString partial = KeepAsPartial(target);
  if (partial.isEmpty()) {
    qCWarning(lcPlaybackChannel) << "cannot keep" << target << "as partial";
    return;
  }
  qCInfo(lcPlaybackChannel).noquote()
      << "download" << m_sessionId.load() << "kept as" << QFileInfo(partial).fileName();
}

bool CPlaybackChannel::TargetGrewThisSecond(unsigned now) {
  if (m_targetLookedAt.exchange(now) == now) return false;
  QByteArray path;
  {
    QMutexLocker lock(&m_targetLock);
    path = m_targetPath;
  }
  if (path.isEmpty()) return false;
  const qint64 size = QFileInfo(QFile::decodeName(path)).size();
  return m_targetBytes.exchange(size) < size;
}

// ---- Positions -----------------------------------------------------------------

void CPlaybackChannel::Report(int type, int value) {
  if (m_listener) m_listener->OnPlaybackEvent(type, this, value);
}

bool CPlaybackChannel::Decide(int outcome) {
  int open = kOutcomeOpen;
  return m_outcome.compare_exchange_strong(open, outcome);
}

void CPlaybackChannel::ReportEnd(int value) {
  if (m_download.load() && FailIfTargetUnwritable(true)) return;
  if (Decide(kOutcomeWhole)) {
    m_progress.store(kProgressComplete);
    Report(PLAYBACK_EVENT_POSITION, value);
  }
}

bool CPlaybackChannel::GetFrameTime(unsigned *out) const {
  CDecodeChannel *decoder = OpenDecoder();
  int32_t fields[6] = {};
  int size = 0;
  if (!decoder || !decoder->QueryInfo(0, kFrameTimeKind, reinterpret_cast<char *>(fields),
                                      sizeof fields, &size))
    return false;
  if (fields[0] <= 1970 || fields[1] == 0 || fields[2] == 0) return false;
  const QDateTime local(QDate(fields[0], fields[1], fields[2]),
                        QTime(fields[3], fields[4], fields[5]), Qt::LocalTime);
  if (!local.isValid()) return false;
  *out = unsigned(local.toSecsSinceEpoch());
  return true;
}

CPlaybackChannel::PictureMark CPlaybackChannel::Pictures() const {
  PictureMark mark;
  CDecodeChannel *decoder = OpenDecoder();
  if (!decoder) return mark;
  mark.pictures = decoder->PicturesReceived();
  if (!GetFrameTime(&mark.frame)) mark.frame = 0;
  return mark;
}

void CPlaybackChannel::NoteNewPictures(unsigned now) {
  const PictureMark mark = Pictures();
  // A frame time that moved: forward as it plays, back after a seek.
  const bool moved = mark.frame != 0 && mark.frame != m_picturesSeen.frame;
  if (moved || mark.pictures > m_picturesSeen.pictures) m_lastSignOfLife.store(now);
  if (mark.frame != 0) m_picturesSeen.frame = mark.frame;
  m_picturesSeen.pictures = mark.pictures;
}

bool CPlaybackChannel::GetPosition(int *out, unsigned now) {
  const int kind = m_kind.load();
  if (kind != kPlayFile && kind != kPlayTime) return false;
  const unsigned start = m_spanStart.load(), end = m_spanEnd.load();
  // The end of a time playback is a time, like its other positions.
  const int endValue = kind == kPlayFile ? kProgressComplete : int(end);
  const unsigned last = m_lastSignOfLife.load();
  // No picture of this session came yet: the picture shown, if any, is one
  // of the session a seek ended. Not an end: FailIfNothingCame sees to it.
  if (last == 0) return false;
  int value = endValue;
  unsigned frame = 0;
  if (start != 0 && end > start && GetFrameTime(&frame)) {
    value = FilePosition(frame, start, end, now, last);
    if (kind == kPlayTime) value = value == kProgressComplete ? endValue : int(frame);
  } else if (!QuietEnded(now, last)) {
    // Pictures that show no time: only the quiet can end the playback.
    return false;
  }
  if (value == endValue) {
    if (!Decide(kOutcomeWhole)) return false;
    m_progress.store(kProgressComplete);
    if (QuietEnded(now, last))
      qCInfo(lcPlaybackChannel, "playback %d ended: nothing more came for %u s",
             m_sessionId.load(), QuietSeconds(now, last));
  }
  *out = value;
  return true;
}

bool CPlaybackChannel::FailIfNothingCame(unsigned now) {
  if (m_lastSignOfLife.load() != 0 || !QuietSinceStart(now, m_quietFrom.load())) return false;
  // No picture since the start, the seek or the resume, whatever bytes
  // came: not the end of what was played (a file series would go on to its
  // next file), but a playback that failed.
  if (!Decide(kOutcomeFailed)) return true;
  qCInfo(lcPlaybackChannel, "playback %d failed: nothing came for %u s", m_sessionId.load(),
         QuietSeconds(now, m_quietFrom.load()));
  Report(PLAYBACK_EVENT_STALLED, 0);
  return true;
}

void CPlaybackChannel::CheckOnce() {
  if (m_playHandle.load() == 0 || !m_listener) return;
  const unsigned now = NowSeconds();
  if (m_download.load()) {
    if (m_outcome.load() != kOutcomeOpen) return;
    // Bytes in the file are a sign of life, the first ones included, even
    // before the adapter counted any.
    if (TargetGrewThisSecond(now)) {
      m_lastSignOfLife.store(now);
      TellFirstBytes();
    }
    if (FailIfTargetUnwritable(false)) return;
    // A stall is a failure however far the bytes got, none included: only
    // the end marker or all the bytes make a download complete. It is said
    // once.
    if (DownloadStalled(now, m_lastSignOfLife.load(), m_quietFrom.load(), m_total.load()))
      EndUnfinished("it stalled", true);
    return;
  }
  // An ended or failed playback has said its last.
  if (now - m_lastReport.load() < 1 || m_paused.load() || m_outcome.load() != kOutcomeOpen) return;
  NoteNewPictures(now);
  if (FailIfNothingCame(now)) return;
  int position = 0;
  if (GetPosition(&position, now)) {
    m_lastReport.store(now);
    Report(PLAYBACK_EVENT_POSITION, position);
  }
}

// ---- Worker ------------------------------------------------------------------

void CPlaybackChannel::StartWorker() {
  if (m_worker && m_worker->isRunning()) return;
  m_stopWorker.store(false);
  if (!m_worker) {
    m_worker = new CMyThread;
    m_worker->SetCallback(&WorkerBody, this);
  }
  m_worker->start(QThread::InheritPriority);
}

void CPlaybackChannel::StopWorker() {
  if (!m_worker) return;
  {
    ZMutexLocker lock(&m_sleepLock);
    m_stopWorker.store(true);
    m_sleepWake.wakeAll();
  }
  m_worker->wait();
}

int CPlaybackChannel::WorkerBody(void *self) {
  static_cast<CPlaybackChannel *>(self)->WorkerLoop();
  return 0;
}

void CPlaybackChannel::WorkerLoop() {
  while (!m_stopWorker.load()) {
    CheckOnce();
    // A poll, not a period: what is due is decided on the clock above.
    ZMutexLocker lock(&m_sleepLock);
    if (!m_stopWorker.load()) zsyncWait(m_sleepWake, m_sleepLock, QDeadlineTimer(kWorkerPollMs));
  }
}

void CPlaybackChannel::Reset() {
  m_kind.store(0);
  m_sessionId.store(0);
  m_playHandle.store(0);
  m_download.store(false);
  m_device = 0;
  m_channel = 0;
  m_window.store(-1);
  m_paused.store(false);
  m_total.store(0);
  m_done.store(0);
  m_fac.store(kDefaultFac);
  m_loginHandle = 0;
  m_byTime = false;
  m_progress.store(0);
  m_lastReport.store(0);
  m_spanStart.store(0);
  m_spanEnd.store(0);
  m_lastSignOfLife.store(0);
  m_picturesSeen = PictureMark();
  m_quietFrom.store(0);
  m_outcome.store(kOutcomeOpen);
  m_targetBytes.store(0);
  m_targetLookedAt.store(0);
  {
    QMutexLocker lock(&m_countLock);
    m_countTold = false;
  }
  m_openAfterStop = false;
}
