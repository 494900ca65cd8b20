#pragma once
// Live video module (module 1, codes 152-199): one live channel per device
// channel however many panes show it; opens, attaches, closes and swaps
// windows, switches streams, records locally and takes snapshots. Two
// workers run beside the module thread: the disk worker (free space and
// record splitting, from the first recording on) and the stream-event
// worker (streams the adapters report broken).
//
// Locks: the map lock guards the channel map and every channel in it: the
// module thread, the disk worker and the stream-event worker each hold it
// for the whole of what they do to a channel, so none of them can close,
// reopen or delete a channel another is using. It is recursive (handlers
// call the map helpers) and taken before any decode channel's lock, never
// after; the event queue lock and the workers' sleep lock are taken alone.
#include <QByteArray>
#include <QMutex>
#include <QRecursiveMutex>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <map>
#include <vector>

#include "cprocessbase.h"
#include "mediaservices.h"

class CMyThread;
class CNetSdkInterface;
class CRealPlayChannel;
class QWidget;

struct StreamEvent {
  int liveHandle;
  int eventCode;
  int reserved;
};

// A snapshot asked for with an open, waiting for the stream's first picture.
struct PendingSnapshot {
  QByteArray key;
  int device;
  int channel;
  int captureKind;
  QByteArray path;
  unsigned time;
  int passesLeft;
};

class CRealPlayMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_REALPLAY;
  static constexpr int kDiskPeriodMs = 5000;
  static constexpr int kEventPeriodMs = 1000;
  // Worker passes a snapshot on open waits for the stream's first picture.
  static constexpr int kSnapshotPasses = 10;
  // Message-callback kind under which adapters report stream events.
  static constexpr int kStreamEventKind = 10;
  // Window kinds: live grid, alarm pop-up, monitor scheme.
  enum WindowKind { kLiveGrid = 1, kAlarmPopup = 2, kMonitorScheme = 3 };

  explicit CRealPlayMdl(CProcessBase *parent);
  CRealPlayMdl(CProcessBase *parent, const MediaServices &services);
  // Stops both workers, then closes every stream. The owner stops the
  // module thread first.
  ~CRealPlayMdl() override;

  int OnRequest(ModuleMessage *message) override;
  int OnNotice(ModuleMessage *message) override;

  static QByteArray ChannelKey(int device, int channel);

  // Requests; 0 replied, else the result the framework replies with.
  int CloseWindowVideo(ModuleMessage *m);
  int CloseCameraVideo(ModuleMessage *m);
  int CloseDeviceVideos(ModuleMessage *m);
  int SwapWindows(ModuleMessage *m);
  int StartRecord(ModuleMessage *m);
  int StopRecord(ModuleMessage *m);
  int SetDisplayMode(ModuleMessage *m);
  int SwitchStream(ModuleMessage *m);
  // Notices.
  void OpenVideo(const ModuleMessage *m);
  void Capture(const ModuleMessage *m);
  // Writes the picture `channel` shows to `path`: 0 when it was written
  // whole, -1 when there was none to take, else the result of a file that
  // could not be written (the file is removed but for 0).
  int32_t TakeSnapshot(CRealPlayChannel &channel, const QByteArray &path, int pictureFormat);
  void OpenSound(const ModuleMessage *m);
  void CloseSound(const ModuleMessage *m);
  void SetColor(const ModuleMessage *m);
  void GetColor(const ModuleMessage *m);
  void SetVolume(const ModuleMessage *m);
  void GetVolume(const ModuleMessage *m);
  void SetDrawRect(const ModuleMessage *m);
  void SetZoomRect(const ModuleMessage *m);
  void CloseLostDevice(const ModuleMessage *m);

  // Channel map; each takes the map lock for the look-up or change only. A
  // channel found stays valid only while the caller holds the map lock.
  CRealPlayChannel *FindChannel(const QByteArray &key);
  CRealPlayChannel *FindChannelByHandle(int liveHandle);
  void AddChannel(const QByteArray &key, CRealPlayChannel *channel);
  void RemoveChannel(const QByteArray &key);
  void RemoveAllChannels();
  int ChannelCount() const;

  // Notices to the user interface.
  void NotifyOpenResult(int device, int channel, int result, int windowIndex, int kind);
  void NotifyRecordClosed(int device, int channel, int reason, int start, int end,
                          const char *fileName, const char *folder);
  void NotifyRecordClosed(const CRealPlayChannel &channel, int reason);
  // A recording ended because its next file could not be created, or its
  // file stopped taking writes: notice 10 with `result` (-102, or -103 for
  // a full disk) and, at byte 56, the path of that file (no file is named:
  // the last one was told with reason 0 before).
  void NotifyRecordNotCreated(int device, int channel, const QString &path, int32_t result);
  // Ends each recording whose file stopped taking writes (disk worker).
  void StopFailedRecords();
  // The recording of `channel` ended with a file not written whole.
  void NotifyRecordFailed(const CRealPlayChannel &channel, zplatform::WriteFault fault);
  void NotifyDiskFull();
  void NotifySnapshot(int device, int channel, int captureKind, const char *path, unsigned time,
                      int result);

  // Recording and snapshots (crealplaymdl_record.cpp).
  // The extension follows `pictureFormat`; -1 takes the stored format.
  // Empty when no file could be made; when the picture folder refused it,
  // `notCreated` (if given) receives the path it would have had.
  QString MakeSnapshotPath(int device, int channel, int captureKind, unsigned *time,
                           int pictureFormat = -1, QString *notCreated = nullptr);
  int StoredPictureFormat();
  int CheckFreeSpace();
  void SplitRecords();
  void StopAllRecords(int reason);
  void StartDiskWorker();
  void StopDiskWorker();
  bool DiskWorkerRunning() const;

  // Stream events.
  static void StreamEventCallback(int liveHandle, int eventCode, void *user);
  void QueueStreamEvent(int liveHandle, int eventCode);
  void ProcessStreamEvent();
  // Snapshots on open still waiting for a picture, retried by the event
  // worker once a pass; the last pass reports the failure.
  void TakePendingSnapshots();
  int PendingSnapshotCount() const;
  void StartEventWorker();
  void StopEventWorker();

 private:
  static ModuleMessage MakeNotice(int code, int device);
  void Reply(const ModuleMessage *request);
  void WriteFreshState(const QByteArray &key);
  // Stops a running recording and reports it; under the caller's locks.
  void EndRecording(CRealPlayChannel *channel, int reason);
  static int DiskWorkerBody(void *self);
  static int EventWorkerBody(void *self);
  void DiskWorker();
  void EventWorker();
  // Sleeps `ms` on the clock, or until `stop` is set.
  void WorkerSleep(const std::atomic<bool> &stop, int ms);
  void RegisterCallbacks(bool on);

  MediaServices m_services;
  std::vector<CNetSdkInterface *> m_adapters;

  mutable QRecursiveMutex m_mapLock;
  std::map<QByteArray, CRealPlayChannel *> m_channels;

  mutable QMutex m_queueLock;
  std::deque<StreamEvent> m_events;
  std::vector<PendingSnapshot> m_snapshots;  // under m_queueLock

  QMutex m_sleepLock;
  QWaitCondition m_sleepWake;
  QMutex m_workerLock;  // start and stop of the workers
  std::atomic<bool> m_diskStop{false};
  std::atomic<bool> m_diskRunning{false};
  std::atomic<bool> m_eventStop{false};
  std::atomic<bool> m_eventRunning{false};
  CMyThread *m_diskWorker = nullptr;
  CMyThread *m_eventWorker = nullptr;
};
