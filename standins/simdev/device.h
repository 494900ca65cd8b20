#pragma once
// One simulated device: listens on its own address and port, serves login
// sessions, live streams and alarm events of the wire protocol (PROTOCOL.md),
// and obeys the control operations tests use (drop, stall, alarm).
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "decoder.h"
#include "media.h"
#include "misbehave.h"
#include "simwire.h"
#include "threadset.h"
#include "world.h"

namespace simdev {

struct LoginRecord {
  std::string via;   // "direct", "p2p", "tutk" or "relay"
  std::string user;  // never the password
  std::string id;    // the P2P or TUTK id used, if any
  int status = 0;    // reply status
};

// A running playback as its controls left it.
struct PlaybackState {
  int channel = 0;
  int speedSteps = 0;  // from normal: 2^steps times the frame rate
  bool paused = false;
};

// A preset a channel holds: its name and the place the camera had when the
// preset was set, to which a call of the preset brings it back.
struct PtzPreset {
  std::string name;
  int pan = 0, tilt = 0, zoom = 0;
};

// Pan/tilt/zoom state of one channel, as the commands left it.
struct PtzState {
  int pan = 0, tilt = 0, zoom = 0, focus = 0, iris = 0;
  int lastCommand = -1;
  int commands = 0;
  bool stopped = true;
  bool cruising = false;
  std::map<int, PtzPreset> presets;                         // by number
  int position = -1;                                        // preset last gone to
  int route = -1;                                           // cruise last run
  std::map<int, std::vector<std::pair<int, int>>> cruises;  // route -> (preset, dwell)
  std::map<int, std::map<int, int>> cruiseSpeeds;           // route -> point -> speed
  int track = 0;          // 0 idle, 1 recording, 2 recorded, 3 running
  bool scanning = false;  // an auto-pan or scan runs

  // The camera runs one motion program at a time: a cruise, pattern or
  // scan that starts ends the one running (a pattern stays recorded).
  enum class Program { Cruise, Pattern, Scan };
  void startProgram(Program program);
};

// File name of a recording as record searches report it.
std::string recordName(const std::string &device, const RecordDef &record);

class Device {
 public:
  Device(const DeviceDef &def, const World &world, LoopCache *cache);
  ~Device();
  Device(const Device &) = delete;
  Device &operator=(const Device &) = delete;

  // Binds the device's address and port; falls back to 127.0.0.1 and then to
  // an ephemeral port when that cannot be bound. `ephemeral` asks for an
  // ephemeral port from the start.
  bool start(bool ephemeral, std::string *error);
  void stop();

  const DeviceDef &def() const { return m_def; }
  const std::string &boundAddress() const { return m_boundAddress; }
  uint16_t boundPort() const { return m_boundPort; }

  // Closes every connection of the device; the number closed.
  int dropConnections();
  // Holds back the frames of a stream (channel -1: all channels; stream -1:
  // both) until released.
  void setStall(int channel, int stream, bool on);
  // Sends an alarm event to every session that opened its alarm channel;
  // the number of sessions reached, -1 for a channel out of range. The
  // device keeps the alarms that are on.
  int raiseAlarm(int channel, int type, bool active);
  // From now on a session that opens its alarm channel is told of the
  // alarms that are on once kAlarmReplayDelay has passed (at the next
  // replayAlarms), as devices that report their alarm state a moment after
  // the subscription do (or no longer).
  void setAlarmReplay(bool on) { m_alarmReplay = on; }
  // The simulator's once-a-second pass: sends the alarms that are on to the
  // sessions whose replay is due.
  void replayAlarms();
  static constexpr std::chrono::milliseconds kAlarmReplayDelay{1000};

  // How the device spoils its replies from now on.
  void setMisbehaviour(Misbehaviour mode) { m_misbehaviour = mode; }
  Misbehaviour misbehaviour() const { return m_misbehaviour.load(); }

  std::vector<LoginRecord> logins() const;
  PtzState ptz(int channel) const;
  // The points of a channel's cruise `cruiseNo` (1-based, as clients number
  // them) in order: preset, dwell, speed (0 where the family keeps none).
  std::vector<std::array<int, 3>> cruisePoints(int channel, int cruiseNo) const;
  // The stored configuration block (empty when never written).
  std::vector<uint8_t> configBlock(int command, int channel) const;
  int lastControl() const { return m_lastControl.load(); }
  // Last click on the video: action, x, y (-1 when none).
  std::vector<int> lastClick() const;
  int playbackCount() const { return m_playbacks.load(); }
  // The running playbacks, oldest first.
  std::vector<PlaybackState> playbacks() const;
  // Stream and playback openings held unanswered now (misbehaviour stall).
  int heldCount() const { return m_held.load(); }
  // Talk audio bytes received from clients.
  long long talkBytes() const { return m_talkBytes.load(); }
  // The picture loop a stream of this device shows.
  LoopKey loopKey(int channel, int stream) const;
  int sessionCount() const;
  int streamCount() const { return m_streams.load(); }
  // Video frames sent on live streams since the device started.
  long long liveFramesSent() const { return m_liveFramesSent.load(); }

  // A TV-wall decoder's outputs as its tour blocks set them (empty for
  // other devices) and the screens its division block shows.
  std::vector<DecoderOutput> decoderOutputs() const;
  int decoderScreens() const;
  // From now on the decoder fails (or serves again) every read and write of
  // its tour and division blocks.
  void setDecoderFailure(bool on) { m_decoderFail = on; }

  // A loopback port whose connections reach this device as relayed ones.
  uint16_t openRelayPort(std::string *error);
  bool closeRelayPort(uint16_t port);

 private:
  struct Session {
    int fd = -1;
    std::string token;
    bool alarms = false;
    bool replayPending = false;  // the alarms that are on are still to be told
    std::chrono::steady_clock::time_point replayAt;
    std::mutex writeMutex;
  };

  void acceptLoop(int listener, const std::string &via);
  void serveConnection(int fd, const std::string &via);
  void serveSession(int fd, const simwire::Message &login, const std::string &via);
  void serveStream(int fd, const simwire::Message &open);
  void servePlayback(int fd, const simwire::Message &open);
  void serveTalk(int fd, const simwire::Message &open);
  bool isStalled(int channel, int stream) const;
  // Session requests beyond login; false for a type this device does not serve.
  bool handleRequest(const simwire::Message &m, int *status, std::string *error,
                     simwire::Fields *out);
  // Requests and configuration blocks a device family answers in its own way
  // (device_modelbridge.cpp); false when the family has nothing to say.
  bool handleFamilyRequest(const simwire::Message &m, int *status, std::string *error,
                           simwire::Fields *out);
  // The time of a channel's first held picture (Modelbridge family).
  int64_t firstPictureTime(int channel) const;
  // A Netbridge device's blocks of a fixed layout (features, system).
  bool netbridgeConfigBlock(int command, std::vector<uint8_t> *block) const;
  bool familyConfigBlock(int command, int channel, std::vector<uint8_t> *block, int *status,
                         std::string *error) const;
  void applyPtz(int channel, int command, int v1, int v2, int v3, bool stop,
                const std::string &name);
  // Requests only Hcbridge-family devices serve (device_hcbridge.cpp).
  bool handleHcbridgeRequest(const simwire::Message &m, int *status, std::string *error,
                             simwire::Fields *out);
  void findRecords(const simwire::Message &m, simwire::Fields *out);
  // One alarm event on a session; false when it is closed or the send fails.
  static bool sendAlarm(Session &session, int channel, int type, bool active);
  bool trackFd(int fd);
  void releaseFd(int fd);
  void reply(int fd, const simwire::Message &request, int status, const std::string &error,
             simwire::Fields fields = simwire::Fields());
  // A media opening left unanswered (stall) is followed by nothing: holds
  // the connection until the peer goes or the simulator stops; true then.
  bool holdUnanswered(int fd);
  std::shared_ptr<Session> findSession(const std::string &token) const;

  DeviceDef m_def;
  World m_worldDefaults;  // sizes and timing, without devices
  LoopCache *m_cache;
  std::string m_boundAddress;
  uint16_t m_boundPort = 0;
  int m_listener = -1;
  std::atomic<bool> m_running{false};
  std::atomic<int> m_streams{0};
  std::atomic<long long> m_liveFramesSent{0};
  std::atomic<int> m_keyRequests{0};
  std::atomic<int> m_lastControl{-1};
  std::atomic<int> m_playbacks{0};
  std::atomic<int> m_held{0};
  std::atomic<long long> m_talkBytes{0};
  std::atomic<Misbehaviour> m_misbehaviour{Misbehaviour::None};
  std::atomic<bool> m_decoderFail{false};
  std::atomic<bool> m_alarmReplay{false};
  std::vector<RecordDef> m_records;  // sorted by start

  mutable std::mutex m_mutex;  // guards everything below
  std::set<int> m_fds;
  std::map<std::string, std::shared_ptr<Session>> m_sessions;
  std::set<std::pair<int, int>> m_stalls;  // (channel or -1, stream or -1)
  std::vector<LoginRecord> m_logins;
  std::map<uint16_t, int> m_relayListeners;  // port -> listener fd
  std::map<int, PtzState> m_ptz;
  std::map<long long, PlaybackState> m_playbackStates;  // by opening order
  long long m_playbackSerial = 0;
  std::vector<int> m_lastClick{-1, -1, -1};
  std::map<std::pair<int, int>, std::vector<uint8_t>> m_config;  // (command, channel)
  std::set<std::pair<int, int>> m_alarmsOn;                      // (channel, type)

  ThreadSet m_threads;
};

}  // namespace simdev
