// The live page: the side panel with the device tree and what keeps it
// current, the display area's signals, and the relays between the grid and
// the live-video handle.
#include <QTreeWidgetItem>

#include "cappcontext.h"
#include "cdecodechannelpool.h"
#include "cdevicemodelbase.h"
#include "cdevicetreehandlers.h"
#include "cdevicetreewidget.h"
#include "cdisplaywidget.h"
#include "cmainwidget.h"
#include "cmydevicelistmodel.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "crtmonitoroption.h"
#include "ctoolswidget.h"

namespace {
// Wires the live page: window signals, often raised on other threads, reach the device tree, its
// side panel and the display grid, while clicks in them come back as window slots. The active
// window number in the context ties the parts together; slot_onActiveWnd sets it and the panel's
// refresh is filtered by it. Panel and display must exist before InstallTreeHandlers and
// ConnectDisplay use them. A window counts as playing when its record's nState equals this value.
constexpr int kLiveState = 1;
}  // namespace

void CMainWidget::CreateLiveSidePanel() {
  auto *panel = new CRTMonitorOption(this);
  m_liveSidePanel = panel;
  m_deviceTree = panel->deviceTree();

  CDeviceTreeWidget *tree = m_deviceTree;
  connect(this, &CMainWidget::sig_AddDevice, tree, &CDeviceTreeWidget::slot_AddDevice);
  connect(this, &CMainWidget::sig_UpdateDevice, tree, &CDeviceTreeWidget::slot_UpdateDevice);
  connect(this, &CMainWidget::sig_DelDevTreeItem, tree, &CDeviceTreeWidget::slot_DeleteDevTreeItem);
  connect(this, &CMainWidget::sig_SetDevImage, tree, &CDeviceTreeWidget::slot_SetDevImage);
  connect(this, &CMainWidget::sig_EditGroupOrg, tree, &CDeviceTreeWidget::slot_EditGroup);
  connect(this, &CMainWidget::sig_CreateDevChannelItem, tree,
          &CDeviceTreeWidget::slot_CreateDevChannelItem);
  connect(this, &CMainWidget::sig_SetChannelImage, tree, &CDeviceTreeWidget::slot_SetChannelImage);

  // Signal joined to signal: the panel passes the new video group on to whoever listens to it.
  connect(this, &CMainWidget::sig_addVideoGroup, panel, &CRTMonitorOption::sig_addVideoGroup);
  connect(panel, &CRTMonitorOption::sig_ChangeWndNum, this, &CMainWidget::slot_changeWndNum);
  connect(panel, &CRTMonitorOption::sig_ShowAlarmPanegrid, this,
          &CMainWidget::EmitShowAlarmVideoDlg);
  connect(this, &CMainWidget::sig_freshRtMonitor, panel, [this, panel](int window) {
    // The panel shows the active window only: with window 2 active, a refresh for window 5 is
    // dropped here, though the display still gets it.
    if (window == m_context->m_activeLiveWnd) panel->SetActiveWindow(window);
  });
  CToolsWidget *tools = panel->toolsWidget();
  connect(tools, &CToolsWidget::sig_ShowEmap, this, &CMainWidget::sig_ShowEmap);
  connect(tools, &CToolsWidget::sig_BackupLaunch, this, &CMainWidget::BackupLaunch);
  connect(tools, &CToolsWidget::sig_BackupPause, this, &CMainWidget::BackupPause);
  connect(tools, &CToolsWidget::sig_BackupStart, this, &CMainWidget::BackupStart);
  connect(this, &CMainWidget::sig_BackStatusChange, tools, &CToolsWidget::slot_BackStatusChange);

  // The dispatch thread reaches the panel only while it exists.
  m_dispatcher->EditHandlers([panel](CUiHandlers &h) {
    // Runs on the dispatch thread, not the GUI thread, so OnDeviceEvent must be fit to be called
    // there.
    h.deviceEvent = [panel](ModuleMessage *notice) { panel->OnDeviceEvent(notice); };
    h.ptzResult = [panel](ModuleMessage *request, ModuleMessage *reply) {
      panel->OnCommandResult(request, reply);
    };
  });
  CUiDispatcher *dispatcher = m_dispatcher.get();
  // The lambda holds a bare dispatcher pointer, and the window's members are destroyed before its
  // child widgets. The connection is kept so that it can be cut before the dispatcher goes.
  m_sidePanelGone = connect(panel, &QObject::destroyed, this, [dispatcher] {
    dispatcher->EditHandlers([](CUiHandlers &h) {
      h.deviceEvent = nullptr;
      h.ptzResult = nullptr;
    });
  });
}

void CMainWidget::InstallDeviceModels() {
  // The device models of the pages follow this window's device and group
  // signals; the shared one is built now, with the catalogue just loaded.
  SetDeviceSignalSource(this);
  // Comes after the signal source is set, so that the model can find this window when it is built.
  CMyDeviceListModel::instance();
}

void CMainWidget::ReleaseDeviceModels() {
  // Reverse of the install order: the shared model goes while its signal source is still set.
  CMyDeviceListModel::destroyInstance();
  SetDeviceSignalSource(nullptr);
}

// Needs the tree from CreateLiveSidePanel. The handlers are given two calls into the window, so a
// group edited in the tree takes the same EditGroup path as one edited on the device page.
void CMainWidget::InstallTreeHandlers() {
  CDeviceTreeHandlers::Calls calls;
  calls.showRemoteConfigure = [this](DEVICE_INFO *device) { slot_ShowRemoteConfigure(device); };
  calls.editGroup = [this](GROUP_INFO group) { return EditGroup(group); };
  auto *handlers = new CDeviceTreeHandlers(m_deviceTree, calls);
  // The tree and the side panel can both ask for another window count; both requests end in
  // slot_changeWndNum.
  connect(m_deviceTree, &CDeviceTreeWidget::sig_ChangeWndNum, this,
          &CMainWidget::slot_changeWndNum);
  connect(this, &CMainWidget::sig_addVideoGroup, handlers,
          &CDeviceTreeHandlers::slot_AddVideoGroup);
  connect(this, &CMainWidget::sig_delVideoGroup, handlers,
          &CDeviceTreeHandlers::slot_DelVideoGroup);
}

void CMainWidget::ConnectDisplay() {
  CDisplayWidget *display = m_displayWidget;
  connect(this, &CMainWidget::sig_resetWnd, display, &CDisplayWidget::slot_resetWnd);
  connect(this, &CMainWidget::sig_startReconnectTimer, display,
          &CDisplayWidget::slot_startReconnectTimer);
  connect(this, &CMainWidget::sig_SetWndBtnState, display, &CDisplayWidget::slot_SetWndBtnState);
  connect(this, &CMainWidget::sig_SetWndMessage, display, &CDisplayWidget::slot_SetMessage);
  connect(this, &CMainWidget::sig_SetWndTitle, display, &CDisplayWidget::slot_SetWindTitle);
  connect(this, &CMainWidget::sig_RefreshWndBtnStatus, display,
          [display](CPlayWndInfo *wnd) { display->refreshWndStatus(wnd); });
  connect(this, &CMainWidget::sig_setActiceWnd, display, &CDisplayWidget::slot_setActiveWnd);
  // Told after every recording start or stop the live module answers.
  connect(this, &CMainWidget::sig_freshRtMonitor, display, &CDisplayWidget::ShowRecordingState);
  connect(this, &CMainWidget::sig_SetAudioVoice, this, &CMainWidget::slot_setVoice);
}

void CMainWidget::slot_onActiveWnd(int window) {
  if (window < 0 || window >= CAppContext::kLiveWnds) return;
  // Read before it is overwritten, because the sound is switched only when the active window
  // really changes.
  const int previous = m_context->m_activeLiveWnd;
  m_context->m_activeLiveWnd = window;
  if (!m_displayWidget) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  bool live, sound;
  {
    // State and sound flag are copied under one guard so that they belong together, and the guard
    // is released before the display and the live handle are called.
    CPlayWndInfo::Guard guard(record);
    live = record->nState == kLiveState;
    sound = record->bSound;
  }
  // While a talk is running, the choice of window leaves the sound alone.
  const bool talking = m_context->m_talkDevice != 0;
  CDecodeChannelPool *pool = CDecodeChannelPool::GetInstance();
  if (live) {
    m_displayWidget->refreshWndStatus(record);
    // With no talk, going from window 1 to playing window 3 opens its sound and asks for its
    // volume if bSound is set, else silences the pool. Choosing window 3 again only refreshes the
    // buttons.
    if (!talking && previous != window) {
      if (sound) {
        CRealPlayHandle::GetInstance()->OpenSound(record);
        CRealPlayHandle::GetInstance()->GetVolume(record);
      } else if (pool) {
        pool->StopAllSound();
      }
    }
  } else {
    m_displayWidget->refreshWndStatus(nullptr);
    // No test for a change here: choosing an idle window stops the sound even if it was already
    // the active one.
    if (!talking && pool) pool->StopAllSound();
  }
  // The cast gives null for a panel not yet built, and the step is then skipped.
  if (auto *panel = qobject_cast<CRTMonitorOption *>(m_liveSidePanel))
    panel->SetActiveWindow(window);
}

void CMainWidget::slot_setDecVoice(int window, int volume) {
  if (window < 0 || window >= CAppContext::kLiveWnds) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  bool playing;
  {
    CPlayWndInfo::Guard guard(record);
    playing = record->nState == kLiveState && record->bSound;
  }
  // A volume for a window that is idle or muted is dropped, not stored for later. The call is made
  // after the guard is released.
  if (playing) CRealPlayHandle::GetInstance()->SetVolume(record, volume);
}

void CMainWidget::slot_setVoice(int volume) {
  // Puts a volume reported by the engine on the display's control; before the live page exists
  // there is nothing to show.
  if (m_displayWidget) m_displayWidget->SetVoiceValue(volume);
}

void CMainWidget::slot_changeWndNum(int count) {
  if (m_displayWidget) m_displayWidget->setPageNum(count);
}
