/*
 * Converts between time_t and vendor records that store full years and months from 1, where struct
 * tm counts years from 1900 and months from 0. Conversions from time_t go through localParts; the
 * way back relies on mktime.
 */
#include "vendortime.h"

namespace adaptercommon {

namespace {

struct tm localParts(int64_t t) {
  struct tm parts = {};
  const time_t value = static_cast<time_t>(t);
  localtime_r(&value, &parts);
  return parts;
}

}  // namespace

VendorShortDateTime TimeToShortDateTime(int64_t t) {
  const struct tm p = localParts(t);
  return VendorShortDateTime{p.tm_year + 1900, p.tm_mon + 1, p.tm_mday,
                             p.tm_hour,        p.tm_min,     p.tm_sec};
}

int64_t ShortDateTimeToTime(const VendorShortDateTime &d) {
  struct tm parts = {};
  parts.tm_year = d.year - 1900;
  parts.tm_mon = d.month - 1;
  parts.tm_mday = d.day;
  parts.tm_hour = d.hour;
  parts.tm_min = d.minute;
  parts.tm_sec = d.second;
  // With -1 mktime works out daylight saving for that date itself; the zero from the initialiser
  // would declare standard time and shift summer times.
  parts.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&parts));
}

VendorLongDateTime TimeToLongDateTime(int64_t t) {
  const struct tm p = localParts(t);
  return VendorLongDateTime{p.tm_year + 1900, p.tm_mon + 1, p.tm_mday, 0,
                            p.tm_hour,        p.tm_min,     p.tm_sec,  0};
}

int64_t CurrentTime(struct tm *local) {
  const time_t now = time(nullptr);
  if (local) localtime_r(&now, local);
  return static_cast<int64_t>(now);
}

}  // namespace adaptercommon
