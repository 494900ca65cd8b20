#pragma once
// Which seeks a playback takes. The engine seeks a playback by time with
// (time, -1) and one by file with (-1, position); a device given the other
// form's position stops the stream, so such a seek is refused before it is
// sent and the playback goes on.
#include <cstdint>

namespace adaptercommon {

enum class PlaybackKind : uint8_t { None, ByTime, ByFile };

// The position a seek names for a playback of `kind`; false (and nothing
// set) for the other kind's form, a negative position or no playback.
inline bool SeekPosition(PlaybackKind kind, int32_t timePosition, int32_t filePosition,
                         int32_t *position) {
  const bool byTime = kind == PlaybackKind::ByTime;
  if (kind == PlaybackKind::None || (byTime ? filePosition : timePosition) != -1) return false;
  const int32_t p = byTime ? timePosition : filePosition;
  if (p < 0) return false;
  *position = p;
  return true;
}

}  // namespace adaptercommon
