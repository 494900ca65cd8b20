#pragma once
// One entry of the alarm list: an alarm or an operator-log line. The log
// database writes and reads rows in this layout.
#include <cstddef>
#include <cstdint>

struct ALARM_INFO {
  int32_t id;     // entry id; kept when the entry is reused
  int32_t devID;  // device of the alarm or operation
  uint8_t channel;
  uint8_t type;       // AlarmType, or 10 for an operator-log entry
  uint8_t alarmFlag;  // 1 for an alarm entry
  uint8_t handled;    // 1 once clicked in the list or released
  int64_t time;       // time_t of the event (32-bit message time, high word 0)
};
static_assert(sizeof(ALARM_INFO) == 24, "ALARM_INFO keeps its 24-byte layout");
static_assert(offsetof(ALARM_INFO, channel) == 8, "channel at byte 8");
static_assert(offsetof(ALARM_INFO, handled) == 11, "handled at byte 11");
static_assert(offsetof(ALARM_INFO, time) == 16, "time at byte 16");

// Alarm kinds whose entries concern the whole device, not one channel.
enum AlarmTypeWholeDevice : uint8_t {
  kAlarmDiskFull = 4,
  kAlarmDiskError = 5,
  kAlarmDisconnect = 7,
};

// Sub-type of an operator-log entry in the alarm list.
constexpr uint8_t kOperationLogType = 10;
