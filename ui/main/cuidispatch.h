#pragma once
// The user interface's end of the module bus, seen from the dispatch
// thread: which handler owns a reply or notice code, and the loop that
// takes the inbox's records one by one and hands each to its handler.
// Nothing here touches a widget: handlers that change one emit a queued
// signal (the host's emitters).
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>

#include "modulemessage.h"

class CAppContext;
class CInboxWaker;

// Owner of a reply code.
enum class ReplyRoute {
  Drop,
  RealPlay,        // the live-video handle
  PtzResult,       // the live side panel
  RemoteCfgRead,   // the remote-configuration page
  RemoteCfgWrite,  // the remote-configuration page
  Configure,       // the configuration handle
  ChangeNet,       // the device page
  ChangeIpc,       // the device page
  Playback,        // the playback window
};
ReplyRoute RouteReply(int code);

// Owner of a notice code.
enum class NoticeRoute {
  Drop,
  RealPlay,        // the live-video handle
  Alarm,           // the alarm linkage worker
  LogEntry,        // alarm or operator entry of the main window
  PlaybackEvent,   // the playback window
  SaveDevice,      // the data manager keeps what the login read
  SearchProgress,  // the device page
  Volume,          // the live grid's volume control
  DecodePassword,  // a pane shows the wrong-password text
  ColorValues,     // the live side panel
};
NoticeRoute RouteNotice(int code);

// The handles and pages that take records, each set by its owner once it
// exists; an unset entry means "not built (yet)" and its records are
// consumed without effect.
struct CUiHandlers {
  using Pair = std::function<void(ModuleMessage *request, ModuleMessage *reply)>;
  using One = std::function<void(ModuleMessage *notice)>;
  using Answer = std::function<void(int requestId, int word44, int word32, int result)>;

  Pair realPlayResponse;                              // CRealPlayHandle::OnResponse
  One realPlayNotice;                                 // CRealPlayHandle::OnNotice
  Pair configureResponse;                             // CConfigureHandle::OnResponse
  One alarmPush;                                      // CAlarmHandle::Push
  Pair ptzResult;                                     // CRTMonitorOption::OnCommandResult
  One deviceEvent;                                    // CRTMonitorOption::OnDeviceEvent
  Answer remoteCfgRead;                               // the remote-configuration page's read answer
  Answer remoteCfgWrite;                              // ... and its write answer
  Pair changeNetReply;                                // CDeviceManagePage::OnChangeNetReply
  Pair changeIpcReply;                                // CDeviceManagePage::OnChangeIpcReply
  std::function<void(int, int, int)> searchProgress;  // CDeviceManagePage::OnSearchProgress
  Pair playbackReply;                                 // OnPlaybackNotice of the playback window
  One playbackMessage;                                // OnPlaybackMessage of the playback window
  std::function<void(int window, const QString &text)> playbackWndMessage;
};

// What the dispatch asks of the main window.
class CUiDispatchHost {
 public:
  virtual ~CUiDispatchHost();
  virtual void EmitInsertOperateInfo(ModuleMessage body) = 0;
  virtual void EmitInsertAlarmInfo(ModuleMessage body) = 0;
  virtual void EmitSetWndMessage(int window, int grid, const QString &text) = 0;
  virtual void EmitSetAudioVoice(int volume) = 0;
  virtual void SaveDevice(int deviceId) = 0;
  virtual QString Translate(const QString &key) = 0;
};

class CUiDispatcher {
 public:
  static constexpr int kPumpPeriodMs = 10;  // longest wait of an idle pump

  CUiDispatcher(CAppContext *context, CUiDispatchHost *host);

  // Any thread: changes the handler table under its lock.
  void EditHandlers(const std::function<void(CUiHandlers &)> &edit);

  // Routes one body (kind 1 or 2; any other kind is dropped). 0.
  int DispatchModuleMessage(ModuleMessage *body);

  // The dispatch thread's loop: takes the oldest inbox record and
  // dispatches it at once; waits on `waker` (at most the period) when the
  // inbox is empty. Returns when `stop` is set.
  void RunPump(CInboxWaker *waker, const std::atomic<bool> &stop);

  // A copy of the table (handlers that pass a record on to a page).
  CUiHandlers Handlers();

 private:
  void DispatchReply(ModuleMessage *reply, const CUiHandlers &handlers);
  void DispatchNotice(ModuleMessage *notice, const CUiHandlers &handlers);

  CAppContext *m_context;
  CUiDispatchHost *m_host;
  QMutex m_handlersLock;
  CUiHandlers m_handlers;
};
