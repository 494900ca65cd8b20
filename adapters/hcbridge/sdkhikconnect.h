#pragma once
// The Hcbridge adapter object: one per process, behind every export. It
// keeps the adapter's handles (HandlePool), the login, live and playback
// records that link them to HCNetSDK's handles, the engine's callbacks and
// the two worker threads (record search, download progress).
#include <QMutex>
#include <QRecursiveMutex>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "cmythread.h"
#include "handlepool.h"
#include "hcnetsdk.h"
#include "hcrules.h"
#include "kvarapi.h"
#include "loginlosswatch.h"
#include "sadp.h"

namespace hcbridge {

struct LoginRecord {
  int32_t liveHandles[64] = {};  // vendor live handle per interface channel, 0 = none
  int32_t alarmHandle = -1;
  char address[32] = {};
  ChannelFacts facts;
};

struct LiveRecord {
  StreamDataCallback callback = nullptr;
  void *user = nullptr;
  int32_t handle = 0;
};

// Units of a live stream that came before its start entered it in the live
// table: HCNetSDK may call the data function before the start returns.
struct EarlyUnits {
  std::vector<std::pair<uint32_t, std::vector<char>>> units;  // data type, bytes
  size_t bytes = 0;
};

struct PlaybackRecord {
  enum Mode { ByFile = 0, ByTimeOrDownload = 1 };
  StreamDataCallback data = nullptr;       // playbacks
  DownloadPosCallback progress = nullptr;  // downloads
  void *user = nullptr;
  int32_t mode = ByFile;
  int64_t total = 0;  // file size, time span in seconds, or 100 for a download
  int64_t start = 0;  // by time: the range's first second since 1970
  int32_t handle = 0;
  int32_t speedSteps = 0;  // from normal, where HCNetSDK's steps took it
};

class SDKHIKConnect {
 public:
  static SDKHIKConnect *Instance();
  static void Destroy();

  bool InitSDK(int32_t sdkId);
  void SetMessageCallback(int32_t kind, void *callback, void *user);
  int32_t LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                      LoginDeviceInfo *info);
  int32_t Logout(int32_t login);
  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                        StreamDataCallback callback, void *user, int32_t *error);
  bool StopRealPlay(int32_t handle);
  int32_t StartTalk(int32_t login, TalkDataCallback callback, void *user);
  bool StopTalk(int32_t talkHandle);
  int32_t SendTalkData(int32_t talkHandle, const char *buffer, int32_t size);
  bool MakeKeyFrame(int32_t login, int32_t channel, int32_t streamFlag);
  int32_t SynDeviceTime(int32_t login);

  bool SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param, void *result);

  int32_t QueryRecordFile(const RecordQueryCond *cond, RecordQueryCallback callback, void *user);
  int32_t PlaybackByRecordFile(int32_t login, const RecordFileInfo *file,
                               StreamDataCallback callback, void *user);
  int32_t PlaybackByTime(int32_t login, int32_t channel, int32_t start, int32_t end,
                         StreamDataCallback callback, void *user);
  int32_t DownLoadByRecordFile(int32_t login, const RecordFileInfo *file, const char *target,
                               DownloadPosCallback callback, void *user);
  bool PlaybackControl(int32_t handle, int32_t a, int32_t b);
  bool PausePlayback(int32_t handle, bool pause);
  bool StopPlayback(int32_t handle);
  bool StopDownLoad(int32_t handle);
  bool SeekPlayBack(int32_t handle, int32_t second, int32_t third);

  bool SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t listenMs);

  // The vendor channel of interface channel `channel` of a login; false when
  // the login is unknown (`known` false) or has no such channel.
  bool VendorChannelOf(int32_t vendorLogin, int32_t channel, int32_t *vendor, bool *known);

  HandlePool &Pool() { return m_pool; }

 private:
  SDKHIKConnect();
  ~SDKHIKConnect();
  SDKHIKConnect(const SDKHIKConnect &) = delete;
  SDKHIKConnect &operator=(const SDKHIKConnect &) = delete;

  static int32_t MessageTrampoline(int32_t command, const char *address, const char *buffer,
                                   uint32_t length, void *user);
  // HCNetSDK's stalls and lost sessions, registered for the adapter's whole
  // life: clearing the alarm message callback leaves them reported.
  static void ExceptionTrampoline(uint32_t type, int32_t login, int32_t handle, void *user);
  // A live stream of HCNetSDK gone silent: reported to the state callback.
  void OnStreamStalled(int32_t vendorLive);
  // A login's session lost: reported to the state callback.
  void OnSessionLost(int32_t vendorLogin);
  // Calls the state callback, read under its lock, when one is set.
  void ReportState(int32_t login, int32_t event, int32_t value);
  static void LiveDataTrampoline(int32_t handle, uint32_t dataType, const uint8_t *buffer,
                                 uint32_t size, void *user);
  static void PlayDataTrampoline(int32_t handle, uint32_t dataType, const uint8_t *buffer,
                                 uint32_t size, void *user);
  static void SearchTrampoline(const SadpDevice *device, void *user);
  static int QueryBody(void *self);
  static int PollBody(void *self);
  void RunQuery();
  void RunPoll();
  // Registers a playback (or a download: it has a progress callback) and
  // starts it; the vendor side is stopped when no adapter handle is left.
  int32_t StartPlayback(int32_t vendor, PlaybackRecord record);
  bool StopStream(int32_t handle, bool download);

  QMutex m_searchMutex;
  QMutex m_loginMutex;
  std::map<int32_t, std::unique_ptr<LoginRecord>> m_logins;  // by vendor login id
  QMutex m_callbackMutex;
  MessageCallback m_messageCallback = nullptr;
  void *m_messageUser = nullptr;
  // Called for a lost session and for a live stream gone silent.
  ConnectionStateCallback m_stateCallback = nullptr;
  void *m_stateUser = nullptr;
  QMutex m_streamMutex;  // the live and playback tables
  std::map<int32_t, LiveRecord> m_lives;
  // By vendor live handle: kept until the live record is in, then handed to
  // its callback ahead of the next unit.
  std::map<int32_t, EarlyUnits> m_early;
  std::map<int32_t, PlaybackRecord> m_playbacks;
  // Held across a query start's check-and-start, so that two starts at
  // once cannot both find the worker idle.
  QMutex m_queryMutex;
  CMyThread m_queryWorker;
  RecordQueryCond m_query;  // the copy the query worker works on
  RecordQueryCallback m_queryCallback = nullptr;
  void *m_queryUser = nullptr;
  // Set once the worker has given its answer: it is only returning then.
  std::atomic<bool> m_queryAnswered{false};
  CMyThread m_pollWorker;
  QRecursiveMutex m_pollRunMutex;  // held while progress is reported
  std::set<int32_t> m_polled;      // vendor download handles, under m_streamMutex
  bool m_polling = false;          // under m_streamMutex
  int32_t m_sdkId = 4;
  SearchDeviceInfo m_found[kMaxSearchDevices];
  int32_t m_foundCount = 0;
  HandlePool m_pool;
  adaptercommon::LoginLossWatch m_loginLoss;
};

}  // namespace hcbridge
