#pragma once
// Local date and time split into fields, and back.
#include <cstdint>

struct TimeFields {
  int year;
  int month;  // 1-12
  int day;    // 1-31
  int hour;
  int minute;
  int second;
};

// Invalid dates come back as this value.
constexpr int64_t kInvalidTime = 4294967295LL;

// The local date and time of `time`; only its low 32 bits count, as for the
// 32-bit time values of the stores.
void TimeToFields(TimeFields *out, int64_t time);
// The local date and time as seconds since 1970 (upper half 0);
// kInvalidTime for an invalid date or one outside the 32-bit range.
int64_t FieldsToTime(const TimeFields &fields);
