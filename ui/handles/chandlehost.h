#pragma once
// What the request handles ask of the window that owns them: the request
// post and the notifier functions whose signals reach the widgets queued on
// the GUI thread. The main window provides one (CMainHandleHost); tests give
// their own. Every function may be called from any thread; the defaults do
// nothing, so a host implements only what it serves.
#include <QString>

#include "kvarapi.h"
#include "modulemessage.h"

class CPlayWndInfo;
class QTreeWidgetItem;
struct ALARM_LINK_RECORD;

class CHandleHost {
 public:
  virtual ~CHandleHost();

  // Posts a 572-byte body; a request gets its id written at byte 8.
  virtual int PostModuleMessage(void *body);

  virtual void EmitStartReconnectTimer() {}
  virtual void EmitSetWndBtnState(int /*window*/, int /*button*/, int /*state*/) {}
  virtual void EmitCreateDevChannelItem(QTreeWidgetItem * /*item*/, long /*device*/,
                                        int /*channels*/, int /*alarmOuts*/, bool /*ipChannels*/) {}
  virtual void EmitSetDevImage(QTreeWidgetItem * /*item*/, int /*state*/, bool /*ipCamera*/) {}
  virtual void EmitSetChannelImage(QTreeWidgetItem * /*item*/, int /*channel*/, int /*state*/,
                                   bool /*ipChannel*/, bool /*alarmOut*/) {}
  virtual void EmitResetWnd(int /*window*/, int /*grid*/) {}
  virtual void EmitSetActiveWnd(int /*window*/) {}
  // The live grid shows `count` windows a page (the monitor-scheme runner's
  // layout switch).
  virtual void EmitChangeWndNum(int /*count*/) {}
  virtual void EmitShowAlarmVideoDlg() {}
  virtual void EmitInsertDeviceToPlaybackDlg(long /*device*/, int /*flag*/) {}
  virtual void EmitDelGroupDevFromPlaybackDlg(long /*device*/, long /*group*/, int /*flags*/) {}
  virtual void EmitUpdateDevice(long /*device*/) {}
  virtual void EmitInsertAlarmInfo(ModuleMessage /*body*/) {}
  virtual void EmitInsertOperateInfo(ModuleMessage /*body*/) {}
  virtual void EmitSetWndTitle(int /*window*/, int /*grid*/, const QString & /*text*/) {}
  virtual void EmitSetWndMessage(int /*window*/, int /*grid*/, const QString & /*text*/) {}
  virtual void EmitFreshRtMonitor(int /*window*/) {}
  virtual void EmitRefreshWndBtnStatus(CPlayWndInfo * /*wnd*/) {}
  virtual void EmitShowEmap() {}
  // The notice pop-up at the screen's corner (a click into its last line
  // opens the folder that line names).
  virtual void EmitShowTipMessage(const QString & /*text*/) {}
  // The live recording of `channel` (as the panes title it) stopped as
  // `told` says; by default a notice of its own.
  virtual void EmitRecordStopped(const QString &told, const QString &channel);
  // After every successful login reply (the configuration handle's turn).
  virtual void NotifyDeviceLogined(int /*device*/) {}
  // The translated text of a language key.
  virtual QString Translate(const QString &key) { return key; }

  // The live side panel, the alarm-video pop-up and the e-map window, when
  // built; each hands its visible changes to the GUI thread itself.
  virtual void DeviceEvent(ModuleMessage * /*notice*/) {}
  virtual bool HasAlarmVideoDlg() { return false; }
  virtual void AlarmVideoOnAlarm(ALARM_LINK_RECORD * /*record*/) {}
  virtual void OpenLinkVideo(int /*device*/, int /*channel*/, int /*autoStream*/,
                             int /*streamType*/, int /*pane*/, bool /*snapshot*/,
                             const QString & /*text*/, int /*captureKind*/) {}
  virtual void EmapAlarm(int /*device*/, int /*channel*/, int /*channelType*/, bool /*start*/) {}
  virtual void EmapAlarmEnd(int /*device*/) {}
  // Deletes the linkage copy a link record owns.
  virtual void DeleteLinkPolicy(ALARM_LINK_RECORD * /*record*/) {}

  // The recording drive and the local record index (defaults: the real
  // disk and the index of the logged-in user).
  // 0 more than `minimumMiB` free, -2 full, -1 unreadable.
  virtual int HasFreeSpace(const QString &folder, unsigned minimumMiB);
  virtual void RequestRecordCleanup(bool wait);
  virtual bool AddLocalRecord(const RecordFileInfo &entry);
};
