/*
 * Puts the CHandleHost interface in front of one CMainWidget, so that callers need to know only
 * the interface. The class keeps no state besides the window pointer, and its calls end in the
 * window, in a dialog or dispatcher the window supplies, or in a singleton.
 */
#pragma once
// The main window as the request handles' host: their posts go through the
// window's post, their visible changes through its emitters.
#include "chandlehost.h"

class CMainWidget;

class CMainHandleHost : public CHandleHost {
 public:
  explicit CMainHandleHost(CMainWidget *window) : m_window(window) {}

  // The untyped body goes to the window as it is, and the window's result comes back unchanged.
  int PostModuleMessage(void *body) override;
  void EmitStartReconnectTimer() override;
  void EmitSetWndBtnState(int window, int button, int state) override;
  void EmitCreateDevChannelItem(QTreeWidgetItem *item, long device, int channels, int alarmOuts,
                                bool ipChannels) override;
  void EmitSetDevImage(QTreeWidgetItem *item, int state, bool ipCamera) override;
  void EmitSetChannelImage(QTreeWidgetItem *item, int channel, int state, bool ipChannel,
                           bool alarmOut) override;
  void EmitResetWnd(int window, int grid) override;
  void EmitSetActiveWnd(int window) override;
  // Queued even when called on the GUI thread, so the new count is not yet in force on return.
  void EmitChangeWndNum(int count) override;
  void EmitShowAlarmVideoDlg() override;
  void EmitInsertDeviceToPlaybackDlg(long device, int flag) override;
  void EmitDelGroupDevFromPlaybackDlg(long device, long group, int flags) override;
  void EmitUpdateDevice(long device) override;
  void EmitInsertAlarmInfo(ModuleMessage body) override;
  void EmitInsertOperateInfo(ModuleMessage body) override;
  void EmitSetWndTitle(int window, int grid, const QString &text) override;
  void EmitSetWndMessage(int window, int grid, const QString &text) override;
  void EmitFreshRtMonitor(int window) override;
  void EmitRefreshWndBtnStatus(CPlayWndInfo *wnd) override;
  void EmitShowEmap() override;
  void EmitShowTipMessage(const QString &text) override;
  void EmitRecordStopped(const QString &told, const QString &channel) override;
  void NotifyDeviceLogined(int device) override;
  QString Translate(const QString &key) override;
  void DeviceEvent(ModuleMessage *notice) override;
  // While this is false, AlarmVideoOnAlarm and OpenLinkVideo do nothing.
  bool HasAlarmVideoDlg() override;
  void AlarmVideoOnAlarm(ALARM_LINK_RECORD *record) override;
  void OpenLinkVideo(int device, int channel, int stayTime, int stream, int pane, bool snapshot,
                     const QString &text, int pictureCode) override;
  void EmapAlarm(int device, int channel, int channelType, bool start) override;
  void EmapAlarmEnd(int device) override;

 private:
  // Not owned. It must be non-null and outlive the last call, as all methods except Translate and
  // NotifyDeviceLogined go through it.
  CMainWidget *m_window;
};
