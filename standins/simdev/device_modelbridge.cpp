// What Modelbridge-family devices answer in their own way: the IP-channel and
// capability records read at login, and the pictures the device holds, found
// a page at a time, and each picture itself as a JPEG.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "device.h"

namespace simdev {

namespace {

constexpr int kIpChannelCommand = 41;
constexpr int kCapabilityCommand = 130;
// Every channel holds this many pictures, one every kPictureStepSeconds from
// the start of the channel's first recording (or kPictureEpoch without one).
constexpr int kPicturesPerChannel = 35;
constexpr int64_t kPictureStepSeconds = 10;
constexpr int64_t kPictureEpoch = 1797148800;  // 2026-12-13 00:00:00 UTC
constexpr int kPictureType = 9;
constexpr int kMaxPicturePage = 64;

}  // namespace

int64_t Device::firstPictureTime(int channel) const {
  for (const RecordDef &r : m_records)
    if (r.channel == channel) return r.start;
  return kPictureEpoch;
}

bool Device::familyConfigBlock(int command, int /*channel*/, std::vector<uint8_t> *block,
                               int *status, std::string *error) const {
  if (m_def.family == Family::Netbridge) return netbridgeConfigBlock(command, block);
  if (m_def.family != Family::Modelbridge) return false;
  if (command == kIpChannelCommand) {
    // Only hybrid recorders have the record: byte 8 tells ZUD (1) from HVR (0).
    if (m_def.type != "ZUD" && m_def.type != "HVR") {
      *status = simwire::StatusUnsupported;
      *error = "no IP channels";
      return true;
    }
    block->assign(24, 0);
    const uint16_t count = static_cast<uint16_t>(m_def.ipChannels);
    std::memcpy(block->data(), &count, sizeof count);
    (*block)[8] = m_def.type == "ZUD" ? 1 : 0;
    return true;
  }
  if (command == kCapabilityCommand) {
    block->assign(16, 0);
    // Bit 0: the device answers picture searches, which every device of the
    // family does (each channel holds its pictures, with or without sound).
    (*block)[0] = 1;
    return true;
  }
  return false;
}

bool Device::handleFamilyRequest(const simwire::Message &m, int *status, std::string *error,
                                 simwire::Fields *out) {
  if (m_def.family != Family::Modelbridge) return false;
  if (m.type != simwire::MsgPictureFind && m.type != simwire::MsgPictureGet) return false;
  const simwire::Fields &in = m.fields;
  const long long channel = in.number("channel", -1);
  if (channel < 0 || channel >= m_def.totalChannels()) {
    *status = simwire::StatusNoChannel;
    *error = "no channel " + in.text("channel").substr(0, 12);
    return true;
  }
  const int64_t first = firstPictureTime(static_cast<int>(channel));
  if (m.type == simwire::MsgPictureGet) {
    const long long time = in.number("time", -1, 0, INT32_MAX);
    if (time < first || (time - first) % kPictureStepSeconds != 0 ||
        (time - first) / kPictureStepSeconds >= kPicturesPerChannel) {
      *status = simwire::StatusNoStream;
      *error = "no picture at that time";
      return true;
    }
    const time_t t = static_cast<time_t>(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    const std::vector<uint8_t> jpeg =
        encodeStill(loopKey(static_cast<int>(channel), 1), caption, error);
    if (jpeg.empty()) {
      *status = simwire::StatusBusy;
      return true;
    }
    out->set("size", static_cast<long long>(jpeg.size()));
    out->set("data", simwire::toHex(jpeg.data(), jpeg.size()));
    return true;
  }
  const long long start = in.number("start", 0, 0, INT32_MAX);
  const long long end = in.number("end", INT32_MAX, 0, INT32_MAX);
  const int max = static_cast<int>(in.number("max", 16, 1, kMaxPicturePage));
  int count = 0;
  for (int i = 0; i < kPicturesPerChannel && count < max; ++i) {
    const int64_t t = first + i * kPictureStepSeconds;
    if (t < start || t > end) continue;
    const std::string k = std::to_string(count);
    out->set("channel" + k, channel);
    out->set("time" + k, t);
    out->set("type" + k, kPictureType);
    out->set("size" + k, 20000 + i);
    ++count;
  }
  out->set("count", count);
  return true;
}

}  // namespace simdev
