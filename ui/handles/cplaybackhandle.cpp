/*
 * Turns playback actions on the nine windows into request bodies for the playback module and keeps
 * the window records in step with them. A playback start frees the window, takes a new request id,
 * stores the session under it, writes it to the record's nPlayID and then posts. Later stops and
 * record updates compare that id, so a late one cannot touch a newer playback. Remote windows are
 * driven by posted bodies, local ones directly through their decode channel. Record guards are let
 * go before a body is posted or the player is called.
 */
#include "cplaybackhandle.h"

#include <QDateTime>
#include <memory>
#include <vector>

#include "cappcontext.h"
#include "cclock.h"
#include "cdecodechannelpool.h"
#include "chandlehost.h"
#include "cpanetokens.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "handleutil.h"

namespace {

CPlaybackHandle *g_playbackHandle = nullptr;

constexpr int kConnectModeByFile = 3;  // a device whose records play by file
// kPlaying and kPaused are values of nPlayStatus, kRemote and kLocal of nState, so a 2 means
// something different in each field.
constexpr int kPlaying = 1;
constexpr int kPaused = 2;
constexpr int kRemote = 2;
constexpr int kLocal = 3;

struct SpeedRow {
  int speed, direction, level;
};
// Each step doubles the one before. The level counts the doublings away from 1024 and the
// direction tells the side: 256 is two halvings below, so 0 and 2; 4096 is two doublings above, so
// 1 and 2. kSlowest and kFastest are the two ends of this table.
constexpr SpeedRow kSpeedSteps[] = {{128, 0, 3},  {256, 0, 2},  {512, 0, 1}, {1024, 1, 0},
                                    {2048, 1, 1}, {4096, 1, 2}, {8192, 1, 3}};

bool HasAudio(int device, int channel) {
  DeviceRef dev(device);
  // AudioChannel is a count: with 4, channel 3 has audio and channel 4 has none. A device that
  // cannot be looked up counts as having none.
  return dev && channel < dev->AudioChannel;
}

}  // namespace

CPlaybackHandle *CPlaybackHandle::GetInstance() {
  if (!g_playbackHandle) g_playbackHandle = new CPlaybackHandle;
  return g_playbackHandle;
}

// Clearing the pointer lets a later GetInstance build a new handle; pointers fetched before the
// release are dead.
void CPlaybackHandle::ReleaseInstance() {
  delete g_playbackHandle;
  g_playbackHandle = nullptr;
}

CPlaybackHandle::CPlaybackHandle() = default;
CPlaybackHandle::~CPlaybackHandle() = default;

// Neither the host nor the pool is owned: the destructor leaves them alone, so they must outlive
// their use here.
void CPlaybackHandle::SetHost(CHandleHost *host) { m_host = host; }
void CPlaybackHandle::SetDecodePool(CDecodeChannelPool *pool) { m_pool = pool; }

// On false both outputs are left untouched.
bool CPlaybackHandle::SpeedStep(int speed, int *direction, int *level) {
  for (const SpeedRow &row : kSpeedSteps)
    if (row.speed == speed) {
      *direction = row.direction;
      *level = row.level;
      return true;
    }
  return false;
}

CPlayWndInfo *CPlaybackHandle::Window(int window) {
  if (window < 0 || window >= kWindows) return nullptr;
  return CAppContext::instance()->playbackWndInfo(window);
}

CDecodeChannel *CPlaybackHandle::DecodeChannel(int window) {
  if (window < 0 || window >= kWindows) return nullptr;
  // A pool set through SetDecodePool wins over the process-wide one. Windows 0 to 8 map to
  // channels 75 to 83.
  CDecodeChannelPool *pool = m_pool ? m_pool : CDecodeChannelPool::GetInstance();
  return pool ? pool->GetChannel(kFirstDecodeChannel + window) : nullptr;
}

CDecodeChannel *CPlaybackHandle::OwnerChannel(int window) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return nullptr;
  int number = window;
  {
    CPlayWndInfo::Guard guard(wnd);
    // A linked window that is not the primary one works on its partner's channel: window 5 linked
    // to primary window 2 gets channel 77, not 80.
    if (wnd->pPartner && !wnd->bPrimary) number = wnd->pPartner->nWndNo;
  }
  return DecodeChannel(number);
}

// The caller holds the guard of `wnd`, since pPartner may change without it. -1 stands for no
// linked window.
int CPlaybackHandle::LinkedNumber(const CPlayWndInfo *wnd) {
  return wnd->pPartner ? wnd->pPartner->nWndNo : -1;
}

bool CPlaybackHandle::ResetWindow(CPlayWndInfo *wnd, int playId) {
  CPlayWndInfo *linked = nullptr;
  // The first call hands out the linked record, which is then tested against the same id by
  // itself, so a partner that has moved to another playback is left alone.
  if (!wnd || !wnd->resetIfPlaying(playId, &linked)) return false;
  if (linked) linked->resetIfPlaying(playId);
  return true;
}

void CPlaybackHandle::Post(ModuleMessage *body) {
  // Without a host the body is dropped, yet a start still marks its window and returns true.
  // Callers pass a local body, so the host may not keep the pointer after this call.
  if (m_host) m_host->PostModuleMessage(body);
}

void CPlaybackHandle::PostStart(int requestId, int kind, int byTimeFlag, const QString &target) {
  ModuleMessage body = NewBody(BUS_PLAYBACK_START, MESSAGE_REQUEST);
  body.setIntAt(kSessionOffset, requestId);
  body.setIntAt(kKindOffset, kind);
  body.setIntAt(kFlagOffset, byTimeFlag);
  // An empty target leaves the field as NewBody made it; playback starts always pass one.
  if (!target.isEmpty())
    SetModuleMessageText(&body, kTargetOffset, kTargetWidth, target.toLocal8Bit().constData());
  Post(&body);
}

void CPlaybackHandle::PostStop(int requestId, int kind, int linked, int final, int window) {
  ModuleMessage body = NewBody(BUS_PLAYBACK_STOP, MESSAGE_REQUEST);
  body.setIntAt(kSessionOffset, requestId);
  body.setIntAt(kKindOffset, kind);
  // Downloads have no window, so the linked and window numbers their stops pass in never reach the
  // body.
  if (kind == kPlayFile || kind == kPlayTime) {
    body.setIntAt(kLinkedOffset, linked);
    body.setIntAt(kWindowOffset, window);
  }
  // Only playback by file can go on with a next file, so only it tells whether the stop is final.
  if (kind == kPlayFile) body.setIntAt(kFlagOffset, final);
  Post(&body);
}

void CPlaybackHandle::QueryRecordFile(int queryId, int flag) {
  ModuleMessage body = NewBody(BUS_PLAYBACK_QUERY, MESSAGE_REQUEST);
  body.setIntAt(kSessionOffset, queryId);
  // Only the low byte is sent: 0x101 goes out as 1.
  body.setIntAt(kFlagOffset, flag & 0xff);
  Post(&body);
}

bool CPlaybackHandle::StartFilePlayback(Series_Play_Info_t *session) {
  if (!session) return false;
  CPlayWndInfo *wnd = Window(session->nWndIndex);
  const size_t index = size_t(session->nCurIndex);
  if (!wnd || session->nCurIndex < 0 || index >= session->fileList.size()) return false;
  // By time is the default, also for a device that cannot be looked up; only a by-file device with
  // DevFlag 0 turns it off.
  int byTime = 1;
  {
    DeviceRef dev(session->nDevId);
    if (dev && dev->bIp == kConnectModeByFile && dev->DevFlag == 0) byTime = 0;
  }
  // The stop must come before the new id is written: it finds the old playback through the nPlayID
  // still in the record.
  StopWindow(session->nWndIndex);
  session->nReqId = CAppContext::instance()->newRequestId();
  {
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->pOwner) {
      session->widgetToken = PaneWidgetToken(wnd->pOwner);
      session->hWndToken = PaneHandleToken(wnd->pOwner, wnd->hWnd);
    }
  }
  // Stored once the id and tokens are filled in, and before the start is posted, so that whoever
  // handles the request can find the session by its id.
  CPlaybackStore::instance()->putFileSession(session->nReqId, session);
  const RecordFileInfo &entry = session->fileList[index];
  {
    // The fields change under one guard, so a reader that takes the guard never sees the id of the
    // new playback with the times of the old one.
    CPlayWndInfo::Guard guard(wnd);
    wnd->lDevID = session->nDevId;
    wnd->nChannel = session->nChannel;
    wnd->nFileSize = entry.fileSize;
    wnd->nFileType = entry.localFlag;
    wnd->nPlayID = session->nReqId;
    wnd->nState = kRemote;
    wnd->nPlayStatus = kPlaying;
    wnd->nPlayMode = kPlayFile;
    wnd->bHasAudio = HasAudio(session->nDevId, session->nChannel);
    wnd->tStart = entry.startTime;
    wnd->tEnd = entry.endTime;
  }
  PostStart(session->nReqId, kPlayFile, byTime, QString());
  return true;
}

bool CPlaybackHandle::StartFileDownload(Series_Play_Info_t *session, const QString &target) {
  if (!session) return false;
  // No window is involved. The caller reads the id back from the session and needs it for
  // StopFileDownload.
  session->nReqId = CAppContext::instance()->newRequestId();
  CPlaybackStore::instance()->putFileSession(session->nReqId, session);
  PostStart(session->nReqId, kDownloadFile, 0, target);
  return true;
}

// Ends the current file and, unless `final`, goes on with another one under the same request id.
// With three files and nCurIndex 1, a nextIndex of -1 plays file 2; from file 2 it gives 3, which
// is past the list, and the window is freed instead.
bool CPlaybackHandle::StopFilePlayback(int requestId, bool final, int nextIndex) {
  CPlaybackStore *store = CPlaybackStore::instance();
  Series_Play_Info_t copy;
  if (!store->copyFileSession(requestId, &copy)) return false;
  const Series_Play_Info_t *session = &copy;
  CPlayWndInfo *wnd = Window(session->nWndIndex);
  if (!wnd) return false;
  int linked = -1;
  {
    CPlayWndInfo::Guard guard(wnd);
    // The window may have been given to another playback since; a stop for the old id must not end
    // that one.
    if (wnd->nPlayID != requestId) return false;
    linked = LinkedNumber(wnd);
  }
  // The engine closes the pane's stream, and with it the clip's file, only
  // later: the clip ends here, even when the series moves on.
  EndClip(wnd->nWndNo);
  PostStop(requestId, kPlayFile, linked, final ? 1 : 0, wnd->nWndNo);
  if (final) {
    ResetWindow(wnd, requestId);
    return true;
  }
  // -1 asks for the following file; another value is itself the index to play.
  const int next = nextIndex == -1 ? session->nCurIndex + 1 : nextIndex;
  // An index past the list leaves nothing to move on to.
  if (next < 0 || size_t(next) >= session->fileList.size()) {
    ResetWindow(wnd, requestId);
    return true;
  }
  // The start body carries no file index, so the stored session has to hold the new one before the
  // start is posted. The local copy keeps the old index, hence `next` below.
  store->setFileSessionIndex(requestId, next);
  // Only the step to the following file refreshes the records here; a chosen index leaves them as
  // they are.
  if (nextIndex == -1) {
    const RecordFileInfo &entry = session->fileList[size_t(next)];
    CPlayWndInfo *partner = nullptr;
    {
      CPlayWndInfo::Guard guard(wnd);
      partner = wnd->pPartner;
    }
    // The two records are locked one after the other, never together, so two threads coming from
    // opposite ends of a linked pair cannot block each other here.
    for (CPlayWndInfo *w : {wnd, partner}) {
      if (!w) continue;
      CPlayWndInfo::Guard guard(w);
      // Tested again because the guard was let go in between and the record may carry another
      // playback by now.
      if (w->nPlayID != requestId) continue;
      w->nSpeed = CPlayWndInfo::kNormalSpeed;
      w->nFileSize = entry.fileSize;
      w->nFileType = entry.localFlag;
      w->tStart = entry.startTime;
      w->tEnd = entry.endTime;
    }
  }
  int byTime = 1;
  {
    DeviceRef dev(session->nDevId);
    if (dev && dev->bIp == kConnectModeByFile) byTime = 0;
  }
  PostStart(requestId, kPlayFile, byTime, QString());
  return true;
}

bool CPlaybackHandle::StopFileDownload(int requestId) {
  // No session is looked up: the result is true for an unknown id as well.
  PostStop(requestId, kDownloadFile, -1, 0, 0);
  return true;
}

bool CPlaybackHandle::StartTimePlayback(Time_Play_Info_t *session) {
  if (!session) return false;
  CPlayWndInfo *wnd = Window(session->nWndIndex);
  if (!wnd) return false;
  // Comes before the new id and times are set, because the stop of the old playback works from
  // what the record still holds.
  StopWindow(session->nWndIndex);
  CPlaybackStore *store = CPlaybackStore::instance();
  session->nReqId = CAppContext::instance()->newRequestId();
  {
    CPlayWndInfo::Guard guard(wnd);
    session->nWndIndex = wnd->nWndNo;
    // The pane the window shows; a record not bound to one keeps the
    // caller's.
    if (wnd->pOwner) {
      session->widgetToken = PaneWidgetToken(wnd->pOwner);
      session->hWndToken = PaneHandleToken(wnd->pOwner, wnd->hWnd);
    }
    wnd->lDevID = session->nDevId;
    wnd->nChannel = session->nChannel;
    wnd->tStart = session->nStartTime;
    wnd->tEnd = session->nEndTime;
    wnd->nPlayID = session->nReqId;
    wnd->bHasAudio = HasAudio(session->nDevId, session->nChannel);
    wnd->nState = kRemote;
    wnd->bByTime = true;
    wnd->nPlayStatus = kPlaying;
    wnd->nPlayMode = kPlayTime;
    wnd->bStartPending = true;
  }
  store->putTimeSession(session->nReqId, session);

  // A copy of the entries: the module frees the stored array when a new
  // answer replaces it.
  std::vector<RecordFileInfo> entries;
  const bool found = store->copyResultOfFile(session->nDevId, session->nChannel, &entries);
  QD_Record_Result_Info result{};
  // `result` only points into `entries`, so the vector must stay unchanged until FillTimeline is
  // done.
  result.nCount = int32_t(entries.size());
  result.pFiles = entries.data();
  std::unique_ptr<QRgb[]> line(new QRgb[CPlayWndInfo::kTimelineSeconds]);
  // The searched day: the one the seek of the time line lands on.
  const QDate day = QDateTime::fromSecsSinceEpoch(session->nEndTime, Qt::LocalTime).date();
  FillTimeline(line.get(), found ? &result : nullptr, day);
  // `line` is freed when this method returns, so keepFrame must take the colours over, not the
  // pointer.
  wnd->keepFrame(line.get());
  qCDebug(lcHandles, "start--netPlayinfo---starttime:%ld", long(session->nStartTime));

  PostStart(session->nReqId, kPlayTime, 0, QString());
  // Balanced by TimePlaybackEnded, which has to run once for each playback counted here.
  ++m_timePlaybacks;
  return true;
}

bool CPlaybackHandle::StartTimeDownload(Time_Play_Info_t *session, const QString &target) {
  if (!session) return false;
  session->nReqId = CAppContext::instance()->newRequestId();
  CPlaybackStore::instance()->putTimeSession(session->nReqId, session);
  PostStart(session->nReqId, kDownloadTime, 0, target);
  return true;
}

bool CPlaybackHandle::StopTimePlayback(int requestId) {
  qCDebug(lcHandles, "StopNetTimePlayback");
  Time_Play_Info_t session;
  if (!CPlaybackStore::instance()->copyTimeSession(requestId, &session)) return false;
  CPlayWndInfo *wnd = Window(session.nWndIndex);
  if (!wnd) return false;
  int linked = -1;
  {
    CPlayWndInfo::Guard guard(wnd);
    // As with files, a window that has gone to another playback is left alone, and false is
    // returned before anything is posted.
    if (wnd->nPlayID != requestId) return false;
    linked = LinkedNumber(wnd);
  }
  EndClip(wnd->nWndNo);
  PostStop(requestId, kPlayTime, linked, 0, wnd->nWndNo);
  // Counted off by whoever frees the window: a failed start may have.
  if (ResetWindow(wnd, requestId)) TimePlaybackEnded();
  return true;
}

// Call it after the window's record has been reset; otherwise the scan still finds the ended
// playback and synchronous play stays on.
void CPlaybackHandle::TimePlaybackEnded() {
  --m_timePlaybacks;
  for (int i = 0; i < kWindows; ++i) {
    CPlayWndInfo *wnd = Window(i);
    CPlayWndInfo::Guard guard(wnd);
    // One window still playing by time is enough to keep synchronous play. The records decide
    // this, not the counter.
    if (wnd->nState == kRemote && wnd->bByTime) return;
  }
  SetSyncMode(false);
}

bool CPlaybackHandle::StopTimeDownload(int requestId) {
  PostStop(requestId, kDownloadTime, -1, 0, 0);
  return true;
}

// A position is sent unchanged to a remote window, while a local player gets it as a fraction: 250
// becomes 0.25. The result is true even when the window does not exist or is idle.
bool CPlaybackHandle::SeekWindow(int window, int position) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return true;
  int state = 0, playId = 0;
  bool byTime = false;
  {
    CPlayWndInfo::Guard guard(wnd);
    state = wnd->nState;
    playId = wnd->nPlayID;
    // bByTime picks the session kind in the body, which has to match the kind the playback was
    // started with.
    byTime = wnd->bByTime;
  }
  if (state == kRemote) {
    ModuleMessage body = NewBody(BUS_PLAYBACK_SEEK, MESSAGE_REQUEST);
    body.setIntAt(kSessionOffset, playId);
    body.setIntAt(kKindOffset, byTime ? kPlayTime : kPlayFile);
    body.setIntAt(kLinkedOffset, -1);
    body.setIntAt(kFlagOffset, 1);
    body.setIntAt(kValueOffset, position);
    body.setIntAt(kWindowOffset, window);
    Post(&body);
    {
      CPlayWndInfo::Guard guard(wnd);
      wnd->bStartPending = true;
      wnd->tSeek = int32_t(CClock::system()->steadySeconds());
    }
    if (CDecodeChannel *channel = DecodeChannel(window)) channel->SetPlayPos(0, -1.0f);
  } else if (state == kLocal) {
    if (CDecodeChannel *channel = DecodeChannel(window))
      channel->SetPlayPos(0, float(position) / 1000.0f);
  }
  return true;
}

bool CPlaybackHandle::SeekAllByTime(const Time_Play_Info_t *session) {
  if (!session) return false;
  CPlaybackStore *store = CPlaybackStore::instance();
  // Each body names its own window and linked one: the reply changes the
  // pane that sought, not pane 0.
  auto postSeek = [this](int requestId, int window) {
    CPlayWndInfo *wnd = Window(window);
    int linked = -1;
    if (wnd) {
      CPlayWndInfo::Guard guard(wnd);
      linked = LinkedNumber(wnd);
    }
    ModuleMessage body = NewBody(BUS_PLAYBACK_SEEK, MESSAGE_REQUEST);
    body.setIntAt(kSessionOffset, requestId);
    body.setIntAt(kKindOffset, kPlayTime);
    body.setIntAt(kLinkedOffset, linked);
    body.setIntAt(kFlagOffset, 1);
    body.setIntAt(kWindowOffset, window);
    Post(&body);
  };
  if (m_sync.load()) {
    bool posted = false;
    for (int i = 0; i < kWindows; ++i) {
      CPlayWndInfo *wnd = Window(i);
      int state = 0, playId = 0;
      {
        CPlayWndInfo::Guard guard(wnd);
        state = wnd->nState;
        playId = wnd->nPlayID;
      }
      // The store call is both the update and the test: a remote window whose id it does not
      // accept gets no seek.
      if (state != kRemote || !store->setTimeSessionPlayTime(playId, session->nPlayTime)) continue;
      postSeek(playId, i);
      posted = true;
    }
    // False when no window was sought. Outside synchronous play the seek is always posted and
    // reported as true.
    return posted;
  }
  qCDebug(lcHandles, "seektime; ltime:%ld", long(session->nPlayTime));
  store->setTimeSessionPlayTime(session->nReqId, session->nPlayTime);
  postSeek(session->nReqId, session->nWndIndex);
  return true;
}

bool CPlaybackHandle::PauseWindow(int window) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return true;
  // Everything needed later is copied out under one guard, because the request and the player call
  // run without it.
  int state = 0, status = 0, playId = 0, linked = -1;
  bool byTime = false;
  CPlayWndInfo *partner = nullptr;
  {
    CPlayWndInfo::Guard guard(wnd);
    state = wnd->nState;
    status = wnd->nPlayStatus;
    playId = wnd->nPlayID;
    byTime = wnd->bByTime;
    partner = wnd->pPartner;
    linked = LinkedNumber(wnd);
    // A remote pane's flag turns at once; the request follows.
    if (state == kRemote) wnd->nPlayStatus = status == kPlaying ? kPaused : kPlaying;
  }
  // `status` was read before the flip above, so it still tells what the window was doing: playing
  // means pause, anything else means play on.
  const bool pause = status == kPlaying;
  if (state == kRemote) {
    // The linked record takes over the new state, with `playId` naming the playback it is meant
    // for.
    if (partner) partner->copyPlaybackFrom(*wnd, playId);
    ModuleMessage body = NewBody(BUS_PLAYBACK_PAUSE, MESSAGE_REQUEST);
    body.setIntAt(kSessionOffset, playId);
    body.setIntAt(kKindOffset, byTime ? kPlayTime : kPlayFile);
    body.setIntAt(kLinkedOffset, linked);
    body.setIntAt(kFlagOffset, pause ? 1 : 0);
    body.setIntAt(kWindowOffset, window);
    Post(&body);
  } else if (state == kLocal) {
    // The player is called outside the record's guard (lock order).
    CDecodeChannel *channel = OwnerChannel(window);
    // Unlike a remote window, a local one changes its flag only after the player has accepted the
    // call.
    if (channel && channel->PlayPause(0, pause)) {
      {
        CPlayWndInfo::Guard guard(wnd);
        // The guard was open during the player call; a playback that took the window meanwhile
        // must not get this one's pause flag.
        if (wnd->nPlayID != playId) return true;
        wnd->nPlayStatus = pause ? kPaused : kPlaying;
      }
      if (partner) partner->copyPlaybackFrom(*wnd, playId);
    }
  }
  return true;
}

// Moves one step along kSpeedSteps. From 1024, faster gives 2048 and sends direction 1, level 1;
// slower gives 512 and sends 0 and 1. Idle or paused windows are refused, and so is a step past
// either end.
bool CPlaybackHandle::ChangeSpeed(int window, bool faster) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return false;
  int speed = 0, state = 0, playId = 0, mode = 0;
  CPlayWndInfo *partner = nullptr;
  {
    CPlayWndInfo::Guard guard(wnd);
    state = wnd->nState;
    if (state != kRemote && state != kLocal) return false;
    if (wnd->nPlayStatus == kPaused) return false;
    speed = wnd->nSpeed;
    playId = wnd->nPlayID;
    mode = wnd->nPlayMode;
    partner = wnd->pPartner;
  }
  if (speed == (faster ? kFastest : kSlowest)) return false;
  const int next = faster ? speed * 2 : speed / 2;
  int direction = 0, level = 0;
  // Also refuses a speed that is off the table, before anything is posted or the player is
  // touched.
  if (!SpeedStep(next, &direction, &level)) return false;
  if (state == kRemote) {
    ModuleMessage body = NewBody(BUS_PLAYBACK_SPEED, MESSAGE_REQUEST);
    body.setIntAt(kSessionOffset, playId);
    body.setIntAt(kKindOffset, mode);
    body.setIntAt(kDirectionOffset, direction);
    body.setIntAt(kValueOffset, level);
    Post(&body);
  }
  // The window's own player is stepped in both states; for a remote window this comes on top of
  // the request.
  CDecodeChannel *channel = DecodeChannel(window);
  if (!channel) return false;
  if (faster)
    channel->PlayFast(0);
  else
    channel->PlaySlow(0);
  for (CPlayWndInfo *w : {wnd, partner}) {
    if (!w) continue;
    CPlayWndInfo::Guard guard(w);
    // The new speed is written only where the record still carries the playback it was worked out
    // for.
    if (w->nPlayID == playId) w->nSpeed = next;
  }
  return true;
}

bool CPlaybackHandle::PlayFast(int window) { return ChangeSpeed(window, true); }
bool CPlaybackHandle::PlaySlow(int window) { return ChangeSpeed(window, false); }

// Frees the window whatever it plays. An idle window only has its stop count raised, which still
// cancels a queued next file.
void CPlaybackHandle::StopWindow(int window) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return;
  // A next file still queued for the pane is cancelled with it.
  ++m_stops[window];
  int state = 0, playId = 0;
  bool byTime = false;
  {
    // The stop methods called below take this record's guard themselves, so it is held only while
    // the values are read.
    CPlayWndInfo::Guard guard(wnd);
    state = wnd->nState;
    playId = wnd->nPlayID;
    byTime = wnd->bByTime;
  }
  // The clip is closed here, as the clip button closes it: the engine stops
  // a device's stream only later, and the clip's file is to be whole when
  // it is judged.
  if (state == kLocal || state == kRemote) EndClip(window);
  // These stops call EndClip again; it finds neither a path nor the recording flag by then and
  // returns without a second signal.
  if (state == kRemote) {
    if (byTime)
      StopTimePlayback(playId);
    else
      StopFilePlayback(playId, true, -1);
  } else if (state == kLocal) {
    if (CDecodeChannel *channel = DecodeChannel(window)) {
      // The player stops before its file is closed, and the record is freed last, so the window
      // does not look idle while its channel is still in use.
      channel->StopPlay(0, 0);
      channel->CloseFile(0);
    }
    ResetWindow(wnd, playId);
  }
}

void CPlaybackHandle::StartTimePlaybackAll(const QList<Time_Play_Info_t> &sessions) {
  // Every pane of the start is freed before its first channel starts: the
  // engine refuses a device channel that still plays, and one that only a
  // pane of this start played is the start's to play.
  for (const Time_Play_Info_t &session : sessions) StopWindow(session.nWndIndex);
  // The loop variable is a copy because StartTimePlayback writes the request id, window number and
  // tokens into its session; the caller's list stays as it was.
  for (Time_Play_Info_t session : sessions) StartTimePlayback(&session);
  // Set after the starts: stopping the last by-time window in the first loop turns synchronous
  // play off, which would undo an earlier call.
  if (!sessions.isEmpty()) SetSyncMode(true);
}

void CPlaybackHandle::StopAllWindows() {
  for (int i = 0; i < kWindows; ++i) StopWindow(i);
  // Needed as well as the stops: with no by-time window left to stop, TimePlaybackEnded does not
  // run and the mode would stay on.
  SetSyncMode(false);
}

void CPlaybackHandle::SetSyncMode(bool on) {
  // Setting and comparing are one atomic step, so of two threads asking for the same change only
  // one sends the signal.
  if (m_sync.exchange(on) == on) return;
  // What the bar offers over an empty active pane depends on it: the panes
  // in step are paused, stopped and sped up from there.
  emit sig_activeWnd(CAppContext::instance()->m_activePlaybackWnd);
}

void CPlaybackHandle::EmitActiveIf(int window) {
  // Windows other than the active one are skipped, since the bar shows only the active one.
  if (window == CAppContext::instance()->m_activePlaybackWnd) emit sig_activeWnd(window);
}
