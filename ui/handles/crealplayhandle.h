#pragma once
// The user interface's side of the live-video, talk and device-login
// modules: turns page actions into module-bus bodies, keeps the window
// records in step with what it asked for, parks an open that has to wait
// for a login, and handles the replies and notices that come back.
//
// Request builders run on the caller's thread (GUI, dispatch or the
// monitor-scheme runner); OnResponse/OnNotice run on the dispatch thread.
// Window records are changed under their guard (CPlayWndInfo::Guard).
#include <QMutex>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <map>

#include "catomiccounter.h"
#include "modulemessage.h"
#include "writefaultstold.h"

class CAppContext;
class CClock;
class CHandleHost;
class CPanegrid;
class CPlayWndInfo;
struct ALARM_LINK_RECORD;

class CRealPlayHandle {
 public:
  // Window kinds of an open (WindowKind).
  enum { kLiveWnd = 1, kAlarmWnd = 2, kSchemeWnd = 3 };
  // Stream types of an open.
  enum { kMainStream = 1, kSubStream = 2 };

  static CRealPlayHandle *GetInstance();
  static void ReleaseInstance();

  CRealPlayHandle();
  ~CRealPlayHandle();
  CRealPlayHandle(const CRealPlayHandle &) = delete;
  CRealPlayHandle &operator=(const CRealPlayHandle &) = delete;

  // ---- Wiring (GUI thread, before use)
  // Where bodies are posted and visible changes are announced; null posts
  // nothing.
  void SetHost(CHandleHost *host);
  CHandleHost *Host() const { return m_host; }
  // The clock alarm panes' stays are measured on; null: the system's.
  void SetClock(CClock *clock) { m_clock = clock; }
  // The live display area's grid, whose pane mouse mode an open resets.
  void SetLiveGrid(CPanegrid *grid);

  // ---- Login
  void LoginDevice(int device);
  void AddAutoLogin(int device);
  void RemoveAutoLogin(int device);
  void RefreshDeviceState(int device);

  // ---- Open and close
  void OpenVideo(int device, int channel, int streamType, int window, int kind, int unused1,
                 int unused2, int unused3, int unused4, int autoStream);
  void SwitchStreamForLayout(int window);
  void CloseVideo(int window, int kind);
  void CloseCameraVideos(int device, int channel);
  // Whether any window showed the device.
  bool CloseWindowsOfDevice(int device, int logoutAfter);
  void CloseDeviceVideos(int device, int loginHandle, int fac);
  void LogoutDevice(int device);
  void NotifyDeviceLost(int device);

  // ---- Talk
  void StartTalk(int device, int talkFormat);
  void StopTalk(int device);

  // ---- Local recording and snapshots
  void StartRecord(CPlayWndInfo *record);
  void StopRecord(CPlayWndInfo *record);
  // 0, or -1 (no manual-record folder) / -2 (drive unreadable) / -3 (the
  // manual-record folder cannot be written) / -4 (its disk is full and no
  // room could be made).
  int RecordAllWindows();
  int ToggleRecord(int window);
  void StopAllRecords();
  // Whether any live window records now (its channel's recording flag).
  bool AnyWindowRecords();
  // False when the live window does not play. `path` is UTF-8.
  bool CaptureWindow(int window, const QString &path, int pictureFormat);
  // What the operator is told when a recording cannot make its file.
  static const char kRecordNotCreatedKey[];
  static const char kRecordStoppedKey[];  // a split's next file not created

  // ---- Sound and colour
  bool OpenSound(CPlayWndInfo *record);
  bool CloseSound(CPlayWndInfo *record);
  bool SetVolume(CPlayWndInfo *record, int volume);
  bool GetVolume(CPlayWndInfo *record);
  bool SetColor(int brightness, int contrast, int saturation, int hue);
  bool GetColor(CPlayWndInfo *record);

  // ---- PTZ and mouse
  void SendPtzCommand(int command, int stopFlag, int speed);
  void MouseClick(int window, int pane, int message, const QPoint &point, int paneWidth,
                  int paneHeight);

  // ---- Parked opens
  int SaveOpenRequest(ModuleMessage body);
  // 0 and the body, or -1 when `number` is not parked.
  int TakeOpenRequest(int number, ModuleMessage *out);

  // ---- Replies and notices (dispatch thread)
  int OnResponse(ModuleMessage *request, ModuleMessage *reply);
  int OnNotice(ModuleMessage *notice);
  void OnLoginReply(ModuleMessage *request, ModuleMessage *reply);
  void OnDeviceState(ModuleMessage *notice);
  void OnOpenResult(ModuleMessage *notice);
  int OnLinkAction(ModuleMessage *notice);
  void OnStreamEvent(ModuleMessage *notice);
  void OnRecordClosed(ModuleMessage *notice);
  void OnDiskFull(ModuleMessage *notice);
  void OnSnapshotResult(ModuleMessage *notice);

 private:
  void Post(ModuleMessage *body);
  void PostForDevice(int code, int kind, int device);
  void ResetPaneMouseMode(int window);
  void PostCloseAndReset(CPlayWndInfo *record);
  // Every change of what a live window shows (an open, a close, a reset, a
  // swap) is told here, so the side panel follows the selected window
  // however it came to play.
  void TellLiveWindowChanged(int window);
  void MarkClosingWhenUnshown(int device, int channel);
  bool ResetDeviceRecords(int device, bool clearPanes);
  ModuleMessage RecordBody(int code, CPlayWndInfo *record);
  int CheckedStartRecord(CPlayWndInfo *record);
  int HostFreeSpace(const QString &folder);
  bool IsRecording(CPlayWndInfo *record);
  QString OpenResultText(int result);
  void SetChannelIcon(int device, int channel, bool playing);
  void ClearChannelWindows(int device, int channel, const QString &text);
  void ClearLostAlarmWindows(int device);
  QString StreamEventText(int error) const;
  void LogOperation(const QString &text);
  // Tells the operator that a recording or snapshot could not make the file
  // at `path`: the text of `key` and the file's folder.
  void TellFileNotCreated(const char *key, const QString &path);
  // Tells that the recording of `channel` of `device`, writing into
  // `path`'s folder, stopped (`key` says why), once until a recording starts
  // again: its end may come with more than one notice. The host keeps the
  // stops of one folder and cause in one notice while it is shown.
  void TellRecordStopped(const char *key, const QString &path, int device, int channel);
  // A channel as the live panes title it: device title, colon, channel name.
  static QString ChannelLabel(int device, int channel);
  static bool PtzRequest(int command, int stopFlag, int speed, int cached, ModuleMessage *body);

  std::map<int, ModuleMessage> m_parked;
  QMutex m_parkLock;
  CAtomicCounter m_parkSeq;
  int32_t SteadyNow() const;

  CHandleHost *m_host = nullptr;
  CClock *m_clock = nullptr;
  QPointer<CPanegrid> m_liveGrid;
  QSet<QString> m_recordStopTold;  // dispatch thread; see TellRecordStopped
  // Live and alarm pictures that could not be saved: one box per folder
  // and cause until a picture is saved there.
  WriteFaultsTold m_snapshotFaultsTold;
};
