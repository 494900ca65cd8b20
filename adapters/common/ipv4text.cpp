#include "ipv4text.h"

#include <cstring>

namespace adaptercommon {

namespace {

// Up to three decimal characters from [begin, end).
uint8_t readNumber(const char *begin, const char *end) {
  unsigned value = 0;
  int digits = 0;
  for (const char *p = begin; p < end && *p && digits < 3; ++p, ++digits) {
    // Reading ends at the first non-digit, so an empty part between two dots counts as 0.
    if (*p < '0' || *p > '9') break;
    value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

uint32_t IpToInt(const char *text) {
  if (!text) return 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
  const char *p = text;
  for (int i = 0; i < 3; ++i) {
    const char *dot = strchr(p, '.');
    if (!dot) return 0;
    bytes[i] = readNumber(p, dot);
    p = dot + 1;
  }
  bytes[3] = readNumber(p, p + strlen(p));
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace adaptercommon
