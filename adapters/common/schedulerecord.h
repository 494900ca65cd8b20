#pragma once
// The week-schedule entries of the engine's motion (code 61) and alarm
// (code 62) records, and the devices' channel records they come from. Each
// device family describes where its channel record keeps the fields; the
// engine side is one layout for every family.
#include <cstddef>
#include <cstdint>

namespace adaptercommon {

// Code 61: int channel (-1 for all), int 32, then 32 entries.
constexpr size_t kScheduleEntryBytes = 1340;
constexpr size_t kScheduleRecordBytes = 8 + 32 * kScheduleEntryBytes;
// Code 62: int channel, int 32, int area kind, an int, then three areas of
// 32 blocks. A block begins with a schedule entry; the block of the first
// area then holds a 32 x 32 matrix of link bytes (2 set, 1 clear).
constexpr size_t kAlarmBlockBytes = 2952;
constexpr size_t kAlarmRecordBytes = 16 + 3 * 32 * kAlarmBlockBytes;
constexpr size_t kAlarmMatrixAt = kScheduleEntryBytes;
static_assert(kScheduleRecordBytes == 42888, "motion record");
static_assert(kAlarmRecordBytes == 283408, "alarm record");

// An engine entry byte (or int) and the device channel record's int.
struct ScheduleField {
  uint16_t entry;
  uint16_t device;
};

struct ScheduleLayout {
  uint16_t enable4, enable5;  // device bytes copied to entry bytes 4 and 5
  // Day 0, section 0 of 7 days x 6 sections of 12 bytes (int value, six
  // time bytes), 72 bytes a day.
  uint16_t sections;
  const ScheduleField *flags;  // int <-> flag byte (non-zero -> 1)
  size_t flagCount;
  const ScheduleField *masks;  // 32-bit mask <-> 32 bytes of 2 (set) or 1 (clear)
  size_t maskCount;
  const ScheduleField *ints;  // copied
  size_t intCount;
};

// Fills the entry (kScheduleEntryBytes, zeroed first) of channel `index`.
void ScheduleToEngine(const ScheduleLayout &layout, const uint8_t *device, uint8_t *entry,
                      int index);
// The reverse: enables and flags as the byte's value, times narrowed to
// bytes, a mask bit set for a byte of 2 and cleared otherwise.
void ScheduleToDevice(const ScheduleLayout &layout, const uint8_t *entry, uint8_t *device);

void SpreadMask(uint32_t mask, uint8_t *bytes);  // 32 bytes
uint32_t GatherMask(const uint8_t *bytes);

}  // namespace adaptercommon
