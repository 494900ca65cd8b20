// Configuration writes: the engine's records into Vendril's configuration
// commands. Codes without a translation answer false.
#include <cstring>
#include <vector>

#include "configdecoder.h"
#include "configtext.h"
#include "fixedtext.h"
#include "ipv4text.h"
#include "netbridgeconfig.h"
#include "sdkvendrilconnect.h"
#include "vendortime.h"
#include "vendrilconfig.h"
#include "vendrilschedule.h"

namespace netbridge {

namespace {

constexpr int32_t kDeviceTimeCode = 47;
constexpr int32_t kRebootAction = 0;
constexpr int32_t kListRefreshAction = 1;
constexpr int32_t kFactoryCommand = 29;
constexpr int32_t kFactoryBytes = 24;
// Five minutes, because the write itself may block for that long; the other waits here are at most
// a few seconds.
constexpr int32_t kFactoryWaitMs = 300000;
constexpr int32_t kRebootWaitMs = 5000;

// Reads the device's record first and changes only the fields the engine supplies, so the rest go
// back as they were. A nonzero flag limits the write to address, mask, gateway and port; zero adds
// the mac, two further values and the four flags of a second record.
bool WriteNetwork(int32_t login, const QD_NET_CONFIGURE &in, int32_t flag) {
  VendrilNetCommon net;
  if (!ReadConfig(login, kCmdNetCommon, -1, &net, int32_t(sizeof net), kDefaultConfigWaitMs))
    return false;
  net.address = adaptercommon::IpToInt(adaptercommon::FieldText(in.address).c_str());
  net.mask = adaptercommon::IpToInt(adaptercommon::FieldText(in.mask).c_str());
  net.gateway = adaptercommon::IpToInt(adaptercommon::FieldText(in.gateway).c_str());
  net.port = in.port;
  if (flag == 0) {
    adaptercommon::CopyText(net.mac, adaptercommon::FieldText(in.mac).c_str());
    net.value96 = in.value96;
    net.value100 = in.value100;
  }
  if (!WriteConfig(login, kCmdNetCommon, -1, &net, int32_t(sizeof net), 1000)) return false;
  // The common record is already on the device here, so a false from the second read or write does
  // not mean that nothing changed.
  if (flag != 0) return true;
  VendrilNetExtra extra;
  if (!ReadConfig(login, kCmdNetExtra, -1, &extra, int32_t(sizeof extra), kDefaultConfigWaitMs))
    return false;
  for (int i = 0; i < 4; ++i) extra.entries[i].set = in.flags[i];
  return WriteConfig(login, kCmdNetExtra, -1, &extra, int32_t(sizeof extra), kDefaultConfigWaitMs);
}

// The entries are indexed by absolute channel: even a write for channel 3 alone reads entries[3],
// not entries[0]. A channel outside the range, such as -1, updates them all, so the array must
// then hold kConfigChannels entries.
bool WriteChannelSetup(int32_t login, int32_t channel, const ChannelSetupEntry *entries) {
  std::vector<VendrilChannelBlock> blocks(kConfigChannels);
  char names[kConfigChannels][kAnsiNameBytes];
  const int32_t blockBytes = int32_t(blocks.size() * sizeof(VendrilChannelBlock));
  if (!ReadConfig(login, kCmdChannelBlocks, -1, blocks.data(), blockBytes, kDefaultConfigWaitMs) ||
      !ReadConfig(login, kCmdChannelNames, -1, names, int32_t(sizeof names), kDefaultConfigWaitMs))
    return false;
  for (int i = 0; i < kConfigChannels; ++i) {
    if (channel >= 0 && channel < kConfigChannels && i != channel) continue;
    const ChannelSetupEntry &e = entries[i];
    // A name that is not UTF-8 fails the write rather than reach the device.
    if (!Utf8FieldToAnsi(e.name, sizeof e.name, names[i], kAnsiNameBytes)) return false;
    memcpy(blocks[size_t(i)].first, e.first, sizeof e.first);
    memcpy(blocks[size_t(i)].second, e.second, sizeof e.second);
    memcpy(blocks[size_t(i)].flags, e.flags, sizeof e.flags);
  }
  // Both tables go back whole, with unselected channels as they were read. The names follow only
  // if the blocks were accepted, and a failure there leaves the new blocks in place.
  return WriteConfig(login, kCmdChannelBlocks, -1, blocks.data(), blockBytes, 2000) &&
         WriteConfig(login, kCmdChannelNames, -1, names, int32_t(sizeof names), 1000);
}

// Sends this machine's current time; the buffer given to SetDevConfig is not used. The time covers
// just the front of the 192 bytes, so the block is read first to keep the remainder.
bool WriteDeviceTime(int32_t login) {
  std::vector<uint8_t> block(192);
  if (!ReadConfig(login, kCmdDeviceTime, -1, block.data(), int32_t(block.size()),
                  kDefaultConfigWaitMs))
    return false;
  const adaptercommon::VendorLongDateTime now =
      adaptercommon::TimeToLongDateTime(adaptercommon::CurrentTime(nullptr));
  memcpy(block.data(), &now, sizeof now);
  return WriteConfig(login, kCmdDeviceTime, -1, block.data(), int32_t(block.size()),
                     kDefaultConfigWaitMs);
}

// The command and the record size both depend on the firmware's build date, so the device info has
// to be read before anything else.
bool WriteDecoderTours(int32_t login, int32_t channel, const DigiChTourCfg &cfg) {
  VendrilDeviceInfo info;
  if (!ReadDeviceInfo(login, kDefaultConfigWaitMs, &info)) return false;
  const TourLayout layout = DecoderTourLayout(
      IsNewerTourFirmware(info.buildTime.year, info.buildTime.month, info.buildTime.day));
  std::vector<uint8_t> vendor(size_t(layout.channelBytes) * kConfigChannels);
  if (!ReadConfig(login, layout.command, -1, vendor.data(), int32_t(vendor.size()),
                  kDefaultConfigWaitMs))
    return false;
  const bool one = channel >= 0 && channel < kConfigChannels;
  for (int i = 0; i < kConfigChannels; ++i) {
    if (one && i != channel) continue;
    TourToVendor(layout, cfg.tours[i], vendor.data() + size_t(i) * size_t(layout.channelBytes));
  }
  // A single channel sends just its own slice under its own number: channel 2 starts at 2 *
  // channelBytes. Otherwise the full table goes out under -1.
  if (one)
    return WriteConfig(login, layout.command, channel,
                       vendor.data() + size_t(channel) * size_t(layout.channelBytes),
                       layout.channelBytes, 6000);
  return WriteConfig(login, layout.command, -1, vendor.data(), int32_t(vendor.size()), 2000);
}

// A UTF-8 text that does not convert fails the write before the device
// sees any of it.
bool WriteWithTexts(const TextConfig &c, int32_t login, const void *buffer) {
  // The texts are converted in place, so this works on a copy and leaves the caller's buffer
  // alone. It reads c.size bytes, which the caller must have checked.
  std::vector<char> block(static_cast<const char *>(buffer),
                          static_cast<const char *>(buffer) + c.size);
  for (int t = 0; t < c.texts; ++t) {
    // The texts lie back to back from the start of the block; whatever follows the last one is
    // sent unconverted.
    char *field = block.data() + size_t(t) * VENDRIL_SERVICE_TEXT_BYTES;
    char ansi[VENDRIL_SERVICE_TEXT_BYTES];
    if (!Utf8FieldToAnsi(field, VENDRIL_SERVICE_TEXT_BYTES, ansi, sizeof ansi)) return false;
    memcpy(field, ansi, sizeof ansi);
  }
  return WriteConfig(login, c.command, -1, block.data(), c.size, kDefaultConfigWaitMs);
}

bool WriteCopied(const CopiedConfig &c, int32_t login, int32_t channel, const void *buffer,
                 int32_t size) {
  // A negative wait marks a record that cannot be written.
  if (c.writeWait < 0) return false;
  // A single record is cut from a table only when the entry has a table size and the channel is in
  // range. Otherwise the full table is sent, or the lone record if allSize is 0.
  const bool one = !c.allChannels && c.allSize > 0 && channel >= 0 && channel < kConfigChannels;
  const int32_t bytes = c.allSize > 0 && !one ? c.allSize : c.oneSize;
  const int32_t recordSize = c.allSize > 0 ? c.allSize : c.oneSize;
  // With channelPlace the caller passes the full table even for one channel, so the full size is
  // required. With oneSize 100 and channel 3, the source then starts at byte 300.
  if (!Fits(size, c.channelPlace ? recordSize : bytes)) return false;
  const uint8_t *in = static_cast<const uint8_t *>(buffer);
  if (one && c.channelPlace) in += size_t(channel) * size_t(c.oneSize);
  // An entry without a table size passes the caller's channel through unchanged, unless
  // allChannels forces -1.
  const int32_t vendorChannel = c.allChannels || (c.allSize > 0 && !one) ? -1 : channel;
  return WriteConfig(login, c.command, vendorChannel, in, bytes,
                     one ? c.writeWait : c.writeWaitAll);
}

}  // namespace

bool SDKVendrilConnect::SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                                     int32_t sizeOrFlag, bool raw) {
  // Raw calls skip all translation, and only a positive result counts as success.
  if (raw)
    return buffer &&
           Vendril_SetConfig(login, code, channel, buffer, sizeOrFlag, kDefaultConfigWaitMs) > 0;
  // These two are device actions that carry no data, so they are handled before the null check.
  switch (code) {
    case 32:
      return Vendril_DeviceControl(login, kListRefreshAction, 2000) != 0;
    case 140:
      return Vendril_DeviceControl(login, kRebootAction, kRebootWaitMs) != 0;
    default:
      break;
  }
  if (!buffer) return false;
  if (code == kDeviceTimeCode) return WriteDeviceTime(login);
  // Both tables are consulted before the switch below, so a code found in either never reaches it.
  if (const TextConfig *t = FindTextConfig(code, true))
    return Fits(sizeOrFlag, t->size) && WriteWithTexts(*t, login, buffer);
  if (const CopiedConfig *c = FindCopiedConfig(code))
    return WriteCopied(*c, login, channel, buffer, sizeOrFlag);
  switch (code) {
    case DEV_CONFIG_NETWORK:
      // For this code sizeOrFlag is the flag that selects the short write, not a size, so the
      // buffer must hold a complete structure.
      return WriteNetwork(login, *static_cast<const QD_NET_CONFIGURE *>(buffer), sizeOrFlag);
    case 42:
      return WriteChannelSetup(login, channel, static_cast<const ChannelSetupEntry *>(buffer));
    case DEV_CONFIG_DECODER_TOUR:
      return WriteDecoderTours(login, channel, *static_cast<const DigiChTourCfg *>(buffer));
    case 61:
      return Fits(sizeOrFlag, adaptercommon::kScheduleRecordBytes) &&
             WriteMotionSchedule(login, channel, buffer);
    case 62:
      return Fits(sizeOrFlag, adaptercommon::kAlarmRecordBytes) &&
             WriteAlarmSchedule(login, channel, buffer);
    case 118: {
      // The size is obtained per login rather than from a constant, and the caller's size is
      // checked against it before the buffer is sent.
      const int32_t bytes = ChannelSetupSize(login, kDefaultConfigWaitMs);
      if (!Fits(sizeOrFlag, bytes)) return false;
      return WriteConfig(login, kCmdChannelSetup, -1, buffer, bytes, kDefaultConfigWaitMs);
    }
    case 139:
      // The reboot is requested only after the write succeeds. False can therefore also mean that
      // the write went through and the reboot request failed. The buffer must hold kFactoryBytes.
      return WriteConfig(login, kFactoryCommand, -1, buffer, kFactoryBytes, kFactoryWaitMs) &&
             Vendril_DeviceControl(login, kRebootAction, kRebootWaitMs) != 0;
    default:
      return false;
  }
}

}  // namespace netbridge
