#pragma once
// The Netbridge adapter object: one per process, behind every export. It
// holds the sessions of P2P logins, the live stream table, the alarm states
// and the engine's callbacks, and talks to devices through Vendril (and
// Kalyx for RVP2P port mappings).
#include <QMutex>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "alarmstate.h"
#include "kvarapi.h"
#include "loginlosswatch.h"
#include "seekposition.h"
#include "vendril.h"

class CMyThread;

namespace netbridge {

// One P2P id logged in with kind 3, 5 or 6; outlives its login.
struct SessionRecord {
  char id[64];
  int32_t loginHandle;   // 0 = none
  int32_t mappedPort;    // 0 = none
  int32_t mappingState;  // -24 initially, 0 mapped, -1 login failed; 0 to 2 count as mapped
  int32_t loginKind;
  int32_t spare[4];
};
constexpr int32_t kMappingStateInitial = -24;
constexpr int32_t kMappingStateFailed = -1;

class SDKVendrilConnect {
 public:
  // The process-wide object, created on first use.
  static SDKVendrilConnect *Instance();
  // Vendril clean-up, then deletion of the object.
  static void Destroy();

  bool InitSDK(int32_t sdkId);
  bool InitP2PServerAddress(const char *address, int32_t port, const char *loginName,
                            const char *password, int32_t kind);
  void SetMessageCallback(int32_t kind, void *callback, void *user);

  int32_t LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                      LoginDeviceInfo *info, int32_t *error, int32_t loginKind);
  int32_t Logout(int32_t login);

  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                        StreamDataCallback callback, void *user, int32_t *error);
  bool StopRealPlay(int32_t handle);

  int32_t SdkId() const { return m_sdkId; }

  // Record query: -1 while one runs, else 0 and the worker calls back once.
  int32_t QueryRecordFile(const RecordQueryCond *cond, RecordQueryCallback callback, void *user);

  // The kind of each playback the engine started, by play handle, so that a
  // seek of the other kind's form is refused (0 handles are not noted).
  void NotePlayback(int32_t handle, adaptercommon::PlaybackKind kind);
  void ForgetPlayback(int32_t handle);
  adaptercommon::PlaybackKind PlaybackKindOf(int32_t handle);

  // Configuration translation.
  bool GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size, void *buffer,
                    int32_t waitMs, int32_t value, bool raw);
  bool SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer, int32_t sizeOrFlag,
                    bool raw);

 private:
  SDKVendrilConnect();
  ~SDKVendrilConnect();
  SDKVendrilConnect(const SDKVendrilConnect &) = delete;
  SDKVendrilConnect &operator=(const SDKVendrilConnect &) = delete;

  // Vendril's callbacks; `user` is the adapter object.
  static void ConnStateTrampoline(int32_t login, int32_t event, int32_t value, void *user);
  static void AlarmTrampoline(int32_t login, const VendrilAlarmRecord *record, int32_t size,
                              void *user);
  static int32_t DataTrampoline(int32_t handle, const VendrilFrame *frame, void *user);

  void OnConnState(int32_t login, int32_t event, int32_t value);
  void OnAlarm(int32_t login, const VendrilAlarmRecord &record);
  void OnData(int32_t handle, const VendrilFrame &frame);

  // Session table.
  bool FindSession(const std::string &id, SessionRecord *record);
  bool FindSessionByLogin(int32_t login, SessionRecord *record);
  void StoreSession(const SessionRecord &record);
  // RVP2P port mapping; -1 failed, 0 mapped (record updated), or the login
  // handle of an existing login of the id.
  int32_t MapRvp2pPort(SessionRecord *record);
  void FailSession(SessionRecord *record);

  static int QueryWorkerBody(void *argument);
  void RunQuery(RecordQueryCond *cond);

  int32_t m_sdkId = 0;

  // The record query's worker and the callback it reports to; written before
  // the worker starts, read only by it.
  QMutex m_queryMutex;
  CMyThread *m_queryThread = nullptr;
  RecordQueryCallback m_queryCallback = nullptr;
  void *m_queryUser = nullptr;
  // Set once the worker has given its answer: it is only returning then.
  std::atomic<bool> m_queryAnswered{false};

  // Relay settings of RVP2P logins.
  QMutex m_relayMutex;
  char m_relayAddress[256] = {};
  int32_t m_relayPort = 0;
  char m_relayName[64] = {};
  char m_relayPassword[64] = {};
  int32_t m_mapServer = 0;  // Kalyx mapping server, 0 = none

  QMutex m_sessionMutex;
  std::map<std::string, SessionRecord> m_sessions;

  // A live stream's engine callback. `delivery` is held while the callback
  // runs, so that a stop waits for a frame being delivered and no frame
  // reaches the engine after the stop returns.
  struct LiveEntry {
    StreamDataCallback callback = nullptr;
    void *user = nullptr;
    bool active = true;
    std::recursive_mutex delivery;
  };
  QMutex m_liveMutex;
  std::map<int32_t, std::shared_ptr<LiveEntry>> m_live;

  QMutex m_playbackMutex;
  std::map<int32_t, adaptercommon::PlaybackKind> m_playbackKinds;

  AlarmStateTable m_alarmStates;
  adaptercommon::LoginLossWatch m_loginLoss;

  // The engine's message and connection-state callbacks. Held while one of
  // them runs, so that after unregistration returns no further call comes.
  std::recursive_mutex m_callbackMutex;
  MessageCallback m_messageCallback = nullptr;
  void *m_messageUser = nullptr;
  ConnectionStateCallback m_stateCallback = nullptr;
  void *m_stateUser = nullptr;
};

}  // namespace netbridge
