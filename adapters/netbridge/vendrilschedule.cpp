/*
 * Translates weekly motion and alarm schedules between the device's per-channel blocks and the
 * engine's records. A read fetches the blocks, fills the record's head and converts each requested
 * channel into its place; a write first reads the current blocks, changes the schedule fields in
 * them and sends them back. A channel from 0 to 31 means that one alone and any other value all
 * 32, in the fetch, the conversion and the send alike.
 */
#include "vendrilschedule.h"

#include <cstring>
#include <vector>

#include "netbridgeconfig.h"
#include "recordbytes.h"
#include "vendrilconfig.h"

namespace netbridge {

namespace {

using adaptercommon::GetInt;
using adaptercommon::kAlarmBlockBytes;
using adaptercommon::kScheduleEntryBytes;
using adaptercommon::PutInt;

constexpr int kChannels = 32;
constexpr int32_t kMotionCommand = 27, kMotionBytes = 1560;
constexpr adaptercommon::ScheduleField kMasks[] = {
    {1187, 532}, {1225, 516}, {1265, 528}, {1298, 524}};
// The first kind's blocks also link each channel to 32 outputs, one mask
// per row of the engine's matrix.
constexpr size_t kLinkMasksAt = 536;

struct AlarmKind {
  int32_t command, bytes;
  int area;  // the kind's area in the engine's record, also its area field
};
// A read indexes this table by its `value` while a write searches it by area, so the row order
// matters: value 1 selects command 26 and area 2.
constexpr AlarmKind kAlarmKinds[] = {{24, 1688, 0}, {26, 1556, 2}, {25, 1560, 1}};

bool OneChannel(int32_t channel) { return channel >= 0 && channel < kChannels; }

// Vendril's blocks of one channel or of all, read into `blocks`.
bool ReadBlocks(int32_t login, int32_t command, int32_t bytes, int32_t channel,
                std::vector<uint8_t> *blocks, int32_t waitMs) {
  const bool one = OneChannel(channel);
  // A motion read takes 1560 bytes for one channel and 49920 for all 32.
  blocks->assign(size_t(bytes) * (one ? 1 : kChannels), 0);
  return ReadConfig(login, command, one ? channel : -1, blocks->data(), int32_t(blocks->size()),
                    waitMs);
}

bool WriteBlocks(int32_t login, int32_t command, int32_t channel,
                 const std::vector<uint8_t> &blocks) {
  // The vector's length is the size sent, so `blocks` must come from ReadBlocks with the same
  // command and channel.
  return WriteConfig(login, command, OneChannel(channel) ? channel : -1, blocks.data(),
                     int32_t(blocks.size()), kDefaultConfigWaitMs);
}

// The channels a record carries, with the place of each in `blocks`.
template <typename Each>
void ForChannels(int32_t channel, Each each) {
  // The first argument is the channel, the second its place in `blocks`: channel 5 gives each(5,
  // 0) once, channel -1 gives each(0, 0) to each(31, 31).
  for (int i = 0; i < kChannels; ++i)
    if (!OneChannel(channel) || i == channel) each(i, OneChannel(channel) ? 0 : i);
}

const AlarmKind *KindOfArea(int32_t area) {
  for (const AlarmKind &k : kAlarmKinds)
    if (k.area == area) return &k;
  return nullptr;
}

size_t AlarmBlockAt(int area, int channel) {
  // Four header integers come first, then 32 blocks per area: area 2, channel 3 is block 67.
  return 16 + (size_t(area) * kChannels + size_t(channel)) * kAlarmBlockBytes;
}

}  // namespace

const adaptercommon::ScheduleLayout kVendrilScheduleLayout = {4,      0, 12,      nullptr, 0,
                                                              kMasks, 4, nullptr, 0};

bool ReadMotionSchedule(int32_t login, int32_t channel, void *buffer, int32_t waitMs) {
  std::vector<uint8_t> blocks;
  if (!ReadBlocks(login, kMotionCommand, kMotionBytes, channel, &blocks, waitMs)) return false;
  auto *out = static_cast<uint8_t *>(buffer);
  PutInt(out, 0, OneChannel(channel) ? channel : -1);
  PutInt(out, 4, kChannels);
  // One channel still lands at its own place, so the buffer must reach that far; the other entries
  // are left as they were.
  ForChannels(channel, [&](int i, int at) {
    adaptercommon::ScheduleToEngine(kVendrilScheduleLayout,
                                    blocks.data() + size_t(at) * kMotionBytes,
                                    out + 8 + size_t(i) * kScheduleEntryBytes, i);
  });
  return true;
}

bool WriteMotionSchedule(int32_t login, int32_t channel, const void *buffer) {
  std::vector<uint8_t> blocks;
  // Reading first lets the block bytes that the conversion does not set go back as the device gave
  // them.
  if (!ReadBlocks(login, kMotionCommand, kMotionBytes, channel, &blocks, kDefaultConfigWaitMs))
    return false;
  const auto *in = static_cast<const uint8_t *>(buffer);
  ForChannels(channel, [&](int i, int at) {
    adaptercommon::ScheduleToDevice(kVendrilScheduleLayout,
                                    in + 8 + size_t(i) * kScheduleEntryBytes,
                                    blocks.data() + size_t(at) * kMotionBytes);
  });
  return WriteBlocks(login, kMotionCommand, channel, blocks);
}

bool ReadAlarmSchedule(int32_t login, int32_t channel, int32_t value, void *buffer,
                       int32_t waitMs) {
  if (value < 0 || value > 2) return false;
  const AlarmKind &k = kAlarmKinds[value];
  std::vector<uint8_t> blocks;
  if (!ReadBlocks(login, k.command, k.bytes, channel, &blocks, waitMs)) return false;
  auto *out = static_cast<uint8_t *>(buffer);
  PutInt(out, 0, OneChannel(channel) ? channel : -1);
  PutInt(out, 4, kChannels);
  PutInt(out, 8, k.area);
  PutInt(out, 12, 0);
  ForChannels(channel, [&](int i, int at) {
    const uint8_t *block = blocks.data() + size_t(at) * size_t(k.bytes);
    uint8_t *entry = out + AlarmBlockAt(k.area, i);
    // Cleared first because only area 0 fills the output matrix below.
    std::memset(entry, 0, kAlarmBlockBytes);
    adaptercommon::ScheduleToEngine(kVendrilScheduleLayout, block, entry, i);
    // Row 3's mask is at byte 548 of the block and its 32 bytes start 96 past the matrix start.
    if (k.area == 0)
      for (int row = 0; row < kChannels; ++row)
        adaptercommon::SpreadMask(uint32_t(GetInt(block, kLinkMasksAt + 4 * size_t(row))),
                                  entry + adaptercommon::kAlarmMatrixAt + 32 * size_t(row));
  });
  return true;
}

bool WriteAlarmSchedule(int32_t login, int32_t channel, const void *buffer) {
  const auto *in = static_cast<const uint8_t *>(buffer);
  // The record's own area field picks the command, and an unknown area ends the call before the
  // device is contacted.
  const AlarmKind *k = KindOfArea(GetInt(in, 8));
  if (!k) return false;
  std::vector<uint8_t> blocks;
  if (!ReadBlocks(login, k->command, k->bytes, channel, &blocks, kDefaultConfigWaitMs))
    return false;
  ForChannels(channel, [&](int i, int at) {
    uint8_t *block = blocks.data() + size_t(at) * size_t(k->bytes);
    const uint8_t *entry = in + AlarmBlockAt(k->area, i);
    adaptercommon::ScheduleToDevice(kVendrilScheduleLayout, entry, block);
    // The reverse of the read: each 32-byte matrix row is packed back into one mask.
    if (k->area == 0)
      for (int row = 0; row < kChannels; ++row)
        PutInt(block, kLinkMasksAt + 4 * size_t(row),
               int32_t(adaptercommon::GatherMask(entry + adaptercommon::kAlarmMatrixAt +
                                                 32 * size_t(row))));
  });
  return WriteBlocks(login, k->command, channel, blocks);
}

}  // namespace netbridge
