#pragma once
// The user interface's side of playback: record queries, remote playback and
// downloads by file or by time in the nine playback windows (posted to the
// playback module), local record files played on the windows' own decode
// channels, and the day's time line of a by-time window.
//
// Builders run on the GUI thread; OnResponse and OnNotice on the dispatch
// thread; the end-of-file receiver on the player's thread. What the
// playback window shows changes through the signals (queued to it).
#include <QtGui/qrgb.h>

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

class QTimer;

#include "modulemessage.h"
#include "playapi.h"
#include "seriesplayinfo.h"
#include "timeplayinfo.h"
#include "zwritefault.h"

class CDecodeChannel;
class CDecodeChannelPool;
class CHandleHost;
class CPlayWndInfo;
struct QD_Record_Result_Info;

class CPlaybackHandle : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWindows = 9;
  static constexpr int kFirstDecodeChannel = 75;  // decode channel of window 0
  static constexpr int kTimelineBytes = 345600;
  static constexpr int kFastest = 8192;
  static constexpr int kSlowest = 128;
  // Byte offsets of the request bodies.
  static constexpr int kSessionOffset = 16;
  static constexpr int kKindOffset = 20;
  static constexpr int kDirectionOffset = 24;
  static constexpr int kLinkedOffset = 28;
  static constexpr int kFlagOffset = 40;
  static constexpr int kValueOffset = 44;
  static constexpr int kWindowOffset = 48;
  static constexpr int kTargetOffset = 56;
  static constexpr int kTargetWidth = 256;
  // Session kinds (byte 20).
  enum Kind { kPlayFile = 0, kPlayTime = 1, kDownloadFile = 2, kDownloadTime = 3 };
  // Download task states the playback window shows.
  enum DownloadState { kDownloadWaiting = 0, kDownloadLoading = 1, kDownloadFailed = 4 };

  static CPlaybackHandle *GetInstance();
  static void ReleaseInstance();

  CPlaybackHandle();
  ~CPlaybackHandle() override;

  // Where bodies are posted; null posts nothing.
  void SetHost(CHandleHost *host);
  // The decode channels of the windows (default: the process-wide pool).
  void SetDecodePool(CDecodeChannelPool *pool);

  void QueryRecordFile(int queryId, int flag);
  bool StartFilePlayback(Series_Play_Info_t *session);
  bool StartFileDownload(Series_Play_Info_t *session, const QString &target);
  bool StopFilePlayback(int requestId, bool final, int nextIndex);
  bool StopFileDownload(int requestId);
  bool StartTimePlayback(Time_Play_Info_t *session);
  bool StartTimeDownload(Time_Play_Info_t *session, const QString &target);
  bool StopTimePlayback(int requestId);
  bool StopTimeDownload(int requestId);
  bool SeekWindow(int window, int position);
  bool SeekAllByTime(const Time_Play_Info_t *session);
  bool PauseWindow(int window);
  bool PlayFast(int window);
  bool PlaySlow(int window);
  void StopWindow(int window);
  void StartTimePlaybackAll(const QList<Time_Play_Info_t> &sessions);
  void StopAllWindows();

  bool PlayLocalFile(Series_Play_Info_t session, bool isNew);
  bool SetWindowSound(int window, bool on);
  bool SetWindowVolume(int window, int volume);
  int GetWindowVolume(int window);
  // False when no picture was written; *fault then says whether its file
  // could not be written, and why.
  bool CaptureWindow(int window, const QString &path, int pictureType,
                     zplatform::WriteFault *fault = nullptr);
  // The device time of the picture `window` shows; invalid without one.
  QDateTime ShownFrameTime(int window);
  // Starts (`on`) or ends the clip of `window`. A start that fails leaves
  // no clip (the button shows none); *fault says when its file could not
  // be written, and why.
  bool RecordClip(int window, const QString &path, int fileType, bool on,
                  zplatform::WriteFault *fault = nullptr);
  // Every clip whose file stopped taking writes ends now (sig_clipEnded with
  // the cause). Runs on the GUI thread's clip watch while clips are cut.
  void EndFailedClips();
  bool SetDrawRect(int window, int x1, int y1, int x2, int y2);
  bool SetZoomRect(int window, int x1, int y1, int x2, int y2, bool on);

  int OnResponse(ModuleMessage *request, ModuleMessage *reply);
  int OnNotice(ModuleMessage *notice);
  // The player's end of a local file on decode channel `port`.
  void OnFileEnd(int port);

  // Paints `colors` (kTimelineSeconds entries) grey, then the part of
  // `day` of each entry of `result` (may be null) in the colour of its
  // record type.
  static void FillTimeline(QRgb *colors, const QD_Record_Result_Info *result, const QDate &day);
  // The direction and level request 407 carries for `speed`; false for a
  // speed outside the steps.
  static bool SpeedStep(int speed, int *direction, int *level);

  int TimePlaybackCount() const { return m_timePlaybacks.load(); }
  bool SyncMode() const { return m_sync.load(); }

 signals:
  // What the bar shows over the active window has changed: its playback
  // started or failed, or synchronous play began or ended.
  void sig_activeWnd(int window);
  // The tool-bar buttons of a window go back to their idle look.
  void sig_resetWndBtnStatus(int window);
  // A download's task changes state (text translated).
  void sig_downLoadStatus(int requestId, int state, const QString &text);
  // The clip of `window` has ended, whatever ended it (the clip button, a
  // stop, the end of what played, a failure): its file `path` is closed.
  // `fault` is a zplatform::WriteFault: not None when the clip stopped
  // because its file could not be written (it holds what came before).
  void sig_clipEnded(int window, const QString &path, int fault);
  // The local record file `path` could not be played in `window`, however
  // it was asked for (chosen, found by the local search, next in its list);
  // `fault` is a LocalFileFault, why; `error` the errno of a read that
  // failed, 0 when none is known.
  void sig_localFileRefused(int window, const QString &path, int fault, int error);
  // The playback of the local record file `path` in `window` was ended by
  // the player because the file could not be read any more (`error`, an
  // errno); its list goes on with the next file.
  void sig_localFileStopped(int window, const QString &path, int error);
  // A local record file, the first of its list or a later one, opens in
  // `window`: shown until its first picture covers it.
  void sig_localFileOpening(int window);
  // The start of the playback `playId` of `device` in `window` was refused
  // by the engine with `result`, and the pane freed by it.
  void sig_startRefused(int window, int device, int playId, int result);

 private:
  static CPlayWndInfo *Window(int window);
  CDecodeChannel *DecodeChannel(int window);
  // The channel a snapshot, clip or local pause of `window` uses.
  CDecodeChannel *OwnerChannel(int window);
  void Post(ModuleMessage *body);
  void PostStart(int requestId, int kind, int byTimeFlag, const QString &target);
  void PostStop(int requestId, int kind, int linked, int final, int window);
  bool ChangeSpeed(int window, bool faster);
  // Frees the window record and the linked one while they still carry
  // playback `playId`; false when another playback has taken the window.
  static bool ResetWindow(CPlayWndInfo *wnd, int playId);
  static int LinkedNumber(const CPlayWndInfo *wnd);
  // Ends the clip `window` cuts, if any, before its playback stops: the
  // file is closed at once and its end told (sig_clipEnded) once.
  void EndClip(int window);
  void EmitActiveIf(int window);
  // Plays the session's current file in its window; a file that does not
  // play is refused (RefuseLocalFile) and false returned.
  bool PlayLocalEntry(const Series_Play_Info_t &session);
  // Logs and tells that the local file `path` (UTF-8) does not play, and
  // why, judged from the fault `channel` (may be null) kept of its open.
  void RefuseLocalFile(int window, const QByteArray &path, CDecodeChannel *channel);
  // The fault the player keeps of the last file open or playback on
  // `channel`; all zero when it kept none.
  static playapi::FileFault FileFaultOf(CDecodeChannel *channel);
  void OnStartReply(const ModuleMessage *request, const ModuleMessage *reply);
  void OnStopReply(const ModuleMessage *request);
  // One by-time playback fewer; synchronous play ends when no window plays
  // by time any more.
  void TimePlaybackEnded();
  // Synchronous play on or off; a change is told through sig_activeWnd with
  // the active window, whose bar it changes.
  void SetSyncMode(bool on);

  CHandleHost *m_host = nullptr;
  CDecodeChannelPool *m_pool = nullptr;
  std::atomic<int> m_timePlaybacks{0};
  std::atomic<bool> m_sync{false};
  QMutex m_clipLock;  // the clip paths: the GUI thread starts clips, any thread ends them
  QString m_clipPaths[kWindows];  // the clip each window cuts, empty when none
  QTimer *m_clipWatch = nullptr;  // GUI thread: runs while a clip is cut
  // Per window, bumped by every stop: the next file of a list, queued at a
  // file's end, opens only while it is unchanged since then.
  std::atomic<unsigned> m_stops[kWindows] = {};
};
