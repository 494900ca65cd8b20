#pragma once
// The simulated world: devices with their family, address, port, account,
// channels and identity, their recordings and alarms. Read from a world file
// (WORLD.md beside this file).
#include <cstdint>
#include <string>
#include <vector>

namespace simdev {

enum class Family { Netbridge, Hcbridge, Modelbridge };

const char *familyName(Family family);

struct RecordDef {
  int channel = 0;
  int64_t start = 0;  // seconds since 1970, UTC
  int64_t end = 0;
  int type = 1;  // 1 normal, 2 manual, 3 alarm, 4 motion
};

struct AlarmDef {
  int channel = 0;
  int type = 1;       // vendor alarm type
  int periodSec = 0;  // raised and cleared every period; 0 = only on request
};

struct DeviceDef {
  std::string name;
  Family family = Family::Netbridge;
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0 = ephemeral
  std::string user = "admin";
  std::string password;
  std::string type = "DVR";  // DVR, ZUD, IPC, HVR, IVR, MVR
  std::string model;
  std::string serial;
  std::string p2pId;   // P2P and RVP2P id
  std::string tutkId;  // TUTK id
  std::string firmware = "V1.0.0";
  int64_t buildTime = 0;  // firmware build date-time, seconds since 1970, UTC
  int connectMode = 0;    // the client's connect mode this device is meant for
  int channels = 1;       // analog channels
  int ipChannels = 0;
  int alarmInputs = 0;
  int alarmOutputs = 0;
  int audioChannels = 0;
  int talkChannels = 0;               // two-way talk channels the device reports at login
  int decoderOutputs = 0;             // a TV-wall decoder's outputs; 0 = not a decoder
  bool audio = true;                  // streams carry G.711 audio
  int mainWidth = 0, mainHeight = 0;  // 0 = the world's sizes
  int subWidth = 0, subHeight = 0;
  std::vector<RecordDef> records;
  std::vector<AlarmDef> alarms;

  int totalChannels() const { return channels + ipChannels; }
};

struct World {
  std::string directoryAddress = "127.0.1.254";
  uint16_t directoryPort = 8888;
  std::string controlAddress = "127.0.0.1";
  uint16_t controlPort = 8890;
  std::string relayUser = "relay";
  std::string relayPassword;
  int mainWidth = 1280, mainHeight = 720;
  int subWidth = 640, subHeight = 360;
  int fps = 25;
  int gop = 50;
  bool channelPictures = true;  // pictures name device and channel (one encode each)
  // Pictures that cost what a camera's cost to decode: sensor noise in every
  // frame, encoded with CABAC and the loop filter.
  bool cameraPictures = false;
  std::vector<DeviceDef> devices;

  const DeviceDef *find(const std::string &name) const;
};

// Bounds of what a world may hold.
constexpr int kMaxDevices = 256;
constexpr int kMaxChannels = 64;
constexpr size_t kMaxTextBytes = 63;
constexpr int kMaxRecordsPerDevice = 10000;

// Parses a world file's text; false with "line N: reason" in `error`.
bool parseWorld(const std::string &text, World *world, std::string *error);
bool loadWorld(const std::string &path, World *world, std::string *error);

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (UTC) to seconds since 1970.
bool parseDateTime(const std::string &text, int64_t *seconds);

}  // namespace simdev
