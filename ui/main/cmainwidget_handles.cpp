// The request handles and the monitor-scheme runner, owned by the window:
// built with it, plugged into the dispatch table, stopped at shutdown.
#include "calarmhandle.h"
#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cmainhandlehost.h"
#include "cmainwidget.h"
#include "cplaybackhandle.h"
#include "cprocessmonitorproject.h"
#include "crealplayhandle.h"

void CMainWidget::InstallHandles() {
  m_handleHost.reset(new CMainHandleHost(this));
  CRealPlayHandle *live = CRealPlayHandle::GetInstance();
  CConfigureHandle *configure = CConfigureHandle::GetInstance();
  live->SetHost(m_handleHost.get());
  configure->SetHost(m_handleHost.get());
  CPlaybackHandle *playback = CPlaybackHandle::GetInstance();
  playback->SetHost(m_handleHost.get());
  m_dispatcher->EditHandlers([live, configure, playback](CUiHandlers &h) {
    h.realPlayResponse = [live](ModuleMessage *request, ModuleMessage *reply) {
      live->OnResponse(request, reply);
    };
    h.realPlayNotice = [live](ModuleMessage *notice) { live->OnNotice(notice); };
    h.configureResponse = [configure](ModuleMessage *request, ModuleMessage *reply) {
      configure->OnResponse(request, reply);
    };
    // The playback window takes these first once it exists and hands them
    // on to the handle.
    h.playbackReply = [playback](ModuleMessage *request, ModuleMessage *reply) {
      playback->OnResponse(request, reply);
    };
    h.playbackMessage = [playback](ModuleMessage *notice) { playback->OnNotice(notice); };
  });
  InstallAlarmWorker();
  CLiveHandleCalls calls;
  calls.addAutoLogin = [live](int device) { live->AddAutoLogin(device); };
  calls.removeAutoLogin = [live](int device) { live->RemoveAutoLogin(device); };
  calls.refreshDeviceState = [live](int device) { live->RefreshDeviceState(device); };
  calls.closeDeviceVideos = [live](int device, int handle, int fac) {
    live->CloseDeviceVideos(device, handle, fac);
  };
  SetLiveHandleCalls(calls);
  SetPlanStarter([](const QString &name) {
    XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
    XMLTask *task = scheme ? scheme->FindTaskByName(name.toUtf8().constData()) : nullptr;
    if (!task) return false;
    CProcessMonitorProject *runner = CProjectCommandHandler::GetInstance()->Project();
    runner->SetScheme(task, false);
    return runner->Start();
  });
}

// Device alarms (notice 2) go to the linkage worker, which answers with the
// linkage to act on (notice 4) and the log entry (notice 5).
void CMainWidget::InstallAlarmWorker() {
  CAlarmHandle::GetInstance();
  m_dispatcher->EditHandlers([](CUiHandlers &h) {
    h.alarmPush = [](ModuleMessage *notice) { CAlarmHandle::PushToInstance(notice); };
  });
}

// The worker is a producer of the dispatch thread: it stops first.
void CMainWidget::StopAlarmWorker() {
  m_dispatcher->EditHandlers([](CUiHandlers &h) { h.alarmPush = nullptr; });
  CAlarmHandle::ReleaseInstance();
}

void CMainWidget::StopScheme() { CProjectCommandHandler::ReleaseInstance(); }

void CMainWidget::ReleaseHandles() {
  m_dispatcher->EditHandlers([](CUiHandlers &h) {
    h.realPlayResponse = nullptr;
    h.realPlayNotice = nullptr;
    h.configureResponse = nullptr;
    h.playbackReply = nullptr;
    h.playbackMessage = nullptr;
    h.playbackWndMessage = nullptr;
    // Child widgets outlive the dispatch thread but not the window.
    h.deviceEvent = nullptr;
    h.ptzResult = nullptr;
    h.remoteCfgRead = nullptr;
    h.remoteCfgWrite = nullptr;
  });
  CRealPlayHandle::ReleaseInstance();
  CConfigureHandle::ReleaseInstance();
  CPlaybackHandle::ReleaseInstance();
  m_handleHost.reset();
}
