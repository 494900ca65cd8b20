#include "h264units.h"

namespace player {

namespace {

// Offset of the byte after the next start code at or after `from`, or size.
size_t nextStart(const uint8_t *data, size_t size, size_t from) {
  for (size_t i = from; i + 3 <= size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
  }
  return size;
}

// Start of the start code (including a leading zero of a 4-byte code).
size_t codeStart(const uint8_t *data, size_t nalStart) {
  size_t s = nalStart - 3;
  if (s > 0 && data[s - 1] == 0) --s;
  return s;
}

}  // namespace

std::vector<UnitSpan> splitAccessUnits(const uint8_t *data, size_t size) {
  std::vector<UnitSpan> units;
  bool seenSlice = false;  // the current unit already holds a slice
  bool open = false;
  UnitSpan current;
  for (size_t nal = nextStart(data, size, 0); nal < size; nal = nextStart(data, size, nal)) {
    const int type = data[nal] & 0x1F;
    const bool slice = type == 1 || type == 5;
    // first_mb_in_slice == 0 codes as a single 1 bit.
    const bool firstSlice = slice && nal + 1 < size && (data[nal + 1] & 0x80);
    const bool prefix = type == 6 || type == 7 || type == 8 || type == 9;
    const bool boundary = !open || (seenSlice && (prefix || firstSlice));
    if (boundary) {
      const size_t start = open ? codeStart(data, nal) : 0;
      if (open) {
        current.size = start - current.offset;
        units.push_back(current);
      }
      current = UnitSpan{start, 0, false};
      open = true;
      seenSlice = false;
    }
    if (slice) seenSlice = true;
    if (type == 5) current.key = true;
  }
  if (open) {
    current.size = size - current.offset;
    if (seenSlice) units.push_back(current);
  }
  return units;
}

}  // namespace player

namespace player {
bool hasIdrSlice(const uint8_t *data, size_t size) {
  for (size_t i = 0; i + 3 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1F) == 5)
      return true;
  return false;
}
}  // namespace player
