#pragma once
// Inner working of the libquarn stand-in: login sessions and media
// connections (live, playback, download, talk) of the simulator client
// (simclient), shaped into this SDK's handles, records, callbacks and errors.
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quarn.h"
#include "simsession.h"
#include "simwire.h"
#include "zframe.h"

namespace quarn {

class Client {
 public:
  static Client &instance();

  void cleanup();
  void setStateCallback(QuarnStateCallback callback, void *user);
  void setMessageCallback(QuarnMessageCallback callback, void *user);
  void setSettings(const QuarnSettings &settings);
  int32_t login(const char *address, uint16_t port, const char *user, const char *password,
                QuarnDeviceInfo *info);
  int32_t logout(int32_t login);
  bool known(int32_t login);
  // A session request; false (last error set) on failure.
  bool call(int32_t login, uint16_t type, const simwire::Fields &fields, int32_t waitMs,
            simwire::Message *reply);
  int32_t readConfig(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size,
                     int32_t *returned, int32_t waitMs, const void *condition,
                     int32_t conditionSize);
  int32_t writeConfig(int32_t login, int32_t command, int32_t channel, const void *buffer,
                      int32_t size, int32_t waitMs);
  int32_t findFiles(int32_t login, int32_t channel, int32_t fileType, int64_t start, int64_t end,
                    int32_t waitMs);
  int32_t nextFile(int32_t find, QuarnFileRecord *record);
  int32_t closeFind(int32_t find);

  enum MediaKind { Live, Playback, Download, Talk };
  struct MediaWant {
    MediaKind kind = Live;
    uint16_t type = 0;  // the opening message
    simwire::Fields fields;
    QuarnDataCallback data = nullptr;
    void *dataUser = nullptr;
    QuarnEndCallback end = nullptr;
    void *endUser = nullptr;
    QuarnPosCallback pos = nullptr;
    void *posUser = nullptr;
    QuarnTalkCallback talk = nullptr;
    void *talkUser = nullptr;
    std::string targetPath;
    int64_t fileKb = 0;  // a recording played by file: its size in KB
  };
  int32_t openMedia(int32_t login, const MediaWant &want);
  int32_t setDataCallback(int32_t handle, QuarnDataCallback callback, void *user);
  int32_t stopMedia(int32_t handle, MediaKind kind, bool anyKind = false);
  // Playback control on the media connection (codes of the wire protocol).
  int32_t playControl(int32_t handle, int32_t code, int32_t value);
  // Seeks a playback to the time `timePosition` of its range or, when that is
  // below 0, to KB `filePosition` of the file it plays (the unit of the
  // file record's size).
  int32_t seek(int32_t handle, int32_t timePosition, int32_t filePosition);
  // Faster (+1) or slower (-1) by one step.
  int32_t changeSpeed(int32_t handle, int step);
  int32_t sendTalk(int32_t handle, const char *buffer, int32_t size);
  // A picture entry (file type QUARN_FILE_PICTURE) fetched into `targetPath`;
  // the position function hears once: (handle, bytes, bytes), or (handle, 0,
  // -1) when the picture could not be fetched or written.
  int32_t downloadPicture(int32_t login, const QuarnFileRecord &record,
                          const std::string &targetPath, QuarnPosCallback pos, void *user);
  // Ends a picture download; false for a handle that is none.
  bool stopPicture(int32_t handle);
  int32_t searchDevices(void *buffer, int32_t size, int32_t *returned, int32_t waitMs);

 private:
  using Session = simclient::Session;
  struct Media;
  struct PictureJob;
  Client() = default;
  std::shared_ptr<Session> session(int32_t login);
  std::shared_ptr<Media> media(int32_t handle);
  void onMediaUnit(Media *m, const zframe::Header &header, const char *unit, size_t size);
  void onMediaEnd(Media *m);
  // The session's device messages and its end, on its reader thread.
  void onEvent(int32_t login, const simwire::Message &m);
  void onClosed(int32_t login);
  // Reports a state event of a login to the state function.
  void reportState(int32_t login, int32_t event, int32_t parameter);
  int32_t findPictures(int32_t login, int32_t channel, void *buffer, int32_t size,
                       int32_t *returned, int32_t waitMs, const QuarnPictureCond &cond);

  std::mutex m_mutex;  // guards the tables and callbacks below
  QuarnStateCallback m_stateCallback = nullptr;
  void *m_stateUser = nullptr;
  QuarnMessageCallback m_messageCallback = nullptr;
  void *m_messageUser = nullptr;
  QuarnSettings m_settings{{5000, 1000, 1, 0, 3000, 0, 0, 0, 0, 0, 0, 0, 0}};
  int32_t m_nextHandle = 1;
  std::map<int32_t, std::shared_ptr<Session>> m_sessions;
  // Per login and message type: which channels' alarms are active.
  using AlarmChannels = std::array<char, QUARN_ALARM_CHANNELS>;
  std::map<int32_t, std::map<int32_t, AlarmChannels>> m_alarms;
  std::map<int32_t, std::shared_ptr<Media>> m_media;
  std::map<int32_t, std::shared_ptr<PictureJob>> m_pictures;
  std::map<int32_t, std::vector<QuarnFileRecord>> m_finds;
};

void setLastError(int32_t code);
int32_t lastError();

// Local six-int time and seconds since 1970.
QuarnTime toQuarnTime(int64_t seconds);
int64_t fromQuarnTime(const QuarnTime &t);

// A PTZ command of the simulated device (PROTOCOL.md).
struct PtzRequest {
  int command = 0;
  int value1 = 0, value2 = 0, value3 = 0;
  bool stop = false;
};
// Translates one of this library's PTZ calls (code, route, speed or preset,
// dwell, stop bytes); false for a code it does not know.
bool ptzOfCode(int32_t code, uint8_t route, uint8_t speed, uint8_t dwell, uint8_t stop,
               PtzRequest *out);

// What a configuration write is: a block to keep, or one of the preset
// operations (QUARN_CFG_*_PRESET), translated into `*out` and, for a preset
// set, its `*name`, or a preset operation whose record names no preset.
enum class ConfigWrite { Block, Ptz, BadRecord };
ConfigWrite ptzOfConfig(int32_t command, const void *buffer, int32_t size, PtzRequest *out,
                        std::string *name);

// Configuration commands outside the simulator's range are carried in a
// reserved band above 0x80000.
int32_t deviceCommand(int32_t command);

}  // namespace quarn
