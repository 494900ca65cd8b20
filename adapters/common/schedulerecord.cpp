/*
 * Translates one channel's week schedule between the device's record and the engine's entry, in
 * both directions. The day and section grid has fixed strides on either side, while flags, masks
 * and plain ints follow the offset tables of the ScheduleLayout passed in. Both directions walk
 * the same tables, so one layout serves reading and writing.
 */
#include "schedulerecord.h"

#include <cstring>

#include "recordbytes.h"

namespace adaptercommon {

namespace {

constexpr int kDays = 7, kSections = 6, kTimeBytes = 6;
constexpr size_t kEntrySections = 8, kEntryDay = 168, kEntrySection = 28;
constexpr size_t kDeviceDay = 72, kDeviceSection = 12;

}  // namespace

void SpreadMask(uint32_t mask, uint8_t *bytes) {
  // Mask 5 (bits 0 and 2) becomes the bytes 2, 1, 2 and then 29 times 1.
  for (int b = 0; b < 32; ++b) bytes[b] = (mask >> b) & 1 ? 2 : 1;
}

uint32_t GatherMask(const uint8_t *bytes) {
  uint32_t mask = 0;
  for (int b = 0; b < 32; ++b)
    if (bytes[b] == 2) mask |= 1u << b;
  return mask;
}

void ScheduleToEngine(const ScheduleLayout &l, const uint8_t *device, uint8_t *entry, int index) {
  std::memset(entry, 0, kScheduleEntryBytes);
  PutInt(entry, 0, index);
  entry[4] = device[l.enable4];
  entry[5] = device[l.enable5];
  for (int d = 0; d < kDays; ++d)
    for (int s = 0; s < kSections; ++s) {
      // Day 1, section 2 lies at entry byte 8 + 168 + 56 = 232 and at device byte l.sections + 72
      // + 24.
      const size_t e = kEntrySections + kEntryDay * d + kEntrySection * s;
      const size_t v = l.sections + kDeviceDay * d + kDeviceSection * s;
      entry[e] = GetInt(device, v) != 0 ? 1 : 0;
      // Each device time byte widens to an int, so six of them fill bytes 4 to 27 of the 28-byte
      // engine section.
      for (int k = 0; k < kTimeBytes; ++k) PutInt(entry, e + 4 + 4 * k, device[v + 4 + k]);
    }
  for (size_t i = 0; i < l.flagCount; ++i)
    entry[l.flags[i].entry] = GetInt(device, l.flags[i].device) != 0 ? 1 : 0;
  for (size_t i = 0; i < l.maskCount; ++i)
    SpreadMask(static_cast<uint32_t>(GetInt(device, l.masks[i].device)), entry + l.masks[i].entry);
  for (size_t i = 0; i < l.intCount; ++i)
    PutInt(entry, l.ints[i].entry, GetInt(device, l.ints[i].device));
}

void ScheduleToDevice(const ScheduleLayout &l, const uint8_t *entry, uint8_t *device) {
  // The device record is not cleared first: bytes that the layout does not name keep what the
  // caller put there.
  device[l.enable4] = entry[4];
  device[l.enable5] = entry[5];
  for (int d = 0; d < kDays; ++d)
    for (int s = 0; s < kSections; ++s) {
      const size_t e = kEntrySections + kEntryDay * d + kEntrySection * s;
      const size_t v = l.sections + kDeviceDay * d + kDeviceSection * s;
      PutInt(device, v, entry[e]);
      for (int k = 0; k < kTimeBytes; ++k)
        device[v + 4 + k] = static_cast<uint8_t>(GetInt(entry, e + 4 + 4 * k));
    }
  for (size_t i = 0; i < l.flagCount; ++i)
    PutInt(device, l.flags[i].device, entry[l.flags[i].entry]);
  for (size_t i = 0; i < l.maskCount; ++i)
    PutInt(device, l.masks[i].device, static_cast<int32_t>(GatherMask(entry + l.masks[i].entry)));
  for (size_t i = 0; i < l.intCount; ++i)
    PutInt(device, l.ints[i].device, GetInt(entry, l.ints[i].entry));
}

}  // namespace adaptercommon
