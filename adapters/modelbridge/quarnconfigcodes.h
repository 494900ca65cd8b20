#pragma once
// Configuration codes of the Modelbridge adapter whose records this adapter
// lays out itself (device texts, the alarm schedule, capabilities), the week
// schedules shared with the motion record, and the size of each code's
// engine record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "schedulerecord.h"

namespace modelbridge {

// The channel records of the library's motion (command 54) and alarm
// (command 55) schedules.
extern const adaptercommon::ScheduleLayout kMotionLayout;
extern const adaptercommon::ScheduleLayout kAlarmLayout;

// The engine record's size for a read or write of `code`; 0 when the code
// reads no buffer (a write of 10), -1 for a code the exports do not carry.
int32_t ConfigRecordBytes(int32_t code, int32_t channel, bool write);
// True when a caller's size argument fits the record: 0 is the engine's own
// call with the whole record (and 1 the network write's flag); a read needs
// room for the record, a write the record's exact length.
bool ConfigSizeFits(int32_t code, int32_t channel, int32_t size, bool write);

// True when a library read succeeded and its reply filled the whole block:
// a device's short or long reply is no record.
bool WholeBlock(int32_t result, int32_t returned, size_t size);
// Reads a library block of `block`'s size; false unless it came whole.
bool ReadBlock(int32_t login, int32_t command, int32_t channel, std::vector<uint8_t> *block,
               int32_t waitMs);
bool ReadBlockNoChannel(int32_t login, int32_t command, std::vector<uint8_t> *block,
                        int32_t waitMs);

// Code 10: the 24 bytes of command 231.
bool ReadTimeZone(int32_t login, void *buffer, int32_t waitMs);
// Code 31: two 512-byte UTF-8 texts, those of commands 50 and 49.
bool ReadDeviceTexts(int32_t login, void *buffer, int32_t waitMs);
// Code 62 (sub-kind 0): the alarm record from command 55, and back.
bool ReadAlarmSchedule(int32_t login, int32_t channel, void *buffer, int32_t waitMs);
bool WriteAlarmSchedule(int32_t login, int32_t channel, const void *buffer);
// Code 110: by channel 0 eight capability flag bytes, 1 command 129's
// record, 2 command 55's capability record.
bool ReadCapabilities(int32_t login, int32_t channel, void *buffer, int32_t waitMs);

}  // namespace modelbridge
