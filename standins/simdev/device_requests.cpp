// Session requests of a simulated device beyond login and streams: PTZ,
// record search, configuration blocks and device control.
#include <algorithm>
#include <ctime>

#include "device.h"

namespace simdev {

using simwire::Fields;
using simwire::Message;

// Builds the name from the start time in UTC, so it does not change with the host's time zone. The
// channel counts from 0 and is printed from 1: channel 0 starting at time 0 gives the device name
// followed by "_ch01_19700101000000.264".
std::string recordName(const std::string &device, const RecordDef &r) {
  const time_t t = static_cast<time_t>(r.start);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "_ch%02d_%04d%02d%02d%02d%02d%02d.264", r.channel + 1,
                tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return device + text;
}

namespace {

constexpr int kMaxPtzCommand = 63;
constexpr size_t kMaxPresetName = 31;  // bytes, as the SDKs' preset records hold them
constexpr int kMaxConfigCommand = 1 << 20;
// Limits the number of different (command, channel) keys in m_config, not the bytes they hold.
constexpr size_t kMaxConfigBlocks = 4096;
constexpr int kMaxRecordPage = 64;
constexpr int64_t kRecordBytesPerSecond = 64000;  // a 512 kbit/s recording

}  // namespace

// The result tells whether some handler knew the request type, not whether the request succeeded:
// a refused request also returns true, with the reason in *status and *error. The successful paths
// here do not write *status, so the value it had on entry stands.
bool Device::handleRequest(const Message &m, int *status, std::string *error, Fields *out) {
  const Fields &in = m.fields;
  // Checked ahead of the switch so that one test refuses both reads and writes of decoder commands
  // while the decoder is failing. Other configuration commands go on as usual.
  if ((m.type == simwire::MsgConfigGet || m.type == simwire::MsgConfigSet) &&
      m_def.decoderOutputs > 0 && m_decoderFail &&
      isDecoderCommand(static_cast<int>(in.number("command", -1, 0, kMaxConfigCommand)))) {
    *status = simwire::StatusBusy;
    *error = "decoder busy";
    return true;
  }
  switch (m.type) {
    case simwire::MsgPtz: {
      const long long ch = in.number("channel", -1);
      const long long cmd = in.number("command", -1, 0, kMaxPtzCommand);
      // The channel must be checked before applyPtz, which creates a state entry for whatever
      // channel number it is given.
      if (ch < 0 || ch >= m_def.totalChannels()) {
        *status = simwire::StatusNoChannel;
        *error = "no channel " + in.text("channel").substr(0, 12);
      } else if (cmd < 0) {
        *status = simwire::StatusMalformed;
        *error = "bad PTZ command";
      } else {
        applyPtz(static_cast<int>(ch), static_cast<int>(cmd),
                 static_cast<int>(in.number("value1", 0)), static_cast<int>(in.number("value2", 0)),
                 static_cast<int>(in.number("value3", 0)), in.number("stop", 0, 0, 1) == 1,
                 in.text("name").substr(0, kMaxPresetName));
      }
      return true;
    }
    case simwire::MsgRecordFind: {
      const long long ch = in.number("channel", -1);
      if (ch < 0 || ch >= m_def.totalChannels()) {
        *status = simwire::StatusNoChannel;
        *error = "no channel " + in.text("channel").substr(0, 12);
      } else {
        // findRecords reads the channel from the message again and relies on this check.
        findRecords(m, out);
      }
      return true;
    }
    case simwire::MsgConfigGet: {
      const long long cmd = in.number("command", -1, 0, kMaxConfigCommand);
      // -1 is a real value here, the all-channels block, so a missing channel has to fall back to
      // -2 to be told apart. The upper limit is kMaxChannels, not the device's own channel count.
      const long long ch = in.number("channel", -2, -1, kMaxChannels - 1);
      const long long size = in.number("size", 0, 1, simwire::kMaxBlockBytes);
      if (cmd < 0 || ch < -1 || size <= 0) {
        *status = simwire::StatusMalformed;
        *error = "configuration read needs command, channel and size";
        return true;
      }
      // A block never written reads as zeros of the size asked for; a
      // channel's block never written on its own is its place in the
      // all-channels block.
      std::vector<uint8_t> block = configBlock(static_cast<int>(cmd), static_cast<int>(ch));
      // configBlock locks m_mutex by itself for each call, so no lock may be held here. A block
      // stored for the channel itself wins over its place in the all-channels block.
      if (block.empty() && ch >= 0) {
        const std::vector<uint8_t> all = configBlock(static_cast<int>(cmd), -1);
        // The all-channels block is taken as an array of blocks of the asked size: channel 2 with
        // size 100 is bytes 200 to 299. If the stored block ends before that, nothing is copied
        // and the search goes on below.
        const size_t at = static_cast<size_t>(ch) * static_cast<size_t>(size);
        if (all.size() >= at + static_cast<size_t>(size))
          block.assign(all.begin() + static_cast<long>(at),
                       all.begin() + static_cast<long>(at + static_cast<size_t>(size)));
      }
      // Blocks the family builds itself come last, so anything a client has written replaces them.
      // Only a family error ends the request here, without data; otherwise the block, filled or
      // still empty, goes on to be sized.
      if (block.empty() &&
          familyConfigBlock(static_cast<int>(cmd), static_cast<int>(ch), &block, status, error) &&
          *status != simwire::StatusOk)
        return true;
      // Fits the block to the asked size both ways: a longer one is cut, a shorter or empty one is
      // filled up with zeros.
      block.resize(static_cast<size_t>(size), 0);
      // The misbehaviours change the length after the correct sizing, so the reply no longer has
      // the size the client asked for: 3 bytes, or the largest block with 0x5A after the real
      // bytes.
      if (m_misbehaviour == Misbehaviour::ShortBlock) block.resize(3);
      if (m_misbehaviour == Misbehaviour::LongBlock) block.resize(simwire::kMaxBlockBytes, 0x5A);
      out->set("data", simwire::toHex(block.data(), block.size()));
      return true;
    }
    case simwire::MsgConfigSet: {
      const long long cmd = in.number("command", -1, 0, kMaxConfigCommand);
      const long long ch = in.number("channel", -2, -1, kMaxChannels - 1);
      std::vector<uint8_t> block;
      if (cmd < 0 || ch < -1 || !simwire::fromHex(in.text("data"), &block) || block.empty()) {
        *status = simwire::StatusMalformed;
        *error = "configuration write needs command, channel and data";
        return true;
      }
      // Held from the capacity check to the store, so that no other writer can take the last place
      // in between and readers never meet a half-copied block.
      std::lock_guard<std::mutex> lock(m_mutex);
      const auto key = std::make_pair(static_cast<int>(cmd), static_cast<int>(ch));
      // A full store refuses new keys only; a block that is already there can still be
      // overwritten.
      if (!m_config.count(key) && m_config.size() >= kMaxConfigBlocks) {
        *status = simwire::StatusBusy;
        *error = "configuration store full";
        return true;
      }
      // A channel's write also changes its place in the all-channels block.
      auto all = m_config.find({static_cast<int>(cmd), -1});
      // For channel 1 and a block of 100 bytes this is 100, and the all-channels block must hold
      // at least 200 bytes to be changed. For channel -1 the product wraps round to a useless
      // number, which is why ch >= 0 is tested first below.
      const size_t at = static_cast<size_t>(ch) * block.size();
      if (ch >= 0 && all != m_config.end() && all->second.size() >= at + block.size())
        std::copy(block.begin(), block.end(), all->second.begin() + static_cast<long>(at));
      // Has to follow the copy above, since the move leaves block without its bytes. A write to
      // channel -1 does not touch blocks stored for single channels, and those still win when
      // read.
      m_config[key] = std::move(block);
      return true;
    }
    case simwire::MsgClick: {
      const long long action = in.number("action", -1, 0, 255);
      const long long x = in.number("x", -1, 0, 65535), y = in.number("y", -1, 0, 65535);
      if (action < 0 || x < 0 || y < 0) {
        *status = simwire::StatusMalformed;
        *error = "click needs action, x and y";
      } else {
        // lastClick reads the three values under the same lock, so it never gets a mix of two
        // clicks.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastClick = {static_cast<int>(action), static_cast<int>(x), static_cast<int>(y)};
      }
      return true;
    }
    case simwire::MsgDeviceControl: {
      const long long action = in.number("action", -1, 0, 255);
      if (action < 0) {
        *status = simwire::StatusMalformed;
        *error = "bad action";
      } else {
        m_lastControl = static_cast<int>(action);
      }
      return true;
    }
    default:
      // The Hcbridge handler is asked only when the family handler did not know the request. If
      // neither does, the false result reports an unknown request type.
      return handleFamilyRequest(m, status, error, out) ||
             (m_def.family == Family::Hcbridge && handleHcbridgeRequest(m, status, error, out));
  }
}

// Keeps cruise, scan and pattern from running together. Track 3 is a running pattern and 2 a
// recorded one at rest, so starting another program stops the pattern without losing it. Starting
// a pattern only clears the other two; setting track to 3 is left to the caller.
void PtzState::startProgram(Program program) {
  cruising = program == Program::Cruise;
  scanning = program == Program::Scan;
  if (program != Program::Pattern && track == 3) track = 2;
}

namespace {

// Whether a PTZ command starts (1) or ends (0) an auto-pan or scan, in the
// command numbers of the family's library; -1 for any other command.
int ScanChangeOf(Family family, int command, bool stop) {
  switch (family) {
    case Family::Hcbridge:
      return command == 20 ? (stop ? 0 : 1) : -1;  // auto-pan, its stop flag
    case Family::Netbridge:
      // This family has separate commands for start and end, so the stop flag plays no part.
      if (command == 20 || command == 24) return 1;  // auto-pan, scan
      if (command == 21 || command == 25) return 0;
      return -1;
    case Family::Modelbridge:
      return -1;  // 20 and 21 are its auxiliary switches
  }
  return -1;
}

}  // namespace

// Applies one command to the channel's simulated state in a fixed order: note the command, end a
// running pattern, start or end a scan, then move or edit presets and cruises. Commands the switch
// does not know change no position but are still counted and kept as lastCommand.
void Device::applyPtz(int channel, int command, int v1, int v2, int v3, bool stop,
                      const std::string &name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  PtzState &p = m_ptz[channel];
  p.lastCommand = command;
  ++p.commands;
  p.stopped = stop;
  // v1 is the speed and becomes the distance moved, held to 1 to 64: a speed of 0 moves by 1 and
  // 200 by 64. A stop gives 0, so the movement cases below run without changing anything.
  const int step = stop ? 0 : std::max(1, std::min(v1, 64));
  // A movement or lens command, its stop too, ends a pattern that runs
  // (it stays recorded).
  if (command <= 13 && p.track == 3) p.track = 2;
  const int scan = ScanChangeOf(m_def.family, command, stop);
  // Starting a scan also ends a cruise or a running pattern; ending one leaves the others alone.
  if (scan == 1) p.startProgram(PtzState::Program::Scan);
  if (scan == 0) p.scanning = false;
  switch (command) {
    case 0:
      p.tilt += step;
      break;  // up
    case 1:
      p.tilt -= step;
      break;  // down
    case 2:
      p.pan -= step;
      break;  // left
    case 3:
      p.pan += step;
      break;  // right
    // The four diagonals: 4 is up and left, 5 down and left, 6 up and right, 7 down and right.
    case 4:
      p.tilt += step, p.pan -= step;
      break;
    case 5:
      p.tilt -= step, p.pan -= step;
      break;
    case 6:
      p.tilt += step, p.pan += step;
      break;
    case 7:
      p.tilt -= step, p.pan += step;
      break;
    case 8:
      p.zoom -= step;
      break;
    case 9:
      p.zoom += step;
      break;
    case 10:
      p.focus += step;
      break;
    case 11:
      p.focus -= step;
      break;
    case 12:
      p.iris += step;
      break;
    case 13:
      p.iris -= step;
      break;
    case 17:
      // A preset keeps pan, tilt and zoom as they are now, but not focus or iris. Setting a number
      // again replaces it; numbers outside 0 to 255 are ignored.
      if (v1 >= 0 && v1 < 256) p.presets[v1] = PtzPreset{name, p.pan, p.tilt, p.zoom};
      break;
    case 18:
      p.presets.erase(v1);
      break;
    case 19: {
      auto it = p.presets.find(v1);
      // Calling a preset that was never set leaves the position as it was.
      if (it == p.presets.end()) break;
      p.position = v1;
      p.pan = it->second.pan, p.tilt = it->second.tilt, p.zoom = it->second.zoom;
      break;
    }
    case 26:  // add a cruise point: route v1, preset v2, dwell v3
      // The range test must come first, because cruises[v1] adds an empty route for any number it
      // is asked for. Points beyond 32 routes or 64 per route are dropped without an error.
      if (v1 >= 0 && v1 < 32 && p.cruises[v1].size() < 64) p.cruises[v1].push_back({v2, v3});
      break;
    case 27: {  // delete one cruise point: route v1, preset v2, its place v3 (from 1, 0 none)
      auto &points = p.cruises[v1];
      // The point at the place given, when it holds the preset; otherwise
      // the first point that does. A cruise may visit a preset twice.
      auto it = v3 >= 1 && v3 <= static_cast<int>(points.size()) &&
                        points[static_cast<size_t>(v3 - 1)].first == v2
                    ? points.begin() + (v3 - 1)
                    : std::find_if(points.begin(), points.end(),
                                   [&](const std::pair<int, int> &pt) { return pt.first == v2; });
      // With presets 5, 7, 5 in the route, deleting preset 5 at place 3 removes the last point. At
      // place 2 there is a 7, so the first 5 goes instead.
      if (it != points.end()) points.erase(it);
      break;
    }
    case 28:
      p.startProgram(PtzState::Program::Cruise);
      p.route = v1;
      break;
    case 29:
      // The route number stays, so it still shows which cruise was started last.
      p.cruising = false;
      break;
    case 30:
      p.cruises.erase(v1);
      break;
    default:
      break;
  }
}

// Writes one page of results as numbered fields (index0, start0 and so on, then index1) and their
// count. The page is always filled from the first matching record, so a later page depends on the
// client asking with a later start.
void Device::findRecords(const Message &m, Fields *out) {
  const Fields &in = m.fields;
  const int channel = static_cast<int>(in.number("channel", 0));
  const int type = static_cast<int>(in.number("type", 0, 0, 255));
  const long long start = in.number("start", 0, 0, INT32_MAX);
  const long long end = in.number("end", INT32_MAX, 0, INT32_MAX);
  const int max = static_cast<int>(in.number("max", kMaxRecordPage, 1, kMaxRecordPage));
  int count = 0;
  if (m_misbehaviour == Misbehaviour::StalePages) {
    // A full page that all ended before the asked start, whatever is asked.
    for (; count < max; ++count) {
      const std::string k = std::to_string(count);
      out->set("index" + k, count);
      // For a start of 10000 the first entry runs from 6400 to 8200, and each further one lies a
      // second later. Starts near zero are held at 0.
      out->set("start" + k, std::max(0LL, start - 3600 + count));
      out->set("end" + k, std::max(0LL, start - 1800 + count));
      out->set("size" + k, kRecordBytesPerSecond);
      out->set("type" + k, 1);
      out->set("name" + k, m_def.name + "_stale_" + k + ".264");
    }
    out->set("count", count);
    return;
  }
  if (m_misbehaviour == Misbehaviour::CountOnly) {
    // Announces a full page but sends none of its entries.
    out->set("count", max);
    return;
  }
  const bool astray = m_misbehaviour == Misbehaviour::Astray;
  // A recording a day before the asked span, and (below) one a day after it.
  auto addAstray = [&](long long at) {
    const std::string k = std::to_string(count++);
    // Real indexes are positions in m_records, so the large offset sets these entries apart. count
    // has already gone up here: entry 0 gets 1000001.
    out->set("index" + k, 1000000 + count);
    out->set("start" + k, std::max(0LL, at));
    out->set("end" + k, std::max(0LL, at + 60));
    out->set("size" + k, 60 * kRecordBytesPerSecond);
    out->set("type" + k, 1);
    out->set("name" + k, m_def.name + "_astray_" + k + ".264");
  };
  // This entry takes a place on the page, so with a max of 1 no real recording follows.
  if (astray) addAstray(start - 86400);
  for (size_t i = 0; i < m_records.size() && count < max; ++i) {
    const RecordDef &r = m_records[i];
    if (r.channel != channel || (type != 0 && r.type != type)) continue;
    // Both ends count as inside: a recording from 100 to 200 matches a span that starts at 200 or
    // ends at 100.
    if (r.end < start || r.start > end) continue;
    // The cap to a signed 32-bit size takes effect from 33555 seconds, a little over nine hours.
    const int64_t size = std::min<int64_t>((r.end - r.start) * kRecordBytesPerSecond, INT32_MAX);
    const std::string k = std::to_string(count);
    out->set("index" + k, static_cast<long long>(i));
    out->set("start" + k, r.start);
    out->set("end" + k, r.end);
    out->set("size" + k, size);
    out->set("type" + k, r.type);
    out->set("name" + k, recordName(m_def.name, r));
    ++count;
  }
  // Holding the end back first keeps the entry within 32-bit time: for the default end it runs
  // from INT32_MAX - 60 to INT32_MAX.
  if (astray && count < max) addAstray(std::min<long long>(end, INT32_MAX - 86400 - 60) + 86400);
  out->set("count", count);
}

std::vector<int> Device::lastClick() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastClick;
}

// Returns a copy, and looks the channel up with find so that asking about an unused channel adds
// no entry.
PtzState Device::ptz(int channel) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_ptz.find(channel);
  return it == m_ptz.end() ? PtzState() : it->second;
}

// Gives each point as preset, dwell and speed, in route order. An unknown route gives an empty
// list, and a point without a stored speed gets 0.
std::vector<std::array<int, 3>> Device::cruisePoints(int channel, int cruiseNo) const {
  // Hcbridge- and Modelbridge-family devices keep route n under n - 1
  // (their libraries count from 1); Netbridge ones under n.
  const bool fromOne = m_def.family == Family::Hcbridge || m_def.family == Family::Modelbridge;
  const int route = fromOne ? cruiseNo - 1 : cruiseNo;
  // Works on a copy, so the lock is already released while the list is built.
  const PtzState p = ptz(channel);
  std::vector<std::array<int, 3>> out;
  auto points = p.cruises.find(route);
  if (points == p.cruises.end()) return out;
  auto speeds = p.cruiseSpeeds.find(route);
  for (size_t i = 0; i < points->second.size(); ++i) {
    int speed = 0;
    if (speeds != p.cruiseSpeeds.end()) {
      auto s = speeds->second.find(static_cast<int>(i));
      if (s != speeds->second.end()) speed = s->second;
    }
    out.push_back({points->second[i].first, points->second[i].second, speed});
  }
  return out;
}

std::vector<DecoderOutput> Device::decoderOutputs() const {
  if (m_def.decoderOutputs <= 0) return {};
  // The firmware's build time decides both which command the tour block is stored under and how it
  // is read.
  const bool newer = newerDecoderFirmware(m_def.buildTime);
  return simdev::decoderOutputs(
      configBlock(newer ? kDecoderTourCommand : kDecoderTourOldCommand, -1), newer,
      m_def.decoderOutputs);
}

int Device::decoderScreens() const {
  return simdev::decoderScreens(configBlock(kDecoderDivisionCommand, -1));
}

// Takes m_mutex itself, so it must not be called with that lock held. An empty result means the
// block was never written, since handleRequest refuses to store empty ones.
std::vector<uint8_t> Device::configBlock(int command, int channel) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_config.find({command, channel});
  return it == m_config.end() ? std::vector<uint8_t>() : it->second;
}

}  // namespace simdev
