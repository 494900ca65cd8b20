#pragma once
// Time-stamp and aspect rules of delivered pictures, kept apart from FFmpeg so
// that they can be checked directly.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pixmill {

// A missing FFmpeg stamp (AV_NOPTS_VALUE).
constexpr int64_t kNoStamp = INT64_MIN;
// Stamps are handed over in 100-nanosecond units.
constexpr int64_t kStampUnitsPerSecond = 10000000;
// The queue holds one stamp per Decode; with output switched off nothing takes
// them out again until Flush, so the oldest are dropped beyond this many.
constexpr size_t kMaxQueuedStamps = 512;

enum class PictureKind { I, P, B, Other };

// The host's stamp for a picture: its own pts rescaled by the codec's time
// base when that base is finer than a second, else the packet's stamp, else -1.
int64_t SettleStamp(int64_t pts, int64_t pktPts, int tbNum, int tbDen);

// Consumes the queue entry the picture kind calls for and returns the stamp
// to deliver.
int64_t TakeStamp(std::deque<int64_t> &queue, PictureKind kind, int64_t pts, int64_t pktPts,
                  int tbNum, int tbDen);

// Appends a stamp, dropping the oldest beyond kMaxQueuedStamps.
void QueueStamp(std::deque<int64_t> &queue, int64_t stamp);

// Display aspect of a width x height picture with the given sample aspect,
// reduced to lowest terms.
void DisplayAspect(int width, int height, int sarNum, int sarDen, int *num, int *den);

}  // namespace pixmill
