#pragma once
// Vendor broken-down date-time records (local time) and their conversion
// from time_t.
#include <cstdint>
#include <ctime>

namespace adaptercommon {

#pragma pack(push, 1)
// Used by vendor search and time-range conditions.
struct VendorShortDateTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
};
// Used by vendor record-file entries and clock setting.
struct VendorLongDateTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t unused12;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t unused28;
};
#pragma pack(pop)
static_assert(sizeof(VendorShortDateTime) == 24, "short vendor date-time");
static_assert(sizeof(VendorLongDateTime) == 32, "long vendor date-time");
static_assert(__builtin_offsetof(VendorLongDateTime, hour) == 16, "long vendor date-time");

VendorShortDateTime TimeToShortDateTime(int64_t t);
// The time_t of a local broken-down date-time (daylight saving as the
// system knows it).
int64_t ShortDateTimeToTime(const VendorShortDateTime &d);
VendorLongDateTime TimeToLongDateTime(int64_t t);

// The current time, and (when `local` is given) its local broken-down form.
int64_t CurrentTime(struct tm *local);

}  // namespace adaptercommon
