// Configuration reads: the engine's records from Vendril's configuration
// commands, chosen by the configuration code.
#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "configdecoder.h"
#include "configtext.h"
#include "fixedtext.h"
#include "netbridgeconfig.h"
#include "sdkvendrilconnect.h"
#include "vendrilconfig.h"
#include "vendrilschedule.h"

namespace netbridge {

namespace {

// A 4-byte head and 128 entries of 160 bytes: 4 + 20480 = 20484. The three constants have to
// change together.
constexpr int32_t kDeviceListBytes = 20484;
constexpr int32_t kDeviceListEntries = 128;
constexpr int32_t kDeviceListEntryBytes = 160;
constexpr int32_t kRemoteStateBytes = 100;
constexpr int32_t kChannelSetupBytes = 9220;
constexpr int32_t kChannelSetupWaitMs = 15000;
constexpr int32_t kConfigV2Command = 117;
constexpr int32_t kConfigV2InputBytes = 32;
constexpr int32_t kConfigV2OutputBytes = 10500;

// Indexed by the device type, so the order matters. ReadDeviceSummary accepts 0 to 5, and that
// bound must follow the number of texts.
const char *const kDeviceTypeTexts[] = {"DVR", "ZUD", "IPC", "HVR", "IVR", "MVR"};

// inet_ntop reads the address bytes as they lie in memory, so no byte swap is needed on any host.
std::string DottedText(uint32_t networkOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a;
  a.s_addr = networkOrder;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// Reads the names of all channels in one block and fills every entry, whatever the channel
// argument is; that argument only goes on to Vendril. The fixed wait of 1000 ms replaces the
// caller's.
bool ReadChannelNames(int32_t login, int32_t channel, void *buffer) {
  char names[kConfigChannels][kAnsiNameBytes];
  if (!ReadConfig(login, kCmdChannelNames, channel, names, int32_t(sizeof names), 1000))
    return false;
  auto *cfg = static_cast<QD_CHANNELNAME_CFG *>(buffer);
  for (int i = 0; i < kConfigChannels; ++i) {
    cfg->entries[i].channel = i;
    // The same name can need more bytes in UTF-8 than in the device's encoding, so the
    // destination's own size is passed as the limit.
    AnsiFieldToUtf8(names[i], kAnsiNameBytes, cfg->entries[i].name, sizeof cfg->entries[i].name);
  }
  return true;
}

bool ReadDeviceSummary(int32_t login, int32_t waitMs, void *buffer) {
  VendrilDeviceInfo info;
  if (!ReadDeviceInfo(login, waitMs, &info)) return false;
  DeviceSummary s;
  // A device type outside the table leaves its text empty thanks to this clearing.
  memset(&s, 0, sizeof s);
  if (info.deviceType >= 0 && info.deviceType < 6)
    adaptercommon::CopyText(s.type, kDeviceTypeTexts[info.deviceType]);
  AnsiFieldToUtf8(info.deviceName, sizeof info.deviceName, s.deviceText, sizeof s.deviceText);
  AnsiFieldToUtf8(info.firmwareVersion, sizeof info.firmwareVersion, s.firmware, sizeof s.firmware);
  const VendrilLongTime &b = info.buildTime;
  // The precisions pad with zeros: year 2017, month 3, day 5 prints as 2017-03-05.
  snprintf(s.buildTime, sizeof s.buildTime, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", b.year, b.month, b.day,
           b.hour, b.minute, b.second);
  s.alarmInputs = info.alarmInputs;
  s.alarmOutputs = info.alarmOutputs;
  s.analogChannels = info.analogChannels;
  s.ipChannels = info.ipChannels;
  // The summary is built in a local record and copied last, so a failed read leaves the caller's
  // buffer unchanged.
  memcpy(buffer, &s, sizeof s);
  return true;
}

bool ReadDeviceList(int32_t login, int32_t waitMs, void *buffer) {
  // The texts are converted in this copy of the list, and the caller's buffer is written only at
  // the end.
  std::vector<char> list(kDeviceListBytes, 0);
  int32_t returned = 0;
  if (Vendril_GetRemoteList(login, list.data(), kDeviceListBytes, &returned, waitMs) <= 0)
    return false;
  // Three texts of each entry, after the list's 4-byte head, become UTF-8
  // in their own fields.
  static const int kTextOffsets[] = {0, 24, 56};
  // The fields follow each other without gaps: 0 + 24 = 24, 24 + 32 = 56, 56 + 68 = 124. The last
  // 36 bytes of each entry stay as the device sent them.
  static const int kTextBytes[] = {24, 32, 68};
  // All entries are converted, the unused ones too; the head is not consulted for a count.
  for (int i = 0; i < kDeviceListEntries; ++i) {
    char *entry = list.data() + 4 + i * kDeviceListEntryBytes;
    for (int t = 0; t < 3; ++t) {
      // The conversion needs a buffer of its own, since writing longer UTF-8 text over its source
      // would destroy characters not yet read.
      std::vector<char> utf8(size_t(kTextBytes[t]));
      AnsiFieldToUtf8(entry + kTextOffsets[t], size_t(kTextBytes[t]), utf8.data(), utf8.size());
      memcpy(entry + kTextOffsets[t], utf8.data(), utf8.size());
    }
  }
  memcpy(buffer, list.data(), list.size());
  return true;
}

bool ReadNetwork(int32_t login, int32_t waitMs, void *buffer) {
  VendrilNetCommon net;
  VendrilFeatures features;
  if (!ReadConfig(login, kCmdNetCommon, -1, &net, int32_t(sizeof net), waitMs)) return false;
  if (!ReadConfig(login, kCmdFeatures, -1, &features, int32_t(sizeof features), 1000)) return false;
  VendrilNetExtra extra;
  memset(&extra, 0, sizeof extra);
  bool haveExtra = false;
  // The extra block is requested only from devices whose features announce it. If that read fails,
  // the network settings are still returned, with all four flags 0.
  if (features.netExtra)
    haveExtra = ReadConfig(login, kCmdNetExtra, -1, &extra, int32_t(sizeof extra), waitMs);
  QD_NET_CONFIGURE out;
  memset(&out, 0, sizeof out);
  adaptercommon::CopyText(out.address, DottedText(net.address).c_str());
  adaptercommon::CopyText(out.mask, DottedText(net.mask).c_str());
  adaptercommon::CopyText(out.gateway, DottedText(net.gateway).c_str());
  adaptercommon::CopyText(out.mac, adaptercommon::FieldText(net.mac).c_str());
  out.port = net.port;
  out.value96 = net.value96;
  out.value100 = net.value100;
  out.value104 = 1;
  for (int i = 0; i < 4; ++i) out.flags[i] = haveExtra && extra.entries[i].set ? 1 : 0;
  memcpy(buffer, &out, sizeof out);
  return true;
}

// Merges two device blocks, channel data and names, into the engine's entries. A channel within
// range fills only its own entry and leaves the others in the buffer alone; any other value, such
// as -1, fills them all.
bool ReadChannelSetup(int32_t login, int32_t channel, int32_t waitMs, void *buffer) {
  std::vector<VendrilChannelBlock> blocks(kConfigChannels);
  char names[kConfigChannels][kAnsiNameBytes];
  // Each read gets half of the wait, so that both together stay within what the caller allowed:
  // 15000 ms gives 7500 each.
  if (!ReadConfig(login, kCmdChannelBlocks, -1, blocks.data(),
                  int32_t(blocks.size() * sizeof(VendrilChannelBlock)), waitMs / 2) ||
      !ReadConfig(login, kCmdChannelNames, -1, names, int32_t(sizeof names), waitMs / 2))
    return false;
  auto *entries = static_cast<ChannelSetupEntry *>(buffer);
  for (int i = 0; i < kConfigChannels; ++i) {
    if (channel >= 0 && channel < kConfigChannels && i != channel) continue;
    ChannelSetupEntry &e = entries[i];
    memset(&e, 0, sizeof e);
    // The name is copied as the device's own bytes, without the UTF-8 conversion that
    // ReadChannelNames does.
    memcpy(e.name, names[i], sizeof e.name);
    e.channel = i;
    memcpy(e.first, blocks[size_t(i)].first, sizeof e.first);
    memcpy(e.second, blocks[size_t(i)].second, sizeof e.second);
    memcpy(e.flags, blocks[size_t(i)].flags, sizeof e.flags);
  }
  return true;
}

// The firmware's build date has to be read first, because it decides both the command and the size
// of a channel's tour block.
bool ReadDecoderTours(int32_t login, int32_t channel, int32_t waitMs, void *buffer) {
  VendrilDeviceInfo info;
  if (!ReadDeviceInfo(login, waitMs, &info)) return false;
  const TourLayout layout = DecoderTourLayout(
      IsNewerTourFirmware(info.buildTime.year, info.buildTime.month, info.buildTime.day));
  const bool one = channel >= 0 && channel < kConfigChannels;
  // Holds a single block for one channel, or one block per channel when all are read.
  std::vector<uint8_t> vendor(size_t(layout.channelBytes) * (one ? 1 : kConfigChannels));
  if (!ReadConfig(login, layout.command, one ? channel : -1, vendor.data(), int32_t(vendor.size()),
                  waitMs))
    return false;
  auto *cfg = static_cast<DigiChTourCfg *>(buffer);
  cfg->size = int32_t(sizeof(DigiChTourCfg));
  const uint8_t *buildTime = reinterpret_cast<const uint8_t *>(&info.buildTime);
  for (int i = 0; i < kConfigChannels; ++i) {
    if (one && i != channel) continue;
    // A single channel's block lies at the start of the vendor buffer, yet its tour goes to the
    // channel's own place: for channel 3 block 0 fills tours[3].
    const uint8_t *block = vendor.data() + size_t(one ? 0 : i) * size_t(layout.channelBytes);
    TourFromVendor(layout, block, buildTime, &cfg->tours[i]);
  }
  return true;
}

bool ReadDeviceCapabilities(int32_t login, int32_t waitMs, void *buffer) {
  VendrilDeviceInfo info;
  VendrilFeatures features;
  if (!ReadDeviceInfo(login, waitMs, &info) ||
      !ReadConfig(login, kCmdFeatures, -1, &features, int32_t(sizeof features), waitMs))
    return false;
  DeviceCapabilities c;
  memset(&c, 0, sizeof c);
  // A count of 255 stands for "unknown": no flag then.
  auto some = [](int32_t count) -> uint8_t { return count > 0 && count < 255 ? 1 : 0; };
  // The counts become yes-or-no flags: 4 gives 1, while 0 and 255 give 0.
  c.analogChannels = some(info.analogChannels);
  c.ipChannels = some(info.ipChannels);
  c.audio = some(info.audioChannels);
  c.alarmInputs = some(info.alarmInputs);
  c.alarmOutputs = some(info.alarmOutputs);
  c.netExtra = features.netExtra != 0;
  c.ptz = features.ptz != 0;
  c.talk = features.talk != 0;
  c.decoder = features.decoder != 0;
  c.p2p = features.p2p != 0;
  c.wireless = features.wireless != 0;
  memcpy(buffer, &c, sizeof c);
  return true;
}

bool ReadNetworkCapabilities(int32_t login, int32_t waitMs, void *buffer) {
  VendrilFeatures features;
  if (!ReadConfig(login, kCmdFeatures, -1, &features, int32_t(sizeof features), waitMs))
    return false;
  NetworkCapabilities c;
  memset(&c, 0, sizeof c);
  c.netExtra = features.netExtra != 0;
  if (c.netExtra) {
    VendrilNetExtra extra;
    // Unlike in ReadNetwork, a failed read of the extra block fails the whole request here, so the
    // caller never gets flags that were not read.
    if (!ReadConfig(login, kCmdNetExtra, -1, &extra, int32_t(sizeof extra), waitMs)) return false;
    for (int i = 0; i < 4; ++i) c.extraSet[i] = extra.entries[i].set != 0;
  }
  c.p2p = features.p2p != 0;
  c.wireless = features.wireless != 0;
  memcpy(buffer, &c, sizeof c);
  return true;
}

// The texts stand one after another at the front of the block, each in a field of the same length,
// so the table's size must cover at least its number of texts times that length. The bytes after
// them are passed on unchanged.
bool ReadWithTexts(const TextConfig &c, int32_t login, int32_t waitMs, void *buffer) {
  std::vector<char> block(size_t(c.size), 0);
  if (!ReadConfig(login, c.command, -1, block.data(), c.size, waitMs)) return false;
  for (int t = 0; t < c.texts; ++t) {
    char *field = block.data() + size_t(t) * VENDRIL_SERVICE_TEXT_BYTES;
    char utf8[VENDRIL_SERVICE_TEXT_BYTES];
    AnsiFieldToUtf8(field, VENDRIL_SERVICE_TEXT_BYTES, utf8, sizeof utf8);
    memcpy(field, utf8, sizeof utf8);
  }
  memcpy(buffer, block.data(), block.size());
  return true;
}

// Code 146: the remote-device list's two pages, one read each.
bool ReadDeviceListPages(int32_t login, int32_t channel, int32_t waitMs, void *buffer) {
  // The second page goes right behind the first. Both reads must succeed before anything reaches
  // the caller, so half a list is not returned.
  std::vector<uint8_t> pages(2 * VENDRIL_LIST_PAGE_BYTES, 0);
  if (!ReadConfig(login, VENDRIL_CMD_LIST, channel, pages.data(), VENDRIL_LIST_PAGE_BYTES,
                  waitMs) ||
      !ReadConfig(login, VENDRIL_CMD_LIST_MORE, channel, pages.data() + VENDRIL_LIST_PAGE_BYTES,
                  VENDRIL_LIST_PAGE_BYTES, waitMs))
    return false;
  memcpy(buffer, pages.data(), pages.size());
  return true;
}

// Reads a block that needs no translation, for one channel or for all. Take a oneSize of 100, an
// allSize of 1600, channelPlace set and channel 3: 100 bytes are read for channel 3 and land at
// offset 300. With channel -1 all 1600 bytes are read and land at offset 0.
bool ReadCopied(const CopiedConfig &c, int32_t login, int32_t channel, int32_t size, void *buffer,
                int32_t waitMs) {
  // A negative wait in the table marks a code that cannot be read. A positive one overrides the
  // caller's wait, and 0 leaves the caller's in force.
  if (c.readWait < 0) return false;
  const bool one = !c.allChannels && c.allSize > 0 && channel >= 0 && channel < kConfigChannels;
  const int32_t recordSize = c.allSize > 0 ? c.allSize : c.oneSize;
  const int32_t bytes = c.allSize > 0 && !one ? c.allSize : c.oneSize;
  // With channelPlace the caller's buffer must hold the record of all channels even when one is
  // read, because the block is written at that channel's offset.
  if (!Fits(size, c.channelPlace ? recordSize : bytes)) return false;
  const int32_t wait = c.readWait > 0 ? c.readWait : waitMs;
  // -1 asks for all channels. A code without an all-channels size passes the caller's channel on,
  // unless its row is marked allChannels.
  const int32_t vendorChannel = c.allChannels ? -1 : (c.allSize > 0 && !one ? -1 : channel);
  std::vector<uint8_t> block(static_cast<size_t>(bytes));
  if (!ReadConfig(login, c.command, vendorChannel, block.data(), bytes, wait)) return false;
  uint8_t *out = static_cast<uint8_t *>(buffer);
  if (one && c.channelPlace) out += size_t(channel) * size_t(c.oneSize);
  memcpy(out, block.data(), block.size());
  return true;
}

}  // namespace

// The number of bytes that Vendril reports is dropped, so callers learn only whether the read
// succeeded, not whether the block came back shorter.
bool ReadConfig(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size,
                int32_t waitMs) {
  int32_t returned = 0;
  return Vendril_GetConfig(login, command, channel, buffer, size, &returned, waitMs) > 0;
}

bool WriteConfig(int32_t login, int32_t command, int32_t channel, const void *buffer, int32_t size,
                 int32_t waitMs) {
  return Vendril_SetConfig(login, command, channel, buffer, size, waitMs) > 0;
}

bool ReadDeviceInfo(int32_t login, int32_t waitMs, VendrilDeviceInfo *info) {
  // The record is cleared first, so a shorter answer leaves zeros and not stack content in the
  // remaining fields.
  memset(info, 0, sizeof *info);
  return ReadConfig(login, kCmdDeviceInfo, 0, info, int32_t(sizeof *info), waitMs);
}

int32_t ChannelSetupSize(int32_t login, int32_t waitMs) {
  VendrilDeviceInfo info;
  if (!ReadDeviceInfo(login, waitMs, &info)) return kChannelSetupOldBytes;
  char text[32];
  snprintf(text, sizeof text, "%04d%02d%02d", info.buildTime.year, info.buildTime.month,
           info.buildTime.day);
  // Comparing as text works because the zero-padded parts run from year to day. The bound itself
  // is excluded: 20171010 gives the old size of 268 bytes and 20171011 the new one of 332.
  return std::string(text) > "20171010" ? kChannelSetupNewBytes : kChannelSetupOldBytes;
}

// Chooses how to read by configuration code. A raw request goes first and straight to Vendril;
// then come the text table, code 146, the table of copied blocks and last the switch. A code found
// in one of the tables therefore never reaches the switch, and a new case there works only for
// codes that no table lists.
bool SDKVendrilConnect::GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size,
                                     void *buffer, int32_t waitMs, int32_t value, bool raw) {
  if (!buffer) return false;
  // A wait of 0 means the default. Some of the reads below use fixed waits of their own instead.
  const int32_t wait = waitMs != 0 ? waitMs : kDefaultConfigWaitMs;
  // The code is taken as Vendril's own command number here, and the block goes to the caller
  // untranslated.
  if (raw) {
    int32_t returned = 0;
    return Vendril_GetConfig(login, code, channel, buffer, size, &returned, wait) != 0;
  }
  if (const TextConfig *t = FindTextConfig(code, false))
    return Fits(size, t->size) && ReadWithTexts(*t, login, wait, buffer);
  if (code == 146)
    return Fits(size, 2 * VENDRIL_LIST_PAGE_BYTES) &&
           ReadDeviceListPages(login, channel, wait, buffer);
  if (const CopiedConfig *c = FindCopiedConfig(code))
    return ReadCopied(*c, login, channel, size, buffer, wait);
  switch (code) {
    case 110:
      // Channel 0 the device's capabilities, channel 2 its network's.
      if (channel == 0)
        return Fits(size, sizeof(DeviceCapabilities)) &&
               ReadDeviceCapabilities(login, wait, buffer);
      if (channel == 2)
        return Fits(size, sizeof(NetworkCapabilities)) &&
               ReadNetworkCapabilities(login, wait, buffer);
      return false;
    case DEV_CONFIG_CHANNEL_NAMES:
      return Fits(size, sizeof(QD_CHANNELNAME_CFG)) && ReadChannelNames(login, channel, buffer);
    // Answered from constants without asking the device, so it succeeds even when the device
    // cannot be reached.
    case DEV_CONFIG_TALK_FORMAT: {
      if (!Fits(size, sizeof(TalkAudioFormat))) return false;
      const TalkAudioFormat format = {1, 2, 16, 8000};
      memcpy(buffer, &format, sizeof format);
      return true;
    }
    case 31:
      return Fits(size, sizeof(DeviceSummary)) && ReadDeviceSummary(login, wait, buffer);
    case 32:
      // A size of 0 is refused explicitly for this list, in addition to the usual size check.
      return size != 0 && Fits(size, kDeviceListBytes) && ReadDeviceList(login, wait, buffer);
    case 33: {
      if (!Fits(size, kRemoteStateBytes)) return false;
      std::vector<char> state(kRemoteStateBytes, 0);
      int32_t returned = 0;
      if (Vendril_GetRemoteState(login, state.data(), kRemoteStateBytes, &returned, wait) <= 0)
        return false;
      memcpy(buffer, state.data(), state.size());
      return true;
    }
    case DEV_CONFIG_NETWORK:
      return Fits(size, sizeof(QD_NET_CONFIGURE)) && ReadNetwork(login, wait, buffer);
    case 42:
      return Fits(size, kConfigChannels * sizeof(ChannelSetupEntry)) &&
             ReadChannelSetup(login, channel, wait, buffer);
    case 48: {
      if (!Fits(size, kFeatureSliceBytes)) return false;
      VendrilFeatures features;
      if (!ReadConfig(login, kCmdFeatures, channel, &features, int32_t(sizeof features), wait))
        return false;
      // Hands out bytes 64 to 191 of the feature block, so VendrilFeatures must stay at least 192
      // bytes long.
      memcpy(buffer, reinterpret_cast<const uint8_t *>(&features) + kFeatureSliceOffset,
             kFeatureSliceBytes);
      return true;
    }
    case DEV_CONFIG_DECODER_TOUR:
      return Fits(size, sizeof(DigiChTourCfg)) && ReadDecoderTours(login, channel, wait, buffer);
    case 61:
      return Fits(size, adaptercommon::kScheduleRecordBytes) &&
             ReadMotionSchedule(login, channel, buffer, wait);
    case 62:
      return Fits(size, adaptercommon::kAlarmRecordBytes) &&
             ReadAlarmSchedule(login, channel, value, buffer, wait);
    // The caller's wait is not used for this block; it has a fixed 15 seconds.
    case 52: {
      if (!Fits(size, kChannelSetupBytes)) return false;
      std::vector<char> block(kChannelSetupBytes, 0);
      int32_t returned = 0;
      if (Vendril_GetChannelBlock(login, channel, block.data(), kChannelSetupBytes, &returned,
                                  kChannelSetupWaitMs) <= 0)
        return false;
      memcpy(buffer, block.data(), block.size());
      return true;
    }
    case 118: {
      // The size depends on the device's build date, so one extra read of the device info comes
      // before the caller's buffer can be checked. If that read fails, the smaller size is tried.
      const int32_t bytes = ChannelSetupSize(login, wait);
      if (!Fits(size, bytes)) return false;
      std::vector<char> block(size_t(bytes), 0);
      if (!ReadConfig(login, kCmdChannelSetup, -1, block.data(), bytes, 1000)) return false;
      memcpy(buffer, block.data(), block.size());
      return true;
    }
    case 144: {
      if (!Fits(size, kConfigV2OutputBytes)) return false;
      char input[kConfigV2InputBytes];
      // The buffer serves both ways: its first 32 bytes are the request and the answer later
      // overwrites them, so the request is copied out first. The size check above covers this read
      // as well.
      memcpy(input, buffer, sizeof input);
      std::vector<char> output(kConfigV2OutputBytes, 0);
      int32_t returned = 0;
      if (NET_SDK_GetDevConfigV2(login, kConfigV2Command, channel, input, kConfigV2InputBytes,
                                 output.data(), kConfigV2OutputBytes, &returned, wait) <= 0)
        return false;
      memcpy(buffer, output.data(), output.size());
      return true;
    }
    // An unknown code fails without a call to the device and leaves the buffer untouched.
    default:
      return false;
  }
}

}  // namespace netbridge
