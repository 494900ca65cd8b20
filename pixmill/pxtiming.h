#pragma once
// Time-stamp and aspect rules of delivered pictures, kept apart from FFmpeg so
// that they can be checked directly.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pixmill {

// A missing FFmpeg stamp (AV_NOPTS_VALUE).
constexpr int64_t kNoStamp = INT64_MIN;
// The queue holds one stamp per Decode; with output switched off nothing takes
// them out again until Flush, so the oldest are dropped beyond this many.
constexpr size_t kMaxQueuedStamps = 512;

enum class PictureKind { I, P, B, Other };

// The stamp to deliver with a picture, in the host's own units: the host
// stamps packets in decode order, pictures leave in display order, so each
// picture takes the earliest stamp still queued (with every copy of it, as
// the units of one picture may arrive in several calls). A key picture first
// drops what is older than its own packet's stamp (`ownStamp`): pictures of
// lost packets before it will never come. An empty queue gives the
// picture's own stamp, or -1.
int64_t TakeStamp(std::deque<int64_t> &queue, PictureKind kind, int64_t ownStamp);

// Appends a stamp, dropping the oldest beyond kMaxQueuedStamps.
void QueueStamp(std::deque<int64_t> &queue, int64_t stamp);

// Display aspect of a width x height picture with the given sample aspect,
// reduced to lowest terms.
void DisplayAspect(int width, int height, int sarNum, int sarDen, int *num, int *den);

}  // namespace pixmill
