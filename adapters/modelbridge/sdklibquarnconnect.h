#pragma once
// The Modelbridge adapter object: one per process, reached by every export.
// It hands libquarn's own handles to the engine unchanged and keeps one
// stream record per live stream, playback and download.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "cdecodeconvert.h"
#include "downloadwatchdog.h"
#include "kvarapi.h"
#include "loginlocks.h"
#include "loginlosswatch.h"
#include "seekposition.h"

class CClock;

namespace modelbridge {

struct StreamRecord {
  StreamDataCallback dataCallback = nullptr;
  DownloadPosCallback posCallback = nullptr;
  void *user = nullptr;
  bool recording = false;
  std::unique_ptr<CDecodeConvert> recorder;
  std::unique_ptr<CDownloadWatchdog> watchdog;
  WatchdogMark mark;
  uint32_t total = 0;
  uint32_t received = 0;
  bool stalled = false;  // the watchdog saw no bytes for its limit; bytes clear it
  // The file stopped taking bytes: the download counts no further and never
  // reads complete, so that the engine fails it and keeps what came.
  bool writeFailed = false;
  // Which seeks the stream takes (live video and downloads none).
  adaptercommon::PlaybackKind kind = adaptercommon::PlaybackKind::None;
  int32_t speedSteps = 0;  // from normal, where the library's steps took it
};

constexpr int32_t kErrorDataFunction = -10009;

class SDKLibquarnConnect {
 public:
  static SDKLibquarnConnect *Instance();
  static void Destroy();
  // The clock of download watchdogs (tests drive their own).
  static void SetClock(CClock *clock);

  bool InitSDK(int32_t sdkId);
  void UnInitSDK();
  void SetMessageCallback(int32_t kind, void *callback, void *user);
  int32_t LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                      LoginDeviceInfo *info, int32_t *error);
  int32_t Logout(int32_t login);
  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                        StreamDataCallback callback, void *user, int32_t *error);
  bool StopRealPlay(int32_t handle);
  int32_t StartTalk(int32_t login, TalkAudioFormat *format, TalkDataCallback callback, void *user);
  bool StopTalk(int32_t handle);
  int32_t SendTalkData(int32_t handle, const char *buffer, int32_t size);
  bool MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType);
  bool SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param, void *result,
                   int32_t flag);
  int32_t SynDeviceTime(int32_t login);
  bool SearchDevice(SearchDeviceInfo *devices, int32_t *count);

  bool GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size, void *buffer,
                    int32_t waitMs);
  bool SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer, int32_t sizeOrFlag);

  int32_t QueryRecordFile(const RecordQueryCond *cond, RecordQueryCallback callback, void *user);
  int32_t PlaybackByRecordFile(int32_t login, const RecordFileInfo *file,
                               DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                               void *user);
  int32_t PlaybackByTime(int32_t login, int32_t channel, int32_t start, int32_t end,
                         DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                         void *user);
  int32_t DownLoadByRecordFile(int32_t login, const RecordFileInfo *file, const char *target,
                               DownloadPosCallback posCallback, void *user);
  bool PlaybackControl(int32_t handle, int32_t direction, int32_t steps);
  bool PausePlayback(int32_t handle, bool pause);
  bool SeekPlayBack(int32_t handle, int32_t second, int32_t third);
  bool StopPlayback(int32_t handle);
  bool StopDownLoad(int32_t handle);
  // Sets a stream record's total by handle.
  void SetStreamTotal(int32_t handle, uint32_t total);

  // Library-thread entry points.
  static void StateTrampoline(int32_t login, int32_t event, int32_t parameter, void *user);
  static int32_t MessageTrampoline(int32_t type, int32_t login, const char *buffer, int32_t length,
                                   int32_t value1, int32_t value2, void *user);
  static void DataTrampoline(int32_t handle, int32_t dataType, const char *buffer, int32_t size,
                             void *user);
  static void EndTrampoline(int32_t handle, int32_t reason, int32_t value, void *user);

 private:
  SDKLibquarnConnect() = default;
  void OnData(int32_t handle, int32_t dataType, const char *buffer, int32_t size);
  // Hands a block to its stream record; false when the handle has none.
  // Under the stream mutex; false when the handle has no record.
  bool DeliverData(int32_t handle, int32_t dataType, const char *buffer, int32_t size);
  void OnDownloadEnd(int32_t handle);
  // Closes a finished download; false when the handle has no record. Under
  // the stream mutex.
  bool FinishDownload(int32_t handle);
  // A download whose file stopped taking bytes: closed, counted no further.
  void FailRecording(int32_t handle, StreamRecord &s);
  // Tells the engine at once that the download's file could not be written.
  void TellWriteFailed(int32_t handle, const StreamRecord &s);
  class PendingStart;
  void OnWatchdogPass(int32_t handle, int64_t nowMs);
  void RunQuery();
  void RunRecordingQuery(RecordFileInfo *entries, int32_t *count);
  void RunPictureQuery(RecordFileInfo *entries, int32_t *count);
  bool StopStream(int32_t handle, bool download);
  // Enters a new stream record for a library handle (0: nothing) under the
  // stream mutex, which the caller holds; answers the handle.
  int32_t EnterStream(int32_t handle, StreamDataCallback dataCallback,
                      DownloadPosCallback posCallback, void *user,
                      adaptercommon::PlaybackKind kind = adaptercommon::PlaybackKind::None);
  bool ReadConfig(int32_t login, int32_t code, int32_t channel, void *buffer, int32_t waitMs);
  bool WriteConfig(int32_t login, int32_t code, int32_t channel, void *buffer);

  // Live, playback and download starts of one login run one at a time.
  LoginLocks m_startLocks;
  // Guards the engine's message and state callbacks, set on engine threads
  // and read on the library's.
  QMutex m_callbackMutex;
  MessageCallback m_messageCallback = nullptr;
  void *m_messageUser = nullptr;
  // Held across a query start's check-and-start, so that two starts at
  // once cannot both find the worker idle.
  QMutex m_queryMutex;
  std::unique_ptr<QThread> m_queryWorker;
  ConnectionStateCallback m_stateCallback = nullptr;
  void *m_stateUser = nullptr;
  RecordQueryCallback m_queryCallback = nullptr;
  void *m_queryUser = nullptr;
  // Set once the worker has given its answer: it is only returning then.
  std::atomic<bool> m_queryAnswered{false};
  RecordQueryCond m_queryCond{};
  int32_t m_sdkId = 0;
  adaptercommon::LoginLossWatch m_loginLoss;
  QMutex m_streamMutex;
  // Playback and download starts in flight, under the stream mutex: a block
  // that comes before its start has entered the record waits on
  // m_streamEntered instead of being lost.
  int m_startsInFlight = 0;
  QWaitCondition m_streamEntered;
  std::map<int32_t, std::unique_ptr<StreamRecord>> m_streams;
};

}  // namespace modelbridge
