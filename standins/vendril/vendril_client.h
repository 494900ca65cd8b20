#pragma once
// Inner working of the Vendril stand-in: login sessions and media
// connections of the simulator client (simclient), shaped into this SDK's
// handles, records, callbacks and error codes.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "simmedia.h"
#include "simsession.h"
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
  int32_t click(int32_t login, const VendrilClickPoint *point);
  int32_t setConfigOverNet(int32_t command, int32_t channel, const void *buffer, int32_t size,
                           int32_t waitMs);
  int32_t searchDevice(void *buffer, int32_t size, int32_t *bytes, int32_t waitMs);
  // Playback (data callback), download (target file) and talk share one
  // kind of connection object. `fileBytes` is the size of the record file
  // played by file (0 by time): seeks in it are byte offsets.
  int32_t startPlayback(int32_t login, const simwire::Fields &range, VendrilDataCallback data,
                        void *dataUser, VendrilPosCallback pos, void *posUser,
                        const char *targetPath, int64_t fileBytes = 0);
  int32_t stopMedia(int32_t handle, int kind);
  int32_t playControl(int32_t handle, int32_t code, int32_t value);
  int32_t startTalk(int32_t login, VendrilTalkCallback callback, void *user);
  int32_t sendTalk(int32_t handle, const char *buffer, int32_t size);
  int32_t p2pPrepare(const char *id);
  int32_t p2pRelease(const char *id);

 private:
  struct Session;
  struct Live;
  struct Media;
  // Opens a connection of its own to the device of `login` with `type`;
  // the descriptor, or -1 with the last error set.
  int openChannel(int32_t login, uint16_t type, const simwire::Fields &fields, int waitMs,
                  simwire::Message *reply);
  void stopAllMedia();
  int32_t startMedia(std::shared_ptr<Media> media);
  std::shared_ptr<Media> media(int32_t handle, int kind);

  Client() = default;
  std::shared_ptr<Session> session(int32_t login);
  bool sessionInfo(int32_t login, VendrilDeviceInfo *info);
  // A request on the session of `login`, with the last error set on failure.
  bool call(int32_t login, uint16_t type, const simwire::Fields &fields, int32_t waitMs,
            simwire::Message *reply);
  // A request whose failure is a lost connection or the device's refusal
  // (1 or 0, the last error set).
  int32_t command(int32_t login, uint16_t type, const simwire::Fields &fields);
  void onAlarm(int32_t login, const simwire::Message &m);
  void onDisconnected(int32_t login);
  void onLiveUnit(Live *live, const zframe::Header &header, const char *unit, size_t size);
  // One framed unit to the live callback (set), from a key frame on.
  static void deliverLiveUnit(Live *live, const char *unit, size_t size);
  void onLiveStalled(Live *live);
  void onMediaUnit(Media *m, const zframe::Header &header, const char *unit, size_t size);
  // A download's connection ended, its file closed: complete when every
  // frame came and the file took it all. Under the link's callback lock.
  void onDownloadEnd(Media *m);
  // A download's file could not be written: reported once.
  void tellUnwritten(Media *m);
  bool resolve(const std::string &id, const std::string &kind, std::string *address,
               uint16_t *port);
  int effectiveWait(int32_t waitMs) const;

  std::mutex m_mutex;  // guards the tables and callbacks below
  bool m_initialised = false;
  VendrilConnStateCallback m_connCallback = nullptr;
  void *m_connUser = nullptr;
  VendrilAlarmCallback m_alarmCallback = nullptr;
  void *m_alarmUser = nullptr;
  std::atomic<int> m_connectWaitMs{5000};
  std::atomic<int> m_connectTries{1};
  int32_t m_nextHandle = 1;
  std::map<int32_t, std::shared_ptr<Session>> m_sessions;
  std::map<int32_t, std::shared_ptr<Live>> m_lives;
  std::set<std::string> m_preparedIds;
  std::map<int32_t, std::shared_ptr<Media>> m_media;
};

struct Client::Session {
  int32_t login = 0;
  std::string id;  // P2P or TUTK id the login went through
  VendrilDeviceInfo info;
  simclient::Session wire;  // last: its reader ends before the rest goes
};

// Error of the calling thread's last failed operation.
void setLastError(int32_t code);
int32_t lastError();
// The last error of a device's refusal.
int32_t statusToError(int status);

}  // namespace vendril
