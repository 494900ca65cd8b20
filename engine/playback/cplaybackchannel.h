#pragma once
// One remote playback or download of one device channel: starts it on the
// device's adapter, feeds a playback's stream into the playback window's
// decode channel, and runs a worker that reports a playback's position
// once a second and watches downloads for stalls.
//
// Threads: the playback module's thread starts, seeks, pauses and stops;
// the worker reads the counters; the adapter's threads call the position
// and stream callbacks. The counters are atomics; Stop waits for the worker
// before it stops the adapter, and the worker never calls Stop.
#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>

#include "mediaservices.h"

class CDecodeChannel;
class CMyThread;
class CNetSdkInterface;
class IPlaybackListener;
class QWidget;
struct Series_Play_Info_t;
struct Time_Play_Info_t;

class CPlaybackChannel {
 public:
  enum Kind { kPlayFile = 0, kPlayTime = 1, kDownloadFile = 2, kDownloadTime = 3 };
  // Why a session is stopped: the operator's cancel removes an unfinished
  // download's file; the client's close keeps what came, as a failure does;
  // a seek that starts a playback anew keeps the pane's decode stream open,
  // and with it a clip cut from it.
  enum StopCause { kStopCancel = 0, kStopClose = 1, kStopForSeek = 2 };
  static constexpr int kWorkerPollMs = 5;
  static constexpr int kTargetPathBytes = 256;

  CPlaybackChannel(IPlaybackListener *listener, const MediaServices &services);
  ~CPlaybackChannel();
  CPlaybackChannel(const CPlaybackChannel &) = delete;
  CPlaybackChannel &operator=(const CPlaybackChannel &) = delete;

  // Target of the next download; false when it does not fit the adapter's
  // path buffer (the download would be written elsewhere).
  bool SetTargetPath(const QByteArray &path, bool picture);
  // A download to be shown: once complete and stopped, its file is handed
  // to the services' opener on the GUI thread.
  void SetOpenAfterStop(bool on) { m_openAfterStop = on; }

  // Play handles; 0 = failed. `position` in thousandths of the entry.
  int PlayByFile(bool download, Series_Play_Info_t *session, bool byTime, int position);
  int PlayByTime(bool download, Time_Play_Info_t *session);
  bool SeekByFile(int position, Series_Play_Info_t *session, bool restart);
  bool SeekByTime(Time_Play_Info_t *session, bool restart);
  bool Pause();
  bool Control(int direction, int level);
  bool Stop(StopCause cause = kStopCancel);
  bool SetDisplayMode(int mode, const char *text, QWidget *widget, void *nativeHandle);

  static void DownloadPosCallback(int32_t handle, int32_t total, int32_t done, void *user);
  static void StreamDataCallback(int32_t handle, int32_t type, const char *buffer, int32_t size,
                                 void *user);
  void OnDownloadPos(int32_t total, int32_t done);
  int OnStreamData(int type, const char *buffer, int size);

  int PlayHandle() const { return m_playHandle.load(); }
  int Kind() const { return m_kind.load(); }
  int SessionId() const { return m_sessionId.load(); }
  // The playback window whose decode channel a playback feeds; -1 for a
  // download or an idle channel.
  int Window() const { return m_window.load(); }
  int DeviceId() const { return m_device.load(); }
  // The device went away: a running download ends, reported once as what
  // it is (complete when all its bytes came, else failed); a playback,
  // which gets nothing more, is reported failed at once.
  void OnDeviceLost();
  bool IsPaused() const { return m_paused.load(); }

 private:
  // One pass of the worker's checks at the clock's present second.
  void CheckOnce();
  void Reset();
  void StartWorker();
  void StopWorker();
  static int WorkerBody(void *self);
  void WorkerLoop();
  unsigned NowSeconds() const;  // monotonic, for durations only
  CNetSdkInterface *Adapter() const;
  CDecodeChannel *Decoder() const;
  CDecodeChannel *OpenDecoder() const;
  // Adds the pane and opens a playback port on decode channel 75 + window.
  CDecodeChannel *PrepareDecoder(int window, QWidget *widget, void *nativeHandle);
  void ReleaseDecoder(CDecodeChannel *decoder);
  // The end of a seek's restart: true when the new session got `handle`;
  // otherwise the decode channel `kept` open for it is closed.
  bool Restarted(int handle, CDecodeChannel *kept);
  // The end of every start: a session that got a handle is recorded and
  // watched; one that did not leaves the channel idle.
  int Started(int handle, CDecodeChannel *decoder, int32_t spanStart, int32_t spanEnd);
  bool GetFrameTime(unsigned *out) const;
  // The stream's pictures as its decode channel shows them: the frame time
  // of the picture shown (0 when none tells one) and the pictures decoded.
  struct PictureMark {
    unsigned frame = 0;
    uint64_t pictures = 0;
  };
  PictureMark Pictures() const;
  // A playback lives while new pictures come: a frame time other than the
  // last one seen, or more pictures decoded. Bytes that bring neither (a
  // stream stuck on one time, sound alone, what cannot be decoded) do not
  // hold off the quiet.
  void NoteNewPictures(unsigned now);
  bool GetPosition(int *out, unsigned now);
  // A playback that got no picture since its start, seek or resume for longer
  // than the quiet time has failed: told once as a fault. True when it is
  // over (failed now or before).
  bool FailIfNothingCame(unsigned now);
  // How a session ended is decided once, by the first of the adapter's
  // end, a stall, the device's loss or a stop to see it; true for the
  // caller whose outcome it became.
  bool Decide(int outcome);
  // The end of a session goes out once, whichever path sees it first.
  void ReportEnd(int value);
  // A download ended by anything but its end: whole when all the bytes the
  // adapter counted came, failed otherwise; told to the listener when `tell`.
  void EndUnfinished(const char *why, bool tell);
  // A download whose file cannot be written whole (its folder turned
  // read-only or full, or the file is missing or empty at its end) has
  // failed, whatever the adapter counted: told with the cause.
  bool FailIfTargetUnwritable(bool atEnd);
  // The adapter could not write the download's file: failed at once, told
  // with the cause its folder shows (full, not writable), else a write error.
  void FailAsWriteError();
  // Fails the download for `fault`, told once; false when another outcome
  // came first.
  bool FailForWriteFault(zplatform::WriteFault fault, const char *why);
  void Report(int type, int value);
  void RecordSession(int kind, int sessionId, int device, int channel, int fac);
  // After a download stopped, its file follows the outcome: a whole one
  // keeps its name, a failed one is kept as partial, a cancelled one goes.
  void SettleTarget();
  // Once a second of the clock, on the worker: true when a download's file
  // grew since the last look (a sign of life when its count moves in steps
  // too coarse to show it).
  bool TargetGrewThisSecond(unsigned now);
  // A download's file has bytes: the first time nothing was told yet, its
  // count (0 or its share) is told, so that it reads as running.
  void TellFirstBytes();

  IPlaybackListener *m_listener;
  MediaServices m_services;
  QByteArray m_targetPath;
  QMutex m_targetLock;  // m_targetPath's writes against the worker's reads
  std::atomic<qint64> m_targetBytes{0};
  std::atomic<unsigned> m_targetLookedAt{0};
  QMutex m_countLock;        // a download's count is told under it, in order
  bool m_countTold = false;  // under m_countLock: a count went out since the start

  std::atomic<int> m_kind{0};
  std::atomic<int> m_sessionId{0};
  std::atomic<int> m_playHandle{0};
  std::atomic<bool> m_download{false};
  std::atomic<int> m_device{0};
  int m_channel = 0;
  std::atomic<int> m_window{-1};
  std::atomic<bool> m_paused{false};
  std::atomic<int32_t> m_total{0};
  std::atomic<int32_t> m_done{0};
  std::atomic<int> m_fac{2};
  int m_loginHandle = 0;
  bool m_byTime = false;
  std::atomic<int> m_progress{0};
  std::atomic<unsigned> m_lastReport{0};
  std::atomic<unsigned> m_spanStart{0};
  std::atomic<unsigned> m_spanEnd{0};
  // A playback's last new picture, a download's last sign of life; 0: none
  // since the start, seek or resume.
  std::atomic<unsigned> m_lastSignOfLife{0};
  // What the worker last saw of a playback's pictures (worker only, but for
  // the start that sets it before the worker runs).
  PictureMark m_picturesSeen;
  // The start, seek or resume of a playback: one that has sent nothing is
  // quiet from here.
  std::atomic<unsigned> m_quietFrom{0};
  enum Outcome { kOutcomeOpen = 0, kOutcomeWhole = 1, kOutcomeFailed = 2, kOutcomeCancelled = 3 };
  std::atomic<int> m_outcome{kOutcomeOpen};
  bool m_openAfterStop = false;

  CMyThread *m_worker = nullptr;
  std::atomic<bool> m_stopWorker{false};
  QMutex m_sleepLock;
  QWaitCondition m_sleepWake;
};
