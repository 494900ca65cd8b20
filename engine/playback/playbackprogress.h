#pragma once
// The rules by which a playback channel turns what the adapter reports into
// positions and download progress, as plain functions.
#include <cstdint>

#include "kvarapi.h"

constexpr int kProgressComplete = 10000;
constexpr unsigned kStallSeconds = 30;
constexpr unsigned kQuietEndSeconds = 10;
constexpr unsigned kNearEndQuietSeconds = 6;
constexpr unsigned kNearEndSeconds = 3;

// Progress of a download in thousandths, or kProgressComplete. A download
// is complete only on the adapter's end marker or when done equals total;
// anything short of that stays below 1000, so a broken-off transfer never
// reads as finished.
int DownloadProgress(int32_t total, int32_t done);

// Whether a download's count goes to the listener: its share moved, or its
// first bytes came (a share still 0 then tells that it waits no longer).
bool DownloadCountTold(int32_t doneBefore, int32_t done, int progressBefore, int progress);

// A download that has reported at least once and then nothing for
// kStallSeconds has stalled; so has one that reported nothing at all for
// kStallSeconds from `since`, its start or resume (0: not started).
bool DownloadStalled(unsigned now, unsigned lastSignOfLife, unsigned since, int32_t total);

// Seconds from `since` to `now`; 0 when the clock stands before it.
unsigned QuietSeconds(unsigned now, unsigned since);

// A playback that has sent nothing since `since` (its start, its seek or
// its resume) for longer than the quiet that ends a running one.
bool QuietSinceStart(unsigned now, unsigned since);

// A playback that sent something and then nothing for longer than the
// quiet time has ended, wherever its pictures stood.
bool QuietEnded(unsigned now, unsigned lastSignOfLife);

// Position of a record-file playback in thousandths of its span, or
// kProgressComplete at the end (the frame at or past the end, or the
// adapter quiet near the end or long, wherever the frame stands).
int FilePosition(unsigned frameTime, unsigned spanStart, unsigned spanEnd, unsigned now,
                 unsigned lastSignOfLife);
