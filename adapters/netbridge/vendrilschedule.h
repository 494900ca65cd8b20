#pragma once
// Codes 61 (motion) and 62 (alarms) of the Netbridge adapter: Vendril's
// per-channel schedule blocks and the engine's week-schedule records.
#include <cstdint>

#include "schedulerecord.h"

namespace netbridge {

// Where Vendril's motion and alarm blocks keep the schedule's fields.
extern const adaptercommon::ScheduleLayout kVendrilScheduleLayout;

// Code 61 through command 27; one channel (0 to 31) or all.
bool ReadMotionSchedule(int32_t login, int32_t channel, void *buffer, int32_t waitMs);
bool WriteMotionSchedule(int32_t login, int32_t channel, const void *buffer);
// Code 62: the alarm kind `value` (0, 1 or 2) into its area of the record;
// the write takes the kind from the record's area field. False for any
// other kind.
bool ReadAlarmSchedule(int32_t login, int32_t channel, int32_t value, void *buffer, int32_t waitMs);
bool WriteAlarmSchedule(int32_t login, int32_t channel, const void *buffer);

}  // namespace netbridge
