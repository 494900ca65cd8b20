#pragma once
// Which recordings a device listed belong in the answer to a record search.
// Devices list blank entries (a count with nothing behind it reads as
// recordings of 1970 with no size) and entries of other days; the engine
// would show both as recordings that do not exist.
#include <cstdint>

namespace adaptercommon {

// True when a recording of [start, end] overlaps the asked window [from, to]:
// it begins no later than the window's last second, and ends after the
// window begins or begins within it (a picture has no length). A recording
// that ends before it begins is no recording.
inline bool RecordInWindow(int64_t start, int64_t end, int64_t from, int64_t to) {
  return end >= start && start <= to && (end > from || start >= from);
}

}  // namespace adaptercommon
