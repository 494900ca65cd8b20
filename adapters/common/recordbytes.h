#pragma once
// Ints at byte offsets of the configuration records the engine and the
// devices exchange: records are byte arrays, so fields are copied, never
// read through a cast pointer (alignment).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace adaptercommon {

inline int32_t GetInt(const uint8_t *record, size_t at) {
  int32_t v;
  std::memcpy(&v, record + at, sizeof v);
  return v;
}

inline void PutInt(uint8_t *record, size_t at, int32_t v) {
  std::memcpy(record + at, &v, sizeof v);
}

}  // namespace adaptercommon
