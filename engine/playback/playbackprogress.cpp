#include "playbackprogress.h"

int DownloadProgress(int32_t total, int32_t done) {
  if (done == kDownloadEndMarker) return kProgressComplete;
  if (total <= 0 || done < 0) return 0;
  if (done == total) return kProgressComplete;
  const int64_t thousandths = int64_t(done) * 1000 / total;
  return thousandths > 999 ? 999 : int(thousandths);
}

bool DownloadCountTold(int32_t doneBefore, int32_t done, int progressBefore, int progress) {
  return progress != progressBefore || (doneBefore <= 0 && done > 0);
}

bool DownloadStalled(unsigned now, unsigned lastSignOfLife, unsigned since, int32_t total) {
  // A device that holds a download back before its first byte holds up the
  // queue behind it as long as one that stops half way.
  if (lastSignOfLife == 0) return since != 0 && QuietSeconds(now, since) >= kStallSeconds;
  return total > 0 && QuietSeconds(now, lastSignOfLife) >= kStallSeconds;
}

unsigned QuietSeconds(unsigned now, unsigned since) { return now >= since ? now - since : 0; }

bool QuietSinceStart(unsigned now, unsigned since) {
  return since != 0 && QuietSeconds(now, since) > kQuietEndSeconds;
}

bool QuietEnded(unsigned now, unsigned lastSignOfLife) {
  return lastSignOfLife != 0 && QuietSeconds(now, lastSignOfLife) > kQuietEndSeconds;
}

int FilePosition(unsigned frameTime, unsigned spanStart, unsigned spanEnd, unsigned now,
                 unsigned lastSignOfLife) {
  // A stream that stopped on the span's first second (or before it) is as
  // over as one that stopped in its middle.
  if (QuietEnded(now, lastSignOfLife)) return kProgressComplete;
  if (frameTime <= spanStart) return 0;
  if (frameTime >= spanEnd) return kProgressComplete;
  if (frameTime + kNearEndSeconds >= spanEnd &&
      QuietSeconds(now, lastSignOfLife) > kNearEndQuietSeconds)
    return kProgressComplete;
  return int(uint64_t(frameTime - spanStart) * 1000 / (spanEnd - spanStart));
}
