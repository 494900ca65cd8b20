/*
 * Turns the text that describes a simulated world into a World with its devices. loadWorld reads a
 * file and hands its text to parseWorld, which goes line by line: a section head selects the world
 * or adds a device, and the key = value lines after it fill that section through the small
 * converters. The first bad line ends the parse, with its number in the error. The result is
 * gathered in a local World and copied out only at the end, so a failed parse leaves the caller's
 * world as it was.
 */
#include "world.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace simdev {

// The same words that parseWorld accepts for the family key; LAN searches and the list command
// report them.
const char *familyName(Family family) {
  switch (family) {
    case Family::Netbridge:
      return "Netbridge";
    case Family::Hcbridge:
      return "Hcbridge";
    case Family::Modelbridge:
      return "Modelbridge";
  }
  return "";
}

// The pointer leads into the devices vector, so adding a device can make it invalid.
const DeviceDef *World::find(const std::string &name) const {
  for (const auto &d : devices)
    if (d.name == name) return &d;
  return nullptr;
}

namespace {

std::string trim(const std::string &s) {
  // The carriage return is among the trimmed characters so that files with CRLF line ends parse
  // too.
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes a whole decimal number: "12x" leaves text behind at end and is refused. Eleven characters
// are enough for -2147483648, and the range is checked on the long before it is narrowed. The
// output stays untouched on failure.
bool toInt(const std::string &s, int min, int max, int *out) {
  if (s.empty() || s.size() > 11) return false;
  char *end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < min || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

bool toSize(const std::string &s, int *w, int *h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  // Even sizes: the pictures are 4:2:0.
  return toInt(s.substr(0, x), 16, 3840, w) && toInt(s.substr(x + 1), 16, 2160, h) && *w % 2 == 0 &&
         *h % 2 == 0;
}

bool toBool(const std::string &s, bool *out) {
  if (s == "yes" || s == "on" || s == "1" || s == "true") return *out = true, true;
  if (s == "no" || s == "off" || s == "0" || s == "false") return *out = false, true;
  return false;
}

bool toEndpoint(const std::string &s, std::string *address, uint16_t *port) {
  const size_t colon = s.rfind(':');
  int p = 0;
  if (colon == std::string::npos || !toInt(s.substr(colon + 1), 0, 65535, &p)) return false;
  *address = s.substr(0, colon);
  *port = static_cast<uint16_t>(p);
  return !address->empty();
}

bool isLoopback(const std::string &address) {
  return address == "localhost" || address.rfind("127.", 0) == 0;
}

}  // namespace

bool parseDateTime(const std::string &text, int64_t *seconds) {
  int Y = 0, M = 0, D = 0, h = 0, m = 0, s = 0;
  char tail = 0;
  const int n =
      std::sscanf(text.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d:%2d%c", &Y, &M, &D, &h, &m, &s, &tail);
  // Three values are a date alone, meaning midnight, and six are a date with a full time.
  // "2024-05-01 10:30" yields five and is refused, and a character after the seconds makes seven,
  // refused as well.
  if (!(n == 3 || n == 6)) return false;
  if (Y < 1970 || Y > 2099 || M < 1 || M > 12 || D < 1 || D > 31 || h > 23 || m > 59 || s > 59 ||
      h < 0 || m < 0 || s < 0)
    return false;
  // The tm structure counts years from 1900 and months from 0. timegm takes the fields as UTC, so
  // 1970-01-02 gives 86400 whatever time zone the machine is in.
  std::tm tm{};
  tm.tm_year = Y - 1900;
  tm.tm_mon = M - 1;
  tm.tm_mday = D;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  *seconds = static_cast<int64_t>(timegm(&tm));
  return true;
}

bool parseWorld(const std::string &text, World *world, std::string *error) {
  World w;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  enum { None, WorldSection, DeviceSection } section = None;
  // Returns false so that a caller can report and leave in one statement. It sees lineNo by
  // reference and so names the line being read.
  auto fail = [&](const std::string &why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = trim(raw);
    // A comment needs a line of its own: a # after a value becomes part of the value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("unclosed section");
      const std::string head = trim(line.substr(1, line.size() - 2));
      if (head == "world") {
        section = WorldSection;
      } else if (head.rfind("device ", 0) == 0) {
        // Seven is the length of "device " with its space. The head is trimmed, so "[device]"
        // lacks that space and ends as an unknown section.
        const std::string name = trim(head.substr(7));
        if (name.empty() || name.size() > kMaxTextBytes ||
            name.find_first_of(" \t") != std::string::npos)
          return fail("bad device name");
        // Names have to be unique because the control port finds devices by them.
        if (w.find(name)) return fail("device " + name + " defined twice");
        if (static_cast<int>(w.devices.size()) >= kMaxDevices) return fail("too many devices");
        DeviceDef d;
        d.name = name;
        // Added right away, before its keys are read; the lines that follow change the last
        // element of the list.
        w.devices.push_back(d);
        section = DeviceSection;
      } else {
        return fail("unknown section " + head);
      }
      continue;
    }
    // Splits at the first equals sign, so "password = a=b" gives the value "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    const std::string key = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    if (value.size() > 255) return fail("value too long");
    if (section == WorldSection) {
      bool ok = true;
      // The endpoint has to be split first, as the loopback check looks at the address it has just
      // stored.
      if (key == "directory")
        ok = toEndpoint(value, &w.directoryAddress, &w.directoryPort) &&
             isLoopback(w.directoryAddress);
      else if (key == "control")
        ok = toEndpoint(value, &w.controlAddress, &w.controlPort) && isLoopback(w.controlAddress);
      else if (key == "relay-user")
        w.relayUser = value;
      else if (key == "relay-password")
        w.relayPassword = value;
      else if (key == "main-size")
        ok = toSize(value, &w.mainWidth, &w.mainHeight);
      else if (key == "sub-size")
        ok = toSize(value, &w.subWidth, &w.subHeight);
      else if (key == "fps")
        ok = toInt(value, 1, 60, &w.fps);
      else if (key == "gop")
        ok = toInt(value, 1, 600, &w.gop);
      else if (key == "channel-pictures")
        ok = toBool(value, &w.channelPictures);
      else if (key == "camera-pictures")
        ok = toBool(value, &w.cameraPictures);
      else
        return fail("unknown world key " + key);
      if (!ok) return fail("bad value for " + key);
      continue;
    }
    if (section != DeviceSection) return fail("key outside a section");
    // There is a last device here, because the section becomes DeviceSection only after one was
    // added.
    DeviceDef &d = w.devices.back();
    bool ok = true;
    int n = 0;
    // A record or alarm line packs several words into its value, so only the limit of 255 applies
    // to it.
    if (value.size() > kMaxTextBytes && key != "record" && key != "alarm")
      return fail("value too long");
    if (key == "family") {
      if (value == "Netbridge")
        d.family = Family::Netbridge;
      else if (value == "Hcbridge")
        d.family = Family::Hcbridge;
      else if (value == "Modelbridge")
        d.family = Family::Modelbridge;
      else
        ok = false;
    } else if (key == "address") {
      d.address = value;
      ok = isLoopback(value);  // simulated devices never leave the machine
    } else if (key == "port") {
      // The number is read into an int and narrowed afterwards, which the range up to 65535
      // allows. After a refusal n is still 0 and the line fails below.
      ok = toInt(value, 0, 65535, &n);
      d.port = static_cast<uint16_t>(n);
    } else if (key == "user") {
      d.user = value;
    } else if (key == "password") {
      d.password = value;
    } else if (key == "type") {
      d.type = value;
      ok = value == "DVR" || value == "ZUD" || value == "IPC" || value == "HVR" || value == "IVR" ||
           value == "MVR";
    } else if (key == "model") {
      d.model = value;
    } else if (key == "serial") {
      d.serial = value;
    } else if (key == "p2p-id") {
      d.p2pId = value;
    } else if (key == "tutk-id") {
      d.tutkId = value;
    } else if (key == "firmware") {
      d.firmware = value;
    } else if (key == "build-date") {
      ok = parseDateTime(value, &d.buildTime);
    } else if (key == "connect-mode") {
      ok = toInt(value, 0, 5, &d.connectMode);
    } else if (key == "channels") {
      ok = toInt(value, 0, kMaxChannels, &d.channels);
    } else if (key == "ip-channels") {
      ok = toInt(value, 0, kMaxChannels, &d.ipChannels);
    } else if (key == "alarm-inputs") {
      ok = toInt(value, 0, kMaxChannels, &d.alarmInputs);
    } else if (key == "alarm-outputs") {
      ok = toInt(value, 0, kMaxChannels, &d.alarmOutputs);
    } else if (key == "audio-channels") {
      ok = toInt(value, 0, kMaxChannels, &d.audioChannels);
    } else if (key == "talk-channels") {
      ok = toInt(value, 0, kMaxChannels, &d.talkChannels);
    } else if (key == "decoder-outputs") {
      // Starts at 1, since the control port treats a device with no outputs as not being a
      // decoder.
      ok = toInt(value, 1, 32, &d.decoderOutputs);
    } else if (key == "audio") {
      ok = toBool(value, &d.audio);
    } else if (key == "main-size") {
      ok = toSize(value, &d.mainWidth, &d.mainHeight);
    } else if (key == "sub-size") {
      ok = toSize(value, &d.subWidth, &d.subHeight);
    } else if (key == "record") {
      // record = <channel> <start> <end> [type]; times "YYYY-MM-DDTHH:MM:SS".
      std::istringstream f(value);
      // The type stays "1" when the value ends after the second time, as the last extraction then
      // finds nothing and leaves the string alone. A missing start or end stays empty and is
      // refused.
      std::string ch, start, end, type = "1";
      f >> ch >> start >> end >> type;
      RecordDef r;
      // The end must lie after the start, so a recording has a length of at least one second.
      ok = toInt(ch, 0, kMaxChannels - 1, &r.channel) && parseDateTime(start, &r.start) &&
           parseDateTime(end, &r.end) && r.end > r.start && toInt(type, 0, 15, &r.type);
      if (ok && static_cast<int>(d.records.size()) >= kMaxRecordsPerDevice)
        return fail("too many records");
      if (ok) d.records.push_back(r);
    } else if (key == "alarm") {
      // alarm = <channel> <vendor type> [period seconds]
      std::istringstream f(value);
      // Without a period it stays 0, and the ticker passes over such an alarm; it is then raised
      // by command only.
      std::string ch, type, period = "0";
      f >> ch >> type >> period;
      AlarmDef a;
      ok = toInt(ch, 0, kMaxChannels - 1, &a.channel) && toInt(type, 0, 255, &a.type) &&
           toInt(period, 0, 86400, &a.periodSec);
      if (ok) d.alarms.push_back(a);
    } else {
      return fail("unknown device key " + key);
    }
    if (!ok) return fail("bad value for " + key);
  }
  *world = w;
  return true;
}

bool loadWorld(const std::string &path, World *world, std::string *error) {
  std::ifstream f(path);
  if (!f) {
    // The error parameter may be null, here and in parseWorld, for callers that need no text.
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return parseWorld(ss.str(), world, error);
}

}  // namespace simdev
