#pragma once
// Inner working of the Vendril stand-in: login sessions over the simulator's
// wire protocol, one reader thread per session (replies, alarm events,
// disconnection) and one per live stream (framed units to the callback).
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "simwire.h"
#include "vendril.h"

namespace vendril {

class Client {
 public:
  static Client &instance();

  int32_t init(VendrilConnStateCallback callback, void *user);
  void cleanup();
  int32_t setConnectTime(int32_t waitMs, int32_t tries);
  int32_t login(const char *address, uint16_t port, const char *user, const char *password,
                VendrilDeviceInfo *info, int32_t flags, int32_t *error, int32_t waitMs);
  int32_t logout(int32_t login);
  int32_t setAlarmCallback(VendrilAlarmCallback callback, void *user);
  int32_t alarmChannel(int32_t login, bool open);
  int32_t startLive(int32_t login, const VendrilClientInfo *client, int32_t waitMs);
  int32_t stopLive(int32_t handle);
  int32_t setStreamCallback(int32_t handle, VendrilStreamCallback callback, void *user);
  int32_t clearStreamCallback(int32_t handle);
  int32_t makeKeyFrame(int32_t login, int32_t channel, int32_t subStream);
  int32_t enableAudio(int32_t handle, int32_t enable);
  int32_t ptzControl(int32_t login, int32_t channel, int32_t command, int32_t v1, int32_t v2,
                     int32_t v3, uint8_t stop);
  int32_t findRecord(int32_t login, const VendrilTimeCond *condition, VendrilRecordEntry *page,
                     int32_t pageSize, int32_t *count, int32_t waitMs);
  int32_t getConfig(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size,
                    int32_t *returned, int32_t waitMs);
  int32_t setConfig(int32_t login, int32_t command, int32_t channel, const void *buffer,
                    int32_t size, int32_t waitMs);
  int32_t deviceControl(int32_t login, int32_t action, int32_t waitMs);
  int32_t searchDevice(void *buffer, int32_t size, int32_t *bytes, int32_t waitMs);
  int32_t p2pPrepare(const char *id);
  int32_t p2pRelease(const char *id);

 private:
  struct Session;
  struct Live;

  Client() = default;
  std::shared_ptr<Session> session(int32_t login);
  bool sessionInfo(int32_t login, VendrilDeviceInfo *info);
  bool request(Session &s, uint16_t type, const simwire::Fields &fields, int waitMs,
               simwire::Message *reply);
  // request() on the session of `login`, with the last error set on failure.
  bool call(int32_t login, uint16_t type, const simwire::Fields &fields, int32_t waitMs,
            simwire::Message *reply);
  void readSession(std::shared_ptr<Session> s);
  void readLive(std::shared_ptr<Live> live);
  bool resolve(const std::string &id, const std::string &kind, std::string *address,
               uint16_t *port);
  void stopLiveObject(const std::shared_ptr<Live> &live);
  int effectiveWait(int32_t waitMs) const;

  std::mutex m_mutex;  // guards the tables and callbacks below
  bool m_initialised = false;
  VendrilConnStateCallback m_connCallback = nullptr;
  void *m_connUser = nullptr;
  VendrilAlarmCallback m_alarmCallback = nullptr;
  void *m_alarmUser = nullptr;
  int m_connectWaitMs = 5000;
  int m_connectTries = 1;
  int32_t m_nextHandle = 1;
  std::map<int32_t, std::shared_ptr<Session>> m_sessions;
  std::map<int32_t, std::shared_ptr<Live>> m_lives;
  std::set<std::string> m_preparedIds;
};

// Error of the calling thread's last failed operation.
void setLastError(int32_t code);
int32_t lastError();

}  // namespace vendril
