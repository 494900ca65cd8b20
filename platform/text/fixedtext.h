#pragma once
// Fixed-width text fields of records: copies cut to the field, terminator
// included, and reads that never run past the field.
#include <cstddef>
#include <cstring>
#include <string>

namespace adaptercommon {

// Copies `src` into the `size`-byte field `dst`, cut so that the NUL fits.
inline void CopyText(char *dst, size_t size, const char *src) {
  if (!dst || size == 0) return;
  size_t n = 0;
  if (src) {
    while (n + 1 < size && src[n] != '\0') ++n;
    memcpy(dst, src, n);
  }
  memset(dst + n, 0, size - n);
}

template <size_t N>
inline void CopyText(char (&dst)[N], const char *src) {
  CopyText(dst, N, src);
}

// The text of a field that may lack its terminator.
inline std::string FieldText(const char *field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

template <size_t N>
inline std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

}  // namespace adaptercommon
