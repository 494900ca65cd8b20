/*
 * Passes the request handles' calls on to the main window and to what can be reached through it.
 * Most methods hand their arguments to the window's emitter of the same name. Device events go to
 * the dispatcher's handler, texts and finished logins to singletons, and alarm and map calls to
 * the window's dialogs. Where a dialog or handler is absent, the call is dropped without a report
 * to the caller.
 */
#include "cmainhandlehost.h"

#include "calarmvideodlg.h"
#include "cappcontext.h"
#include "cconfigurehandle.h"
#include "cemapdlg.h"
#include "cinitlanguage.h"
#include "cmainwidget.h"

int CMainHandleHost::PostModuleMessage(void *body) { return m_window->PostModuleMessage(body); }
void CMainHandleHost::EmitStartReconnectTimer() { m_window->EmitStartReconnectTimer(); }
// The button arrives as a plain int and is cast to Btn_type_EX here, so callers must pass one of
// that enum's values.
void CMainHandleHost::EmitSetWndBtnState(int window, int button, int state) {
  m_window->EmitSetWndBtnState(window, static_cast<Btn_type_EX>(button), state);
}
void CMainHandleHost::EmitCreateDevChannelItem(QTreeWidgetItem *item, long device, int channels,
                                               int alarmOuts, bool ipChannels) {
  m_window->EmitCreateDevChannelItem(item, device, channels, alarmOuts, ipChannels);
}
void CMainHandleHost::EmitSetDevImage(QTreeWidgetItem *item, int state, bool ipCamera) {
  m_window->EmitSetDevImage(item, state, ipCamera);
}
void CMainHandleHost::EmitSetChannelImage(QTreeWidgetItem *item, int channel, int state,
                                          bool ipChannel, bool alarmOut) {
  m_window->EmitSetChannelImage(item, channel, state, ipChannel, alarmOut);
}
void CMainHandleHost::EmitResetWnd(int window, int grid) { m_window->EmitResetWnd(window, grid); }
void CMainHandleHost::EmitSetActiveWnd(int window) { m_window->EmitSetActiveWnd(window); }
void CMainHandleHost::EmitChangeWndNum(int count) {
  // The local copy lets the queued lambda hold the window and the count by value, so it does not
  // need this host to exist when it runs. With the window as context object, Qt drops the call if
  // the window is destroyed first.
  CMainWidget *window = m_window;
  QMetaObject::invokeMethod(
      window, [window, count] { window->slot_changeWndNum(count); }, Qt::QueuedConnection);
}
void CMainHandleHost::EmitShowAlarmVideoDlg() { m_window->EmitShowAlarmVideoDlg(); }
void CMainHandleHost::EmitInsertDeviceToPlaybackDlg(long device, int flag) {
  m_window->EmitInsertDeviceToPlaybackDlg(device, flag);
}
void CMainHandleHost::EmitDelGroupDevFromPlaybackDlg(long device, long group, int flags) {
  m_window->EmitDelGroupDevFromPlaybackDlg(device, group, flags);
}
void CMainHandleHost::EmitUpdateDevice(long device) { m_window->EmitUpdateDevice(device); }
void CMainHandleHost::EmitInsertAlarmInfo(ModuleMessage body) {
  m_window->EmitInsertAlarmInfo(body);
}
void CMainHandleHost::EmitInsertOperateInfo(ModuleMessage body) {
  m_window->EmitInsertOperateInfo(body);
}
void CMainHandleHost::EmitSetWndTitle(int window, int grid, const QString &text) {
  m_window->EmitSetWndTitle(window, grid, text);
}
void CMainHandleHost::EmitSetWndMessage(int window, int grid, const QString &text) {
  m_window->EmitSetWndMessage(window, grid, text);
}
void CMainHandleHost::EmitFreshRtMonitor(int window) { m_window->EmitFreshRtMonitor(window); }
void CMainHandleHost::EmitRefreshWndBtnStatus(CPlayWndInfo *wnd) {
  m_window->EmitRefreshWndBtnStatus(wnd);
}
void CMainHandleHost::EmitShowEmap() { m_window->EmitShowEmap(); }
void CMainHandleHost::EmitShowTipMessage(const QString &text) {
  m_window->EmitShowTipMessage(text, true);
}

void CMainHandleHost::EmitRecordStopped(const QString &told, const QString &channel) {
  m_window->EmitRecordStopped(told, channel);
}
void CMainHandleHost::NotifyDeviceLogined(int device) {
  CConfigureHandle::GetInstance()->OnDeviceLogined(device);
}
QString CMainHandleHost::Translate(const QString &key) {
  return CInitLanguage::GetInstance()->GetString(key);
}
void CMainHandleHost::DeviceEvent(ModuleMessage *notice) {
  // Works on a copy of the handler set, so the test and the call see the same deviceEvent even if
  // the set is replaced in between.
  const CUiHandlers handlers = m_window->Dispatcher()->Handlers();
  if (handlers.deviceEvent) handlers.deviceEvent(notice);
}

// The pop-up exists from the window's construction until its destruction,
// which comes after the dispatch thread has stopped.
bool CMainHandleHost::HasAlarmVideoDlg() { return m_window->AlarmVideoDlg() != nullptr; }

// Only the device, alarm type and policy are handed on; without a pop-up the record is not even
// read.
void CMainHandleHost::AlarmVideoOnAlarm(ALARM_LINK_RECORD *record) {
  if (CAlarmVideoDlg *popup = m_window->AlarmVideoDlg())
    popup->OnAlarm(record->devID, record->alarmType, record->policy);
}

// Returns nothing when there is no pop-up, so a caller that needs to know must ask
// HasAlarmVideoDlg first.
void CMainHandleHost::OpenLinkVideo(int device, int channel, int stayTime, int stream, int pane,
                                    bool snapshot, const QString &text, int pictureCode) {
  if (CAlarmVideoDlg *popup = m_window->AlarmVideoDlg())
    popup->OpenLinkVideo(device, channel, stayTime, stream, pane, snapshot, text, pictureCode);
}

// Called on the dispatch thread; the window hands the values to the GUI
// thread itself.
void CMainHandleHost::EmapAlarm(int device, int channel, int channelType, bool start) {
  // The device is converted to an unsigned type, so it must not be negative: -1 would arrive as a
  // huge number.
  if (CEMapDlg *map = m_window->EmapDlg())
    map->EmitEmapAlarm(ulong(device), channel, channelType, start ? 1 : 0);
}
// Carries the device alone, where EmapAlarm with start false also names a channel and its type.
void CMainHandleHost::EmapAlarmEnd(int device) {
  if (CEMapDlg *map = m_window->EmapDlg()) map->EmitEmapAlarmEnd(ulong(device));
}
