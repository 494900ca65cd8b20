// Replies and notices of the playback module, on the reply thread: record
// query answers drive the search on, positions move the slider or the
// time line, file ends move a series on, faults stop the playback. Widgets
// change only through the window's queued signals and calls.
#include <QDateTime>
#include <QMetaObject>
#include <QTimer>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "cdownloadlist.h"
#include "cinitlanguage.h"
#include "cpanegrid.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaybackmdl.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "devicetitle.h"
#include "errortexts.h"
#include "loginstates.h"
#include "modalturn.h"
#include "recordlog.h"
#include "recordrules.h"
#include "tipsdlg.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

constexpr int kSessionOffset = 16;
constexpr int kKindOffset = 20;
constexpr int kSecondWindowOffset = 28;
constexpr int kEventHandleOffset = 40;
constexpr int kValueOffset = 44;
constexpr int kWindowOffset = 48;
constexpr int kSubPosition = 3;
constexpr int kSubFault = 7;
constexpr int kFileEnd = 10000;
constexpr int kSlowAfterSeekSeconds = 2;
constexpr int kNoMarkAge = 3;
// The ways one failure reaches the window (a refused start or seek, its
// fault, its drop out of the tree) come within moments of each other; a
// drop seen later has nothing to do with an earlier refusal.
constexpr qint64 kSameFailureSeconds = 10;
constexpr const char *kGroupStoppedKey =
    "Tip.The panes playing in step were stopped, as the playback of this device failed:";
constexpr const char *kFailedKey = "Tip.The playback of this device failed:";

CPlaybackHandle *Handle() { return CPlaybackHandle::GetInstance(); }

CPlayWndInfo *Window(int wnd) {
  if (wnd < 0 || wnd >= CPlayBackDlg::kPanes) return nullptr;
  return CAppContext::instance()->playbackWndInfo(wnd);
}

// The window still plays the playback `id`.
bool Carries(int wnd, int id) {
  CPlayWndInfo *record = Window(wnd);
  if (!record) return false;
  CPlayWndInfo::Guard guard(record);
  return record->nState == 2 && record->nPlayID == id;
}

// The device of playback `id` in window `wnd`; 0 when it plays no longer.
int DeviceOf(int wnd, int id) {
  CPlayWndInfo *record = Window(wnd);
  if (!record) return 0;
  CPlayWndInfo::Guard guard(record);
  return record->nPlayID == id ? record->lDevID : 0;
}

}  // namespace

int CPlayBackDlg::OnPlaybackNotice(ModuleMessage *request, ModuleMessage *reply) {
  if (!request || !reply) return 0;
  switch (request->code) {
    case BUS_PLAYBACK_QUERY:
      OnRecordQueryAnswer(request, reply);
      break;
    case BUS_PLAYBACK_START: {
      // The window is read before the handle frees the refused session.
      const int wnd = reply->result == CPlayBackMdl::kChannelBusy ? StartWindow(request) : -1;
      CPlaybackHandle::GetInstance()->OnResponse(request, reply);
      if (wnd >= 0) TellChannelBusy(wnd, request->intAt(kKindOffset), reply);
      break;
    }
    case BUS_PLAYBACK_STOP:
      CPlaybackHandle::GetInstance()->OnResponse(request, reply);
      break;
    case BUS_PLAYBACK_SEEK: {
      const int id = request->intAt(kSessionOffset);
      qCDebug(lcRecord, "seek of playback %d answered: result %d", id, reply->result);
      if (reply->result != 0) {
        // The engine stops a channel before it seeks anew: a failed seek
        // leaves it stopped, and the pane is freed with it.
        // Its restart is refused as a start is: by the device's drop too.
        CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
        const int wnd = request->intAt(kWindowOffset);
        const int device = DeviceOf(wnd, id);
        const bool freed = request->intAt(kKindOffset) == CPlaybackHandle::kPlayTime
                               ? handle->StopTimePlayback(id)
                               : handle->StopFilePlayback(id, true, -1);
        const int result = reply->result;
        if (freed && device != 0)
          QMetaObject::invokeMethod(
              this, [this, wnd, device, id, result] { OnStartRefused(wnd, device, id, result); },
              Qt::QueuedConnection);
        break;
      }
      // Only a window that still carries the sought playback changes.
      for (int wnd : {request->intAt(kWindowOffset), request->intAt(kSecondWindowOffset)}) {
        CPlayWndInfo *record = Window(wnd);
        if (!record) continue;
        int state = 0;
        {
          CPlayWndInfo::Guard guard(record);
          if (record->nPlayID != id) continue;
          record->bStartPending = false;
          record->nSpeed = CPlayWndInfo::kNormalSpeed;
          record->nPlayStatus = 1;
          state = record->nState;
        }
        emit sig_SetSpeedInfo(wnd, CPlayWndInfo::kNormalSpeed);
        emit sig_SetWndBtnStatus(wnd, BTN_PLAY_PAUSE, recordrules::PlayButtonState(state, 1));
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

void CPlayBackDlg::OnRecordQueryAnswer(const ModuleMessage *request, const ModuleMessage *reply) {
  CPlaybackStore *store = CPlaybackStore::instance();
  const int id = request->intAt(kSessionOffset);
  RecordQueryCond query;
  const bool stored = store->getQuery(id, &query) == 0;
  bool remove = false, stale = false;
  int count = -1;
  // An answer to an older device search is dropped whether or not its
  // query is still stored (a new search removes the old queries): moving
  // on from it would start the new search's next query too early.
  const bool device = !stored || query.localFlag == 0;
  if (device && id != m_pDevRecordSearch->CurrentQueryId()) {
    remove = stale = true;
  } else if (stored) {
    m_lastQueryDevice.store(query.deviceId);
    m_lastQueryChannel.store(query.channel);
    if (reply->result != 0) {
      remove = true;
      emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Query Failed"));
    } else {
      std::vector<RecordFileInfo> entries;
      if (!store->copyQueryResult(id, &entries)) {
        remove = true;
      } else if (!entries.empty()) {
        count = int(entries.size());
        // The window asks for no further page: a full answer is told, not cut silently.
        if (count >= query.maxEntries && query.maxEntries > 0)
          emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Too many records"));
      } else {
        count = 0;
      }
    }
  }
  qCInfo(lcRecord, "record query %d answered: result %d, %d entries%s", id, reply->result, count,
         stale ? " (an older search)" : "");
  if (remove) {
    store->removeQuery(id);
    store->removeQueryResult(id);
  }
  const char *none = stored && query.pictureFlag ? "Tip.No Picture" : "Tip.No record";
  if (stored && query.localFlag != 0) {
    if (count == 0) ShowNothingFound(none);
    return;
  }
  if (stale) {
    m_pDevRecordSearch->EnableSearch(true);
    return;
  }
  const CDevRecordSearchWidget::AnswerStep step = m_pDevRecordSearch->NextChannelQuery(id, count);
  if (!step.current) {
    qCInfo(lcRecord, "record query %d: a new search started meanwhile", id);
    return;
  }
  // The list shows the first ticked channel, or, when that found nothing,
  // the first that found something; the operator is told only when the
  // whole search found nothing.
  const bool first = id == m_pDevRecordSearch->QueryIdAt(0, false);
  if (first && count > 0)
    QMetaObject::invokeMethod(
        this, [this, id] { ShowDayTimeline(id); }, Qt::QueuedConnection);
  else if (step.firstFinds)
    QMetaObject::invokeMethod(
        this, [this, id] { m_pDevRecordSearch->ShowChannelOf(id); }, Qt::QueuedConnection);
  if (step.foundNothing)
    ShowNothingFound(none);
  else if (first && count == 0)
    ShowNothingFound(nullptr);
}

// The playback window of a start request's session; -1 for a download or
// a session gone.
int CPlayBackDlg::StartWindow(const ModuleMessage *request) {
  CPlaybackStore *store = CPlaybackStore::instance();
  const int id = request->intAt(kSessionOffset);
  const int kind = request->intAt(kKindOffset);
  Series_Play_Info_t file;
  Time_Play_Info_t time;
  if (kind == CPlaybackHandle::kPlayFile && store->copyFileSession(id, &file))
    return file.nWndIndex;
  if (kind == CPlaybackHandle::kPlayTime && store->copyTimeSession(id, &time))
    return time.nWndIndex;
  return -1;
}

// A start refused because its device channel already plays or downloads
// leaves its pane empty: the operator is told what holds the channel.
void CPlayBackDlg::TellChannelBusy(int wnd, int kind, const ModuleMessage *reply) {
  const int holderKind = reply->intAt(CPlayBackMdl::kHolderKindOffset);
  const int holderWindow = reply->intAt(CPlayBackMdl::kHolderWindowOffset);
  const bool playing =
      (holderKind == CPlaybackHandle::kPlayFile || holderKind == CPlaybackHandle::kPlayTime) &&
      holderWindow >= 0 && holderWindow < kPanes;
  const char *what = kind == CPlaybackHandle::kPlayTime ? "time" : "file";
  if (playing)
    qCInfo(lcRecord, "%s playback in window %d refused: its channel plays in window %d", what, wnd,
           holderWindow);
  else
    qCInfo(lcRecord, "%s playback in window %d refused: its channel is being downloaded", what,
           wnd);
  // The free pane shows the searched day again, to pick another time from.
  PostResetWndBtnStatus(wnd);
  emit sig_Messagebox(Tr("System.Prompt"),
                      playing ? Tr("Tip.The channel is playing in window %1!").arg(holderWindow + 1)
                              : Tr("Tip.The channel is being downloaded!"));
}

// An empty list and a grey day line; the message `key` when given.
void CPlayBackDlg::ShowNothingFound(const char *key) {
  emit sig_ClearSearchResult();
  QMetaObject::invokeMethod(
      this,
      [this] {
        ResetDayColours();
        m_pPanegrid->SetTimerPeriod(m_dayColours.get());
      },
      Qt::QueuedConnection);
  if (key) emit sig_Messagebox(Tr("System.Prompt"), Tr(key));
}

void CPlayBackDlg::OnPlaybackMessage(ModuleMessage *notice) {
  if (!notice) return;
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  CPlaybackStore *store = CPlaybackStore::instance();
  const int sub = notice->intAt(kSessionOffset);
  const int kind = notice->intAt(kKindOffset);
  const int id = notice->intAt(kEventHandleOffset);
  if (sub == kSubPosition) {
    OnPlaybackPosition(notice);
  } else if (sub == kSubFault) {
    Series_Play_Info_t file;
    Time_Play_Info_t time;
    if (kind == CPlaybackHandle::kPlayFile && store->copyFileSession(id, &file)) {
      // The series stops here: a device that failed one file would fail the next.
      const int request = file.nReqId;
      PostFailedPlayback(file.nWndIndex, file.nDevId, request,
                         [request] { return Handle()->StopFilePlayback(request, true, -1); });
    } else if (kind == CPlaybackHandle::kDownloadFile && store->copyFileSession(id, &file)) {
      PostDownLoadStatus(ulong(file.nReqId), CPlaybackHandle::kDownloadFailed,
                         EventErrorText(*notice));
      handle->StopFileDownload(file.nReqId);
      // A file that could not be written says why, in its row and a box,
      // on the window's thread once the row shows it failed.
      const int fault = notice->intAt(kValueOffset);
      const ulong failed = ulong(file.nReqId);
      if (fault != 0 && !file.bShowOnly)
        QMetaObject::invokeMethod(
            m_pDownloadList,
            [this, fault, failed] { m_pDownloadList->TellWriteFault(fault, failed); },
            Qt::QueuedConnection);
    } else if (kind == CPlaybackHandle::kPlayTime && store->copyTimeSession(id, &time)) {
      // A playback fails when its device is lost or sends nothing: a
      // synchronous group that plays it stops as a whole, as when the device
      // leaves the tree, and the operator is told whose fault stopped it
      // (once: the group's other faults find their panes free). What it
      // told is the window's to note, on its own thread.
      if (handle->SyncMode() && Carries(time.nWndIndex, id)) {
        StopAllPanes();
        const int device = time.nDevId;
        QMetaObject::invokeMethod(
            this, [this, device, id] { TellGroupStopped(device, id); }, Qt::QueuedConnection);
      } else {
        const int request = time.nReqId;
        PostFailedPlayback(time.nWndIndex, time.nDevId, request,
                           [request] { return Handle()->StopTimePlayback(request); });
      }
    }
    qCInfo(lcRecord, "playback %d of kind %d reported a fault", id, kind);
  }
  handle->OnNotice(notice);
}

void CPlayBackDlg::StopGroupAndTell(int device, int playId) {
  if (m_stoppingGroup) return;
  // A clip the stop ends may prompt, and the prompt's loop run the other
  // panes' faults: they find the group on its way out.
  m_stoppingGroup = true;
  StopAllPanes();
  m_stoppingGroup = false;
  TellGroupStopped(device, playId);
}

void CPlayBackDlg::TellGroupStopped(int device, int playId) {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  // A device the operator deleted stopped them: nothing to explain.
  if (!record) return;
  const QString title = DeviceTitle(record);
  ReleaseDevice(record);
  // The reply thread's fault and the window's drop may both have found the
  // group playing before either stopped it: the first to get here tells.
  if (SameFailureTold(device, playId)) {
    qCInfo(lcRecord).noquote() << "the panes in step stopped with the failure of" << title
                               << "told already";
    return;
  }
  NoteFailureTold(device);
  qCInfo(lcRecord).noquote() << "the panes in step were stopped: the playback of" << title
                             << "failed";
  emit sig_Messagebox(Tr("System.Prompt"), Tr(kGroupStoppedKey) + QLatin1Char('\n') + title);
}

void CPlayBackDlg::PostFailedPlayback(int wnd, int device, int playId, std::function<bool()> stop) {
  QMetaObject::invokeMethod(
      this, [this, wnd, device, playId, stop] { StopFailedPlayback(wnd, device, playId, stop); },
      Qt::QueuedConnection);
}

void CPlayBackDlg::StopFailedPlayback(int wnd, int device, int playId,
                                      const std::function<bool()> &stop) {
  if (wnd < 0 || wnd >= kPanes) {
    stop();
    return;
  }
  QString title;
  if (DEVICE_INFO *record = CDataManager::instance()->getDevice(device)) {
    title = DeviceTitle(record);
    ReleaseDevice(record);
  }
  // A playback that ran when the device's failure was told stops with that
  // same failure: told once, however many panes it stops.
  const bool toldAlready = SameFailureTold(device, playId);
  // Noted before the stop: a clip it ends is judged during it and tells
  // the failure in its own prompt.
  m_failures[wnd] = toldAlready ? QString() : title;
  const bool stopped = stop();
  const QString failed = TakeFailure(wnd);
  if (stopped && !title.isEmpty() && !toldAlready) NoteFailureTold(device);
  // A pane freed before (a stop, the file's end, an earlier fault or the
  // device's drop) has nothing more to tell.
  if (stopped && !failed.isEmpty()) TellFailure(wnd, failed, QString());
}

void CPlayBackDlg::OnStartRefused(int wnd, int device, int playId, int result) {
  if (result == CPlayBackMdl::kChannelBusy || wnd < 0 || wnd >= kPanes) return;
  m_refusals[wnd] = Refusal{device, NowSeconds(), playId};
  qCInfo(lcRecord, "start in window %d refused: result %d", wnd, result);
  // The device went offline before: its drop refused the start, and the
  // window may have seen that drop while the pane still waited for it.
  if (CDataManager::instance()->getLoginState(device) != kLoggedIn) FailPanesOfLostDevice(device);
}

bool CPlayBackDlg::TakeRefusal(int wnd, int device, int *playId) {
  Refusal &refusal = m_refusals[wnd];
  if (device == 0 || refusal.device != device) return false;
  const qint64 at = refusal.at;
  *playId = refusal.playId;
  refusal = Refusal();
  CPlayWndInfo *record = Window(wnd);
  {
    CPlayWndInfo::Guard guard(record);
    if (record->nState != 0) return false;
  }
  const qint64 age = NowSeconds() - at;
  // The device's failure told another way (its fault, the group's stop)
  // covers the refusal that came with it; a start asked for after that
  // tell failed anew.
  if (SameFailureTold(device, *playId)) return false;
  return age >= 0 && age <= kSameFailureSeconds;
}

bool CPlayBackDlg::FailureToldLately(int device) const {
  const auto told = m_failureTold.constFind(device);
  if (told == m_failureTold.constEnd()) return false;
  const qint64 age = NowSeconds() - told->at;
  return age >= 0 && age <= kSameFailureSeconds;
}

bool CPlayBackDlg::SameFailureTold(int device, int playId) const {
  if (!FailureToldLately(device)) return false;
  // Playback ids grow: one started after the tell fails anew.
  return playId == 0 || playId <= m_failureTold.value(device).lastIdBefore;
}

void CPlayBackDlg::NoteFailureTold(int device) {
  m_failureTold.insert(device,
                       ToldFailure{NowSeconds(), CAppContext::instance()->lastRequestId()});
}

qint64 CPlayBackDlg::NowSeconds() const {
  return (m_clock ? m_clock : CClock::system())->steadySeconds();
}

QString CPlayBackDlg::TakeFailure(int wnd) {
  QString title;
  if (wnd >= 0 && wnd < kPanes) title.swap(m_failures[wnd]);
  return title;
}

void CPlayBackDlg::TellFailure(int wnd, const QString &title, const QString &after) {
  // The client's close hides the window first: a box would hold it up.
  if (!isVisible()) return;
  qCInfo(lcRecord).noquote() << "the playback in window" << wnd << "failed: the playback of"
                             << title << "was told";
  QString text = Tr(kFailedKey) + QLatin1Char('\n') + title;
  // What became of its clip follows the cause, set apart.
  if (!after.isEmpty()) text += QLatin1String("\n\n") + after;
  // Shown once the pane is freed, outside the stop that told it.
  QMetaObject::invokeMethod(
      this, [this, text] { emit sig_Messagebox(Tr("System.Prompt"), text); },
      Qt::QueuedConnection);
}

void CPlayBackDlg::OnPlaybackPosition(const ModuleMessage *notice) {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  CPlaybackStore *store = CPlaybackStore::instance();
  const int kind = notice->intAt(kKindOffset);
  const int id = notice->intAt(kEventHandleOffset);
  const int value = notice->intAt(kValueOffset);
  const int active = CAppContext::instance()->m_activePlaybackWnd;
  if (kind == CPlaybackHandle::kPlayFile) {
    Series_Play_Info_t session;
    if (!store->copyFileSession(id, &session)) return;
    CPlayWndInfo *record = Window(session.nWndIndex);
    if (!record) return;
    bool show = false;
    {
      CPlayWndInfo::Guard guard(record);
      if (record->nPlayID != id) return;
      const qint64 age = record->tSeek != 0 ? NowSeconds() - record->tSeek : kNoMarkAge;
      show = session.nWndIndex == active && !record->bStartPending && age > kSlowAfterSeekSeconds;
      if (show) record->tSeek = 0;
    }
    if (show) emit sig_wndPose(session.nWndIndex, ulong(value), false);
    if (value == kFileEnd) {
      const bool last = size_t(session.nCurIndex + 1) >= session.fileList.size();
      handle->StopFilePlayback(id, last, -1);
    }
  } else if (kind == CPlaybackHandle::kDownloadFile) {
    Series_Play_Info_t session;
    if (!store->copyFileSession(id, &session)) return;
    if (!session.bShowOnly)
      m_pDownloadList->EmitDownLoadPose(ulong(id), value);
    else if (value == kFileEnd)
      handle->StopFileDownload(id);
  } else if (kind == CPlaybackHandle::kPlayTime) {
    Time_Play_Info_t session;
    if (!store->copyTimeSession(id, &session)) return;
    CPlayWndInfo *record = Window(session.nWndIndex);
    if (!record) return;
    bool show = false;
    {
      CPlayWndInfo::Guard guard(record);
      if (record->nPlayID != id) return;
      show = session.nWndIndex == active && !record->bStartPending;
    }
    if (show) emit sig_wndPose(session.nWndIndex, ulong(value), true);
    if (value == session.nEndTime) handle->StopTimePlayback(id);
  }
}

void CPlayBackDlg::SetPlaybackWndMessage(int wnd, const QString &text) {
  CPlayWndInfo *record = Window(wnd);
  if (!record) return;
  bool used = false;
  {
    CPlayWndInfo::Guard guard(record);
    used = record->nState != 0;
  }
  emit sig_SetWndMessage(wnd, used ? text : QString());
}

void CPlayBackDlg::StopAllPanes() {
  CPlaybackHandle::GetInstance()->StopAllWindows();
  for (int i = 0; i < kPanes; ++i) PostResetWndBtnStatus(i);
}

void CPlayBackDlg::PostResetWndBtnStatus(int wnd) {
  if (wnd >= 0 && wnd < kPanes) emit sig_ResetWndBtnStatus(wnd);
}

void CPlayBackDlg::slot_SetWndPose(int wnd, ulong value, bool byTime) {
  if (!byTime) {
    m_pPanegrid->SetProgressValue(wnd, int(value));
    return;
  }
  const QTime t = QDateTime::fromSecsSinceEpoch(qint64(value)).time();
  short h = short(t.hour()), m = short(t.minute()), s = short(t.second());
  m_pPanegrid->SetTimerSliderPose(h, m, s);
  qCDebug(lcRecord, "thumb of window %d at %02d:%02d:%02d", wnd, h, m, s);
}

void CPlayBackDlg::slot_Messagebox(QString title, QString text) {
  // Most of these follow a reply or a fault, whatever box the operator has open.
  InModalTurn(this, [title, text] {
    qCInfo(lcRecord).noquote() << "prompt:" << text;
    TipsDlg tips;
    tips.ShowTips(text, title, true, 0);
  });
}

void CPlayBackDlg::slot_ResetWndBtnStatus(int wnd) {
  ResetPane(wnd);
  // A stopped file playback in the active pane left the bar on its progress
  // slider; the free pane gets the time line back to start from, still
  // showing the searched day.
  if (wnd == CAppContext::instance()->m_activePlaybackWnd) {
    UpdateViewType();
    m_pPanegrid->SetTimerPeriod(m_dayColours.get());
  }
}
void CPlayBackDlg::slot_SetSpeedInfo(int wnd, int speed) { m_pPanegrid->SetSpeedInfo(wnd, speed); }
void CPlayBackDlg::slot_SetWndBtnStatus(int wnd, Btn_type_EX type, int state) {
  SetButton(wnd, type, state);
}
void CPlayBackDlg::slot_SetWndMessage(int wnd, QString text) { m_pPanegrid->SetMessage(wnd, text); }

void CPlayBackDlg::PostDownLoadStatus(ulong handle, int state, const QString &text) {
  emit sig_FlushDownLoadStatus(handle, state, text);
}

void CPlayBackDlg::slot_FlushDownLoadStatus(ulong handle, int state, QString text) {
  m_pDownloadList->UpdateDownloadState(handle, state, text);
}

bool CPlayBackDlg::AddDownloadTask(DownloadTask *task) {
  const bool added = m_pDownloadList->AddTask(task);
  QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
  return added;
}
