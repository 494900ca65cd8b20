#pragma once
// The single top-level window of the client: title strip, page tabs, side
// panel, centre page, alarm ticker; the user interface's end of the module
// bus (request post and the reply/notice dispatch thread); the relays and
// emitters through which pages and engine handles reach each other; the
// shutdown, restart and the live windows of the last exit.
//
// Duties are split over cmainwidget_*.cpp: form and skin (this file's
// .cpp), pages, window (full screen, menu), dispatch, relays, shutdown,
// preview.
#include <QFrame>
#include <QRect>
#include <atomic>
#include <functional>
#include <memory>

#include "cbackuplink.h"
#include "chandlehost.h"
#include "cuidispatch.h"
#include "deviceinfo.h"
#include "panegridtypes.h"

class CAlarmNoticeWidget;
class CAlarmVideoDlg;
class CAppContext;
class CClock;

class CDeviceTreeWidget;
class CDisplayWidget;
class CEMapDlg;
class CInboxWaker;
class CMainWidgetForm;
class CMyThread;
class CPlayBackDlg;
class CPlayWndInfo;
class CRecordStopTips;
class CTipMessageWidget;
class CSubRemoteCfg;
struct CRemoteCfgRequests;
class CUiModuleLink;
class Loadgauge;
class QAction;
class QToolButton;
class QTreeWidgetItem;

// Exit code of the event loop that asks for a restart (also a log-out).
constexpr int kRestartExitCode = 773;

// Calls of the main window into the live-video handle, set by the handle
// once it exists; unset entries do nothing.
struct CLiveHandleCalls {
  std::function<void(int device)> addAutoLogin;        // notice 203
  std::function<void(int device)> removeAutoLogin;     // notice 204
  std::function<void(int device)> refreshDeviceState;  // notice 205
  std::function<void(int device, int loginHandle, int fac)> closeDeviceVideos;
};

class CMainWidget : public QFrame, public CUiDispatchHost, public CBackupNotifier {
  Q_OBJECT
 public:
  // Page numbers of slot_ChangePage and of the playback window's tabs.
  enum Page { kMonitor = 0, kPlayback, kUserManage, kDeviceManage, kBusiness, kSystemManage };

  explicit CMainWidget(QWidget *parent = nullptr);
  ~CMainWidget() override;

  // ---- Module bus (cmainwidget_dispatch.cpp)
  // Any thread. A request (kind 0) gets its id written at byte 8 of the
  // caller's body. 0 in every case.
  int PostModuleMessage(void *body);
  // The table through which handles and pages take their replies/notices.
  CUiDispatcher *Dispatcher() { return m_dispatcher.get(); }
  static int PumpThreadEntry(void *self);
  void PumpThread();
  int DispatchModuleMessage(ModuleMessage *body);
  void StopPumpThread();
  void SetLiveHandleCalls(const CLiveHandleCalls &calls) { m_liveCalls = calls; }
  // The change-of-password and lock-screen dialogs of the system menu, run
  // modally by the given functions (set by the users' pages).
  void SetPlanStarter(std::function<bool(const QString &name)> starter) {
    m_planStarter = std::move(starter);
  }
  void SetRunningPlanName(const QString &name);
  void SetAccountDialogs(std::function<void()> changePassword, std::function<void()> lock) {
    m_passwordDialog = std::move(changePassword);
    m_lockDialog = std::move(lock);
  }

  // ---- Relays (cmainwidget_relays.cpp), GUI thread
  // AddDevice answers a DeviceAddResult, AddGroup and EditGroup a
  // GroupChangeResult: 0, or why the catalogue refused. AddDevices stores
  // all in one write of data.xml and answers for each device; a device is
  // shown and logged in only once stored.
  int AddDevice(DEVICE_INFO device);
  QList<int> AddDevices(QList<DEVICE_INFO> devices);
  int UpdateDevice(DEVICE_INFO device);
  // The data manager's delete result: kDeviceNotStored leaves the device
  // listed, playing and stored as it was.
  int DelDevice(DEVICE_INFO device);
  int AddGroup(GROUP_INFO *group);
  int EditGroup(GROUP_INFO group);
  int DelGroup(GROUP_INFO group);
  void AutoLoginAllDevices();
  void BackupLaunch(bool timeRecord);
  void BackupStart();
  void BackupPause();

  // ---- Emitters: any thread; receivers get copies on the GUI thread.
  void EmitStartReconnectTimer();
  void EmitSetWndBtnState(int window, Btn_type_EX button, int state);
  void EmitCreateDevChannelItem(QTreeWidgetItem *item, long device, int channels, int alarmOuts,
                                bool ipChannels);
  void EmitSetDevImage(QTreeWidgetItem *item, int state, bool ipCamera);
  void EmitSetChannelImage(QTreeWidgetItem *item, int channel, int state, bool ipChannel,
                           bool alarmOut);
  void EmitResetWnd(int window, int grid);
  void EmitSetActiveWnd(int window);
  void EmitShowAlarmVideoDlg();
  void EmitInsertDeviceToPlaybackDlg(long device, int flag);
  void EmitDelGroupDevFromPlaybackDlg(long device, long group, int flags);
  void EmitUpdateDevice(long device);
  void EmitInsertAlarmInfo(ModuleMessage body) override;
  void EmitInsertOperateInfo(ModuleMessage body) override;
  void EmitSetWndTitle(int window, int grid, const QString &text);
  void EmitSetWndMessage(int window, int grid, const QString &text) override;
  void EmitFreshRtMonitor(int window);
  void EmitRefreshWndBtnStatus(CPlayWndInfo *wnd);
  void EmitShowTipMessage(const QString &text, bool show);
  // Any thread: see CRecordStopTips.
  void EmitRecordStopped(const QString &told, const QString &channel);
  void EmitShowEmap();
  void EmitBackStatusChange();
  void EmitSetAudioVoice(int volume) override;

  // ---- Shutdown and the last live windows (cmainwidget_shutdown.cpp,
  // cmainwidget_preview.cpp)
  void LoadPreview();
  void RunDrainThread();
  static int DrainThreadEntry(void *self);
  void DrainThread();
  void CloseAllWork();

  // ---- Window (cmainwidget_window.cpp)
  void SetFullScreen(bool on);
  bool IsFullScreen() const { return m_bFullScreen; }
  void ShowVersion();
  void InitEmap();

  CDeviceTreeWidget *DeviceTree() const { return m_deviceTree; }
  // Current page widget and tab (tests and the screenshot tool).
  QWidget *CurrentCenterWidget() const { return m_curCenterWidget; }
  QToolButton *TabButton(int page) const;
  CMainWidgetForm *Form() const { return m_ui; }
  // The alarm widgets (cmainwidget_alarm.cpp); null until built.
  CAlarmVideoDlg *AlarmVideoDlg() const { return m_alarmVideoDlg; }
  CAlarmNoticeWidget *AlarmNoticeDlg() const { return m_alarmNoticeDlg; }
  // The e-map window, built after login; null before.
  CEMapDlg *EmapDlg() const { return m_emapDlg; }

 signals:
  void sig_AddDevice(long device);
  void sig_DelDevice(long device, long group);
  void sig_UpdateDevice(long device);
  void sig_AddGroupOrg(long group);
  void sig_DelGroupOrg(long group);
  void sig_EditGroupOrg(long group);
  void sig_DelDevTreeItem(QTreeWidgetItem *item, bool removeChildren);
  void sig_SetDevImage(QTreeWidgetItem *item, int state, bool ipCamera);
  void sig_CreateDevChannelItem(QTreeWidgetItem *item, long device, int channels, int alarmOuts,
                                bool ipChannels);
  void sig_SetChannelImage(QTreeWidgetItem *item, int channel, int state, bool ipChannel,
                           bool alarmOut);
  void sig_resetWnd(int window);
  void sig_resetAlarmWnd(int window);
  void sig_startReconnectTimer();
  void sig_showAlarmVideoDlg(bool show);
  void sig_insertDeviceToPlaybackDlg(long device, int flag);
  void sig_delGroupDevFromPlaybackDlg(long device, long group, int flags);
  void sig_EditGroupDevFromPlaybackDlg(long group, int flags);
  void sig_InsertAlarmInfo(long entry);
  void sig_InsertOperateInfo(long entry, QString text);
  void sig_SetWndBtnState(int window, Btn_type_EX button, int state);
  void sig_SetWndMessage(int window, int grid, QString text);
  void sig_SetWndTitle(int window, int grid, QString text);
  void sig_freshRtMonitor(int window);
  void sig_SetAudioVoice(int volume);
  void sig_BackStatusChange();
  void sig_ShowEmap();
  void sig_RefreshWndBtnStatus(CPlayWndInfo *wnd);
  void sig_showTipMessage(QString text);
  void sig_recordStopped(QString told, QString channel);
  void sig_setActiceWnd(int window);
  void sig_addVideoGroup(Video_Channel channel);
  void sig_delVideoGroup(Video_Channel channel);
  void sig_ShowbusPage();

 public slots:
  // Pages (cmainwidget_pages.cpp); the argument is ignored.
  void intPageMonitor(bool = false);
  void intPlayback(bool = false);
  void intPagePersManage(bool = false);
  void intPageDevManage(bool = false);
  void intPageBusManage(bool = false);
  void intPageSysManage(bool = false);
  void slot_ChangePage(int page);
  void translation();

  void on_m_btnFullScreen_clicked(bool on);
  void on_Minibtn_clicked();
  void on_maxBtn_clicked(bool on);
  void slot_KeyBtnClick();
  void slot_ButtonClick(QAction *action);

  // Close request: restart ends the event loop with 773; ask shows the
  // shutdown question first.
  void on_closeBtn_clicked(bool restart = false, bool ask = true);
  void SavePreview();

  void slot_onActiveWnd(int window);
  void slot_setDecVoice(int window, int volume);
  void slot_setVoice(int volume);
  void slot_changeWndNum(int count);
  // The remote configuration page for a device (cmainwidget_remotecfg.cpp).
  void slot_ShowRemoteConfigure(DEVICE_INFO *device);
  void intPageRemoteCfg(ulong device = 0);
  void slot_SendBackUpProgress(int action);
  void slot_showTipMessage(QString text);
  void slot_recordStopped(QString told, QString channel);
  // The alarm widgets (cmainwidget_alarm.cpp).
  void slot_ShowNormal();
  void slot_ShowAlarmpanegrid();
  void slot_ShowAllInfoDlg();
  // The playback window over the main window (cmainwidget_playback.cpp).
  void slot_ShowPlaybackDlg();
  void slot_ShowEmap();

 protected:
  // Only the window object with its signals, emitters and dispatch table:
  // no form, engine, thread or timer (tests of the relays and the dispatch).
  struct SignalsOnly {};
  explicit CMainWidget(SignalsOnly);
  // The request handles, the alarm linkage worker behind notice 2 and the
  // scheme runner (cmainwidget_handles.cpp).
  void InstallHandles();
  void ReleaseHandles();
  void InstallAlarmWorker();
  void StopAlarmWorker();
  // The notice dialog, the alarm-video pop-up and the ticker's wiring
  // (cmainwidget_alarm.cpp).
  void CreateAlarmWidgets();
  void StopAlarmVideo();

  void timerEvent(QTimerEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

  // CUiDispatchHost
  void SaveDevice(int deviceId) override;
  QString Translate(const QString &key) override;

  // CBackupNotifier
  void ShowMessage(const QString &title, const QString &text) override;
  void RunWaitDialog(const QString &text) override;
  void CloseWaitDialog() override;
  void BackStatusChanged() override;
  void CompleteClose(bool restart) override;

 private:
  void CreatePlaybackDlg();
  void InitWidget();
  // Tells the operator which files the load could not read and kept aside.
  void TellFilesKeptAside();
  void SetStyle();
  void ApplyRights();
  bool MayOpenPage(int page) const;
  void ShowCenterPage(QWidget *page, QToolButton *tab, bool withSidePanel);
  QWidget *CreatePage(int page);
  // The device and settings pages, wired to this window
  // (cmainwidget_devices.cpp).
  QWidget *CreateDevicePage();
  QWidget *CreateSystemPage();
  // The business page, wired to this window (cmainwidget_plans.cpp).
  QWidget *CreateBusinessPage();
  void InitModules();
  void InstallEngineHooks();
  // The display area's slots on this window's signals (cmainwidget_live.cpp).
  void ConnectDisplay();
  // The device tree's handlers, wired to this window (cmainwidget_live.cpp).
  void InstallTreeHandlers();
  void StopScheme();
  void LogLogin();
  // The user device model and its five signals, the lock screen and the
  // change of password (cmainwidget_pages.cpp).
  void InitUserPages();
  void CheckClockSync();
  void SwitchTab(QToolButton *tab);
  CRemoteCfgRequests RemoteCfgRequests() const;
  // The live side panel with the device tree, wired to the window's device
  // and group signals and to notice 1 (cmainwidget_live.cpp).
  void CreateLiveSidePanel();
  void InstallDeviceModels();
  void ReleaseDeviceModels();
  // Full screen: the title strip and the side panel return at the edges.
  void ShowEdgeWidgets(const QPoint &pos);
  // `geometry` moved and shrunk into the window's screen's available area.
  QRect InsideScreen(const QRect &geometry) const;

  CMainWidgetForm *m_ui = nullptr;
  QToolButton *m_tabButtons[6] = {};
  QWidget *m_curOptionWidget = nullptr;  // what stands in the side panel
  QWidget *m_curCenterWidget = nullptr;
  QWidget *m_liveSidePanel = nullptr;
  CDisplayWidget *m_displayWidget = nullptr;  // the live page
  CDeviceTreeWidget *m_deviceTree = nullptr;  // in the live side panel
  QMetaObject::Connection m_sidePanelGone;    // clears the side panel's notice handler
  QWidget *m_devicePage = nullptr;
  QWidget *m_systemPage = nullptr;
  QWidget *m_personnelPage = nullptr;
  QWidget *m_businessPage = nullptr;
  CPlayBackDlg *m_playbackDlg = nullptr;     // built with the window
  std::unique_ptr<CRecordStopTips> m_recordStopTips;  // GUI thread
  CAlarmVideoDlg *m_alarmVideoDlg = nullptr;  // the alarm-video pop-up, once built
  CAlarmNoticeWidget *m_alarmNoticeDlg = nullptr;
  CEMapDlg *m_emapDlg = nullptr;             // the e-map window, built after login
  CSubRemoteCfg *m_remoteCfgPage = nullptr;  // built when first opened
  QToolButton *m_curTabButton = nullptr;
  Loadgauge *m_loadGauge = nullptr;

  std::atomic<bool> m_pumpStop{false};
  CMyThread *m_pumpThread = nullptr;
  std::atomic<bool> m_drainStop{false};
  CMyThread *m_drainThread = nullptr;
  QRect m_normalRect;
  QRect m_fullScreenRestore;
  bool m_bFullScreen = false;
  CBackupLink *m_backupLink = nullptr;

  CAppContext *m_context = nullptr;
  CClock *m_clock = nullptr;
  std::unique_ptr<CInboxWaker> m_waker;
  std::unique_ptr<CUiDispatcher> m_dispatcher;
  std::unique_ptr<CUiModuleLink> m_link;
  CLiveHandleCalls m_liveCalls;
  std::unique_ptr<CHandleHost> m_handleHost;
  class QDialog *m_waitDialog = nullptr;
  qint64 m_lastClockTick = 0;
  int m_secondTimer = 0;
  bool m_userFolderMissing = false;
  QPoint m_dragOffset;
  bool m_dragging = false;
  std::function<void()> m_passwordDialog;
  std::function<void()> m_lockDialog;
  // Starts the monitor scheme of that name (the scheme runner, once built);
  // false when none of that name exists.
  std::function<bool(const QString &)> m_planStarter;
};

extern CMainWidget *g_pMainWidget;
