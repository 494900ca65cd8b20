/*
 * Maps reply and notice codes to routes, then runs the matching handler or host call on the
 * calling thread. RunPump takes a record and gives it to DispatchModuleMessage, which copies the
 * handler table and splits by kind: a reply must first claim its pending request from the context
 * and is dropped without one, a notice goes straight to its route. The table may be edited from
 * other threads, so it is read and changed under m_handlersLock.
 */
#include "cuidispatch.h"

#include <cstring>

#include "calarminfo.h"
#include "cappcontext.h"
#include "cinboxwaker.h"

namespace {

constexpr int kLiveWindows = CAppContext::kLiveWnds;
// The pane is the window less 75, so window 77 is playback pane 2.
constexpr int kPlaybackFirstWindow = 75;  // decode windows of playback pane 0..8

bool In(int code, int first, int last) { return code >= first && code <= last; }

}  // namespace

CUiDispatchHost::~CUiDispatchHost() = default;

// Both ends of each range count. Code 272 lies among the configuration codes but belongs to live
// video, while 155, 265 and 407 fall in gaps and are dropped.
ReplyRoute RouteReply(int code) {
  if (In(code, 152, 154) || In(code, 156, 160) || code == 202 || code == 272 || code == 352 ||
      code == 353)
    return ReplyRoute::RealPlay;
  if (In(code, 252, 261)) return ReplyRoute::PtzResult;
  if (code == 262) return ReplyRoute::RemoteCfgRead;
  if (code == 263) return ReplyRoute::RemoteCfgWrite;
  if (code == 264 || In(code, 266, 271) || code == 273) return ReplyRoute::Configure;
  if (code == 274) return ReplyRoute::ChangeNet;
  if (code == 275) return ReplyRoute::ChangeIpc;
  if (In(code, 402, 406) || code == 408) return ReplyRoute::Playback;
  return ReplyRoute::Drop;
}

NoticeRoute RouteNotice(int code) {
  switch (code) {
    case UI_DEVICE_STATE:
    case UI_OPEN_RESULT:
    case UI_ALARM_LINKAGE:
    case UI_STREAM_EVENT:
    case UI_RECORD_CLOSED:
    case UI_RECORD_DISK_FULL:
    case UI_SNAPSHOT:
      return NoticeRoute::RealPlay;
    case UI_ALARM:
      return NoticeRoute::Alarm;
    case UI_INFO_NOTICE:
      return NoticeRoute::LogEntry;
    case UI_PLAYBACK_EVENT:
      return NoticeRoute::PlaybackEvent;
    case UI_DEVICE_INFO:
      return NoticeRoute::SaveDevice;
    case UI_SEARCH_RESULT:
      return NoticeRoute::SearchProgress;
    case UI_VOLUME:
      return NoticeRoute::Volume;
    case UI_DECODE_PASSWORD:
      return NoticeRoute::DecodePassword;
    case UI_COLOR:
      return NoticeRoute::ColorValues;
    default:
      return NoticeRoute::Drop;
  }
}

CUiDispatcher::CUiDispatcher(CAppContext *context, CUiDispatchHost *host)
    : m_context(context), m_host(host) {}

// `edit` runs with the lock held, so it must not call EditHandlers or Handlers: a QMutex is not
// recursive by default and the thread would wait for itself.
void CUiDispatcher::EditHandlers(const std::function<void(CUiHandlers &)> &edit) {
  QMutexLocker lock(&m_handlersLock);
  edit(m_handlers);
}

// The lock is released before a handler from the copy runs, so a handler may itself edit the
// table; the change counts from the next body.
CUiHandlers CUiDispatcher::Handlers() {
  QMutexLocker lock(&m_handlersLock);
  return m_handlers;
}

int CUiDispatcher::DispatchModuleMessage(ModuleMessage *body) {
  if (!body) return 0;
  if (body->kind != MESSAGE_REPLY && body->kind != MESSAGE_NOTICE) return 0;
  // A copy: a handler may replace itself (a page going away) meanwhile.
  const CUiHandlers handlers = Handlers();
  if (body->kind == MESSAGE_REPLY)
    DispatchReply(body, handlers);
  else
    DispatchNotice(body, handlers);
  return 0;
}

// The handlers get pointers to `request`, a local here, and to the pump's record, which is cleared
// for the next round: one that needs either later must copy it.
void CUiDispatcher::DispatchReply(ModuleMessage *reply, const CUiHandlers &h) {
  ModuleMessage request;
  ClearModuleMessage(&request);
  // The pending entry goes whatever the code: a reply is answered once.
  if (m_context->takePendingRequest(reply->id, &request) != 0) return;
  switch (RouteReply(reply->code)) {
    case ReplyRoute::RealPlay:
      if (h.realPlayResponse) h.realPlayResponse(&request, reply);
      break;
    case ReplyRoute::PtzResult:
      if (h.ptzResult) h.ptzResult(&request, reply);
      break;
    case ReplyRoute::RemoteCfgRead:
      if (h.remoteCfgRead)
        h.remoteCfgRead(request.id, ModuleMessageInt(reply, 44), ModuleMessageInt(reply, 32),
                        reply->result);
      break;
    case ReplyRoute::RemoteCfgWrite:
      if (h.remoteCfgWrite)
        h.remoteCfgWrite(request.id, ModuleMessageInt(reply, 44), ModuleMessageInt(reply, 32),
                         reply->result);
      break;
    case ReplyRoute::Configure:
      if (h.configureResponse) h.configureResponse(&request, reply);
      break;
    case ReplyRoute::ChangeNet:
      if (h.changeNetReply) h.changeNetReply(&request, reply);
      break;
    case ReplyRoute::ChangeIpc:
      if (h.changeIpcReply) h.changeIpcReply(&request, reply);
      break;
    case ReplyRoute::Playback:
      if (h.playbackReply) h.playbackReply(&request, reply);
      break;
    case ReplyRoute::Drop:
      break;
  }
}

void CUiDispatcher::DispatchNotice(ModuleMessage *notice, const CUiHandlers &h) {
  switch (RouteNotice(notice->code)) {
    case NoticeRoute::RealPlay:
      // The live-video handle passes a device-state notice on to the side
      // panel once it has acted on it.
      if (h.realPlayNotice) h.realPlayNotice(notice);
      break;
    case NoticeRoute::Alarm:
      if (h.alarmPush) h.alarmPush(notice);
      break;
    case NoticeRoute::LogEntry:
      // The body is passed by value, so the host's copy does not depend on the record the pump
      // reuses.
      if (ModuleMessageInt(notice, 20) == kOperationLogType)
        m_host->EmitInsertOperateInfo(*notice);
      else
        m_host->EmitInsertAlarmInfo(*notice);
      break;
    case NoticeRoute::PlaybackEvent:
      if (h.playbackMessage) h.playbackMessage(notice);
      break;
    case NoticeRoute::SaveDevice:
      m_host->SaveDevice(ModuleMessageInt(notice, kDeviceIdOffset));
      break;
    case NoticeRoute::SearchProgress:
      if (h.searchProgress)
        h.searchProgress(ModuleMessageInt(notice, 12), ModuleMessageInt(notice, 16),
                         ModuleMessageInt(notice, 20));
      break;
    // A volume reaches the control only from the active live window with its sound on; values of
    // other windows are ignored.
    case NoticeRoute::Volume: {
      const CPlayWndInfo *wnd = m_context->findLiveWnd(ModuleMessageInt(notice, kDeviceIdOffset),
                                                       ModuleMessageInt(notice, 16));
      if (!wnd) break;
      bool soundOn = false;
      int number = -1;
      {
        // Both fields are read under one guard so that they belong together, and the guard ends
        // before the host is called.
        CPlayWndInfo::Guard guard(wnd);
        soundOn = wnd->bSound;
        number = wnd->nWndNo;
      }
      if (soundOn && number == m_context->m_activeLiveWnd)
        m_host->EmitSetAudioVoice(ModuleMessageInt(notice, 20));
      break;
    }
    case NoticeRoute::DecodePassword: {
      // Live windows go to the host under their own number; playback ones need their handler set,
      // or the text is dropped.
      const int window = ModuleMessageInt(notice, 16);
      const QString text =
          m_host->Translate(QStringLiteral("Tip.Please input right decode password!"));
      // The window number comes from the engine: anything outside the live
      // and playback panes is ignored.
      if (window >= 0 && window < kLiveWindows)
        m_host->EmitSetWndMessage(window, 0, text);
      else if (window >= kPlaybackFirstWindow &&
               window < kPlaybackFirstWindow + CAppContext::kPlaybackWnds && h.playbackWndMessage)
        h.playbackWndMessage(window - kPlaybackFirstWindow, text);
      break;
    }
    case NoticeRoute::ColorValues:
      if (h.deviceEvent) h.deviceEvent(notice);
      break;
    case NoticeRoute::Drop:
      break;
  }
}

void CUiDispatcher::RunPump(CInboxWaker *waker, const std::atomic<bool> &stop) {
  ModuleMessage record;
  while (!stop.load()) {
    ClearModuleMessage(&record);
    // Zero means a record was taken: the loop goes round without waiting, so a backlog is emptied
    // in one run, with `stop` looked at between records.
    if (m_context->takeFirstRecord(&record) == 0) {
      DispatchModuleMessage(&record);
      continue;
    }
    // The inbox is looked at again after each wait, whatever ended it.
    waker->Wait(kPumpPeriodMs, stop);
  }
}
