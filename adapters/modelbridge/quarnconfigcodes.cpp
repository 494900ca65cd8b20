/*
 * Moves configuration between the library's raw blocks and the engine's records for the codes laid
 * out here. A read fetches the whole library block into a local vector, refuses it unless it came
 * complete, and only then writes the caller's buffer, so a failed read leaves that buffer
 * untouched. The alarm schedule is written by reading the current block, changing the selected
 * channels and sending it all back. The offset tables tie both sides together, and the size table
 * tells how large a buffer each code needs. These functions do not check buffer sizes themselves,
 * so that has to happen before they are called.
 */
#include "quarnconfigcodes.h"

#include <QtGlobal>
#include <cstring>
#include <vector>

#include "fixedtext.h"
#include "kvarapi.h"
#include "quarn.h"
#include "recordbytes.h"
#include "textconv.h"

namespace modelbridge {

namespace {

using adaptercommon::GetInt;
using adaptercommon::PutInt;
using adaptercommon::ScheduleField;

constexpr int kChannels = 32;

// The motion channel record: flags, masks and plain ints after the week.
constexpr ScheduleField kMotionFlags[] = {{1184, 700}, {1185, 692}, {1186, 680},
                                          {1224, 668}, {1264, 676}, {1297, 672}};
// Each pair is the offset in the engine's entry, then the offset in the device's channel record.
constexpr ScheduleField kMotionMasks[] = {{1187, 532}, {1225, 516}, {1265, 528}, {1298, 524}};
constexpr ScheduleField kMotionInts[] = {{1220, 536}, {1260, 520}, {1332, 728}};

// The alarm channel record keeps the motion record's fields with the week
// and everything after it 1032 bytes further on.
constexpr uint16_t kAlarmShift = 1044 - 12;
// Moves the device offset only, since the engine's entry has the same layout for both schedules:
// {1184, 700} becomes {1184, 1732}.
constexpr ScheduleField Shifted(ScheduleField f) {
  return {f.entry, static_cast<uint16_t>(f.device + kAlarmShift)};
}
// Spelled out one by one, so a field added to a motion table must be added here as well, and the
// counts in both layouts raised with it.
constexpr ScheduleField kAlarmFlags[] = {Shifted(kMotionFlags[0]), Shifted(kMotionFlags[1]),
                                         Shifted(kMotionFlags[2]), Shifted(kMotionFlags[3]),
                                         Shifted(kMotionFlags[4]), Shifted(kMotionFlags[5])};
constexpr ScheduleField kAlarmMasks[] = {Shifted(kMotionMasks[0]), Shifted(kMotionMasks[1]),
                                         Shifted(kMotionMasks[2]), Shifted(kMotionMasks[3])};
constexpr ScheduleField kAlarmInts[] = {Shifted(kMotionInts[0]), Shifted(kMotionInts[1]),
                                        Shifted(kMotionInts[2])};

constexpr int32_t kAlarmCommand = 55, kAlarmBytes = 134640;
// Channel i's record starts at 24452 + 1796 * i. The last one, 31, starts at 80128 and ends at
// 81924, well inside the 134640 bytes of the block.
constexpr size_t kAlarmChannelAt = 24452, kAlarmChannelStride = 1796;
constexpr int32_t kTimeZoneCommand = 231, kTimeZoneBytes = 24;
// The order decides the place in the engine's record: command 50 fills the first 512 bytes,
// command 49 the second.
constexpr int32_t kDeviceTextCommands[] = {50, 49};
constexpr int32_t kDeviceTextBytes = 512;
constexpr int32_t kAbilityCommand = 41, kAbilityBytes = 24;
constexpr int32_t kFeatureCommand = 51, kFeatureBytes = 32;
constexpr int32_t kExtraCommand = 129, kExtraBytes = 40;
// Shares its number with kAlarmCommand, but goes through the library's call without a channel and
// answers a different, far smaller block.
constexpr int32_t kAlarmAbilityCommand = 55, kAlarmAbilityBytes = 156;
// A bit's position in this list is the index of its flag byte, so reordering the list would change
// what the engine reads.
constexpr uint32_t kFeatureBits[] = {0x80, 0x4000, 0x100, 0x40000, 0x80000, 0x20000};
constexpr int kCapabilityFlags = 8;
constexpr uint8_t kAlarmAbilityBit = 1u << 2;

struct RecordSize {
  int32_t code, read, write;
};
// Engine record sizes of the codes the exports carry (-1: not that way).
constexpr RecordSize kRecordSizes[] = {
    {1, sizeof(QD_CHANNELNAME_CFG), -1},
    {2, 1092, -1},
    {3, 9224, 9224},
    {4, 552, 552},
    {5, 2624, 2624},
    {6, 224, 224},
    {10, kTimeZoneBytes, 0},
    {11, -1, 36},
    {12, -1, 36},
    {13, -1, 40},
    {14, -1, 40},
    {15, -1, 4},
    {31, 2 * kDeviceTextBytes, -1},
    {41, sizeof(QD_NET_CONFIGURE), sizeof(QD_NET_CONFIGURE)},
    {42, 5384, 5384},
    {49, 214660, 214660},
    {50, 11268, 11268},
    {51, 52, 52},
    {61, adaptercommon::kScheduleRecordBytes, adaptercommon::kScheduleRecordBytes},
    {62, adaptercommon::kAlarmRecordBytes, adaptercommon::kAlarmRecordBytes},
};

// A negative channel selects all 32. A channel of 32 or more selects none.
bool ChannelSelected(int32_t channel, int i) { return channel < 0 || channel == i; }

}  // namespace

// The sign is tested before the cast, because a negative count would turn into a huge unsigned
// one. A reply of 20 bytes for a 24-byte block is refused.
bool WholeBlock(int32_t result, int32_t returned, size_t size) {
  return result > 0 && returned >= 0 && static_cast<size_t>(returned) == size;
}

// The vector's current size is the size asked for, so it must be set beforehand. The library
// writes straight into it; after a false its contents must not be used.
bool ReadBlock(int32_t login, int32_t command, int32_t channel, std::vector<uint8_t> *block,
               int32_t waitMs) {
  int32_t returned = 0;
  const int32_t r = Quarn_GetConfig(login, command, channel, block->data(), int32_t(block->size()),
                                    &returned, waitMs, nullptr, 0);
  return WholeBlock(r, returned, block->size());
}

bool ReadBlockNoChannel(int32_t login, int32_t command, std::vector<uint8_t> *block,
                        int32_t waitMs) {
  int32_t returned = 0;
  const int32_t r = Quarn_GetConfigNoChannel(login, command, block->data(), int32_t(block->size()),
                                             &returned, waitMs);
  return WholeBlock(r, returned, block->size());
}

// The counts 6, 4 and 3 are the lengths of the flag, mask and int tables and must follow them. 12
// is where the week starts in the device's record.
const adaptercommon::ScheduleLayout kMotionLayout = {
    4, 0, 12, kMotionFlags, 6, kMotionMasks, 4, kMotionInts, 3};
// The week starts at 1044 here, 12 plus the shift of 1032.
const adaptercommon::ScheduleLayout kAlarmLayout = {
    4, 0, 12 + kAlarmShift, kAlarmFlags, 6, kAlarmMasks, 4, kAlarmInts, 3};

// Code 110 is sized by channel and so is missing from the table; a write of it falls through to
// -1.
int32_t ConfigRecordBytes(int32_t code, int32_t channel, bool write) {
  if (code == 110 && !write)
    return channel == 0   ? kCapabilityFlags
           : channel == 1 ? kExtraBytes
           : channel == 2 ? kAlarmAbilityBytes
                          : -1;
  for (const RecordSize &r : kRecordSizes)
    if (r.code == code) return write ? r.write : r.read;
  return -1;
}

// An unknown code is refused before size 0 is let through. Code 51 needs 52 bytes: a read with 60
// fits, a write with 60 does not.
bool ConfigSizeFits(int32_t code, int32_t channel, int32_t size, bool write) {
  const int32_t need = ConfigRecordBytes(code, channel, write);
  if (need < 0) return false;
  if (size == 0 || need == 0) return true;
  if (write && code == DEV_CONFIG_NETWORK && size == 1) return true;
  return write ? size == need : size >= need;
}

// buffer needs room for 24 bytes; the library's block is handed on unchanged.
bool ReadTimeZone(int32_t login, void *buffer, int32_t waitMs) {
  std::vector<uint8_t> block(kTimeZoneBytes, 0);
  if (!ReadBlock(login, kTimeZoneCommand, 0, &block, waitMs)) return false;
  std::memcpy(buffer, block.data(), block.size());
  return true;
}

// Both texts are fetched before the buffer is touched, so the caller never gets one without the
// other.
bool ReadDeviceTexts(int32_t login, void *buffer, int32_t waitMs) {
  std::vector<uint8_t> texts[2];
  for (int t = 0; t < 2; ++t) {
    texts[t].assign(kDeviceTextBytes, 0);
    if (!ReadBlockNoChannel(login, kDeviceTextCommands[t], &texts[t], waitMs)) return false;
  }
  auto *out = static_cast<char *>(buffer);
  for (int t = 0; t < 2; ++t) {
    // UTF-8 can take more bytes than the device's text, so the conversion gets a larger buffer and
    // the 512-byte limit is applied by the copy afterwards.
    char converted[4 * kDeviceTextBytes];
    adaptercommon::Ansi2Utf8(reinterpret_cast<const char *>(texts[t].data()), kDeviceTextBytes,
                             converted, sizeof converted);
    // Clears the whole half first, so that no old bytes remain behind a shorter text.
    std::memset(out + kDeviceTextBytes * t, 0, kDeviceTextBytes);
    adaptercommon::CopyText(out + kDeviceTextBytes * t, kDeviceTextBytes, converted);
  }
  return true;
}

// The block is asked for with channel -1 even when one channel is wanted, as it holds the records
// of all channels.
bool ReadAlarmSchedule(int32_t login, int32_t channel, void *buffer, int32_t waitMs) {
  std::vector<uint8_t> lib(kAlarmBytes, 0);
  if (!ReadBlock(login, kAlarmCommand, -1, &lib, waitMs)) return false;
  auto *out = static_cast<uint8_t *>(buffer);
  std::memset(out, 0, adaptercommon::kAlarmRecordBytes);
  // The record opens with the channel (-1 for all) and the channel count; the entries start at
  // byte 16. A single channel still goes to its own slot, channel 3 to 16 + 3 * kAlarmBlockBytes,
  // and the other slots stay 0.
  PutInt(out, 0, channel < 0 ? -1 : channel);
  PutInt(out, 4, kChannels);
  for (int i = 0; i < kChannels; ++i)
    if (ChannelSelected(channel, i))
      adaptercommon::ScheduleToEngine(kAlarmLayout,
                                      lib.data() + kAlarmChannelAt + kAlarmChannelStride * i,
                                      out + 16 + adaptercommon::kAlarmBlockBytes * i, i);
  return true;
}

// Starts from the device's current block, because the write sends all channels at once: without
// the read, the unselected ones would go out as zeros. The channel argument decides what is taken
// over; the channel in the record's head is not read.
bool WriteAlarmSchedule(int32_t login, int32_t channel, const void *buffer) {
  std::vector<uint8_t> lib(kAlarmBytes, 0);
  if (!ReadBlock(login, kAlarmCommand, -1, &lib, 2000)) return false;
  const auto *in = static_cast<const uint8_t *>(buffer);
  for (int i = 0; i < kChannels; ++i)
    if (ChannelSelected(channel, i))
      adaptercommon::ScheduleToDevice(kAlarmLayout, in + 16 + adaptercommon::kAlarmBlockBytes * i,
                                      lib.data() + kAlarmChannelAt + kAlarmChannelStride * i);
  return Quarn_SetConfig(login, kAlarmCommand, -1, lib.data(), kAlarmBytes, 2000) > 0;
}

// channel picks the kind of record here, not a video channel. buffer needs 8, 40 or 156 bytes for
// 0, 1 and 2; other values are refused.
bool ReadCapabilities(int32_t login, int32_t channel, void *buffer, int32_t waitMs) {
  std::vector<uint8_t> extra(kExtraBytes, 0), alarm(kAlarmAbilityBytes, 0);
  if (channel == 1 || channel == 2) {
    std::vector<uint8_t> &block = channel == 1 ? extra : alarm;
    if (!ReadBlockNoChannel(login, channel == 1 ? kExtraCommand : kAlarmAbilityCommand, &block,
                            waitMs))
      return false;
    std::memcpy(buffer, block.data(), block.size());
    return true;
  }
  if (channel != 0) return false;
  std::vector<uint8_t> ability(kAbilityBytes, 0), features(kFeatureBytes, 0);
  // All four blocks must come whole. A missing one fails the read rather than showing its
  // capability as absent.
  if (!ReadBlockNoChannel(login, kAbilityCommand, &ability, waitMs) ||
      !ReadBlockNoChannel(login, kFeatureCommand, &features, waitMs) ||
      !ReadBlockNoChannel(login, kExtraCommand, &extra, waitMs) ||
      !ReadBlockNoChannel(login, kAlarmAbilityCommand, &alarm, waitMs))
    return false;
  uint8_t flags[kCapabilityFlags] = {};
  const uint32_t bits = static_cast<uint32_t>(GetInt(features.data(), 0));
  // With 0x4080 in the first word, flags 0 and 1 become 1 and the other four stay 0.
  for (int i = 0; i < 6; ++i) flags[i] = (bits & kFeatureBits[i]) != 0 ? 1 : 0;
  // The last two flags come from other blocks: one bit of the alarm block's first byte, and
  // whether the extra block's first int is non-zero.
  flags[6] = (alarm[0] & kAlarmAbilityBit) != 0 ? 1 : 0;
  flags[7] = GetInt(extra.data(), 0) != 0 ? 1 : 0;
  std::memcpy(buffer, flags, sizeof flags);
  return true;
}

}  // namespace modelbridge
