#pragma once
// Inner working of the HCNetSDK stand-in: login sessions and media
// connections of the simulator client (simclient), shaped into this SDK's
// handles, records, callbacks and error codes. Handles are small positive
// numbers of one counter.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hcnetsdk.h"
#include "simsession.h"
#include "simwire.h"
#include "zframe.h"

namespace hcnet {

void setLastError(int32_t code);
uint32_t lastError();

// Vendor numbers of a device's channels: analog from 1, IP from 33.
constexpr int kFirstAnalog = 1;
constexpr int kFirstIp = 33;

// The device type of the login reply for the simulator's type number.
uint8_t DeviceTypeByte(int simType);

class Client {
 public:
  static Client &instance();

  int32_t init();
  int32_t cleanup();
  void setConnectTime(int waitMs) { m_waitMs = waitMs > 0 ? waitMs : 5000; }
  int32_t login(const char *address, uint16_t port, const char *user, const char *password,
                HcLoginReply *reply);
  int32_t logout(int32_t login);
  void setMessageCallback(HcMessageCallback callback, void *user);
  void setExceptionCallback(HcExceptionCallback callback, void *user);
  int32_t setupAlarm(int32_t login);
  int32_t closeAlarm(int32_t alarmHandle);
  // One request on the session of `login`; false (last error set) unless
  // the device answered with success.
  bool call(int32_t login, uint16_t type, const simwire::Fields &fields, simwire::Message *reply);
  // The simulator's channel (0-based) of a vendor channel; -1 when none.
  int simChannel(int32_t login, int32_t vendorChannel);

  // Media connections. Nothing is read before startMedia(): live video and
  // talk start once their callback is set, playbacks and downloads with the
  // start command.
  enum Kind { Live = 0, Playback = 1, Download = 2, Talk = 3 };
  int32_t openMedia(int32_t login, int kind, uint16_t type, simwire::Fields fields,
                    const char *target);
  int32_t setDataCallback(int32_t handle, int kind, HcDataCallback callback, void *user);
  int32_t setVoiceCallback(int32_t handle, HcVoiceCallback callback, void *user);
  int32_t startMedia(int32_t handle, int kind);
  int32_t stopMedia(int32_t handle, int kind);
  int32_t playControl(int32_t handle, int32_t code, int32_t value);
  int32_t downloadPos(int32_t handle);
  int32_t sendTalk(int32_t handle, const char *buffer, uint32_t size);
  // The login and simulator channel of a live handle (PTZ goes through it).
  bool liveTarget(int32_t handle, int32_t *login, int *channel);

  // Record searches: started on a thread of their own.
  int32_t findFile(int32_t login, int channel, int simType, long long start, long long end);
  int32_t findNext(int32_t handle, HcFindData *data);
  int32_t findClose(int32_t handle);

 private:
  struct Session;
  struct Media;
  struct Find;
  Client() = default;
  std::shared_ptr<Session> session(int32_t login);
  std::shared_ptr<Media> media(int32_t handle, int kind);
  void onEvent(Session *s, const simwire::Message &m);
  // The session of `login` ended without a logout: told once, as an
  // exception.
  void onSessionLost(int32_t login);
  // Hands the exception to the exception callback, when one is set and the
  // session still exists.
  void sendException(int32_t login, uint32_t type, int32_t handle);
  void onMediaUnit(Media *m, const zframe::Header &header, const char *unit, size_t size);
  void onLiveStalled(Media *m);
  int32_t newHandle();

  std::mutex m_mutex;  // guards the tables and the callback
  bool m_initialised = false;
  std::atomic<int> m_waitMs{5000};
  int32_t m_nextHandle = 1;
  HcMessageCallback m_message = nullptr;
  void *m_messageUser = nullptr;
  HcExceptionCallback m_exception = nullptr;
  void *m_exceptionUser = nullptr;
  std::map<int32_t, std::shared_ptr<Session>> m_sessions;
  std::map<int32_t, int32_t> m_alarms;  // alarm handle -> login
  std::map<int32_t, std::shared_ptr<Media>> m_media;
  std::map<int32_t, std::shared_ptr<Find>> m_finds;
};

struct Client::Session {
  int32_t login = 0;
  int analog = 0;
  int ip = 0;
  bool alarms = false;      // under Client::m_mutex
  simclient::Session wire;  // last: its reader ends before the rest goes
};

}  // namespace hcnet
