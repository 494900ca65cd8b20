#include "ztextfield.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

void CopyTextField(char *dst, size_t width, const char *src) {
  if (!dst || width == 0) return;
  size_t n = src ? std::strlen(src) : 0;
  if (n > width - 1) {
    n = width - 1;
    // Step back over continuation bytes (10xxxxxx) to the lead byte we cut.
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  }
  if (n) std::memcpy(dst, src, n);
  std::memset(dst + n, 0, width - n);
}

int ReadIntText(const char *text) {
  if (!text) return 0;
  // strtol rather than atoi: out-of-range numbers are clamped, not undefined.
  const long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool ReadIdText(const char *text, int *id) {
  if (!text) return false;
  char *end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || v < 1 || v > INT_MAX) return false;
  if (id) *id = static_cast<int>(v);
  return true;
}
