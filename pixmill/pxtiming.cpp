/*
 * Pairs delivered pictures with queued host stamps and works out display aspects; the queue
 * belongs to the caller, and nothing here locks it.
 */
#include "pxtiming.h"

#include <algorithm>
#include <numeric>

namespace pixmill {

int64_t TakeStamp(std::deque<int64_t> &queue, PictureKind kind, int64_t ownStamp) {
  if (kind == PictureKind::I && ownStamp != kNoStamp) {
    queue.erase(
        std::remove_if(queue.begin(), queue.end(), [ownStamp](int64_t s) { return s < ownStamp; }),
        queue.end());
  }
  // The purge above may have emptied the queue; a key picture then gets its own stamp.
  if (queue.empty()) return ownStamp != kNoStamp ? ownStamp : -1;
  const int64_t earliest = *std::min_element(queue.begin(), queue.end());
  // From 80, 40, 40 this takes both 40s and leaves 80.
  queue.erase(std::remove(queue.begin(), queue.end(), earliest), queue.end());
  return earliest;
}

void QueueStamp(std::deque<int64_t> &queue, int64_t stamp) {
  while (queue.size() >= kMaxQueuedStamps) queue.pop_front();
  queue.push_back(stamp);
}

void DisplayAspect(int width, int height, int sarNum, int sarDen, int *num, int *den) {
  int64_t n = width, d = height;
  // A zero numerator is FFmpeg's unknown sample aspect, taken as square. Otherwise 720x576 at
  // 16:15 gives 11520:8640, reduced to 4:3.
  if (sarNum != 0) {
    n = static_cast<int64_t>(width) * sarNum;
    d = static_cast<int64_t>(height) * sarDen;
  }
  // Lowest terms; gcd gives what trial division gives, without its cost on
  // large sample aspects.
  if (n > 0 && d > 0) {
    const int64_t g = std::gcd(n, d);
    n /= g;
    d /= g;
  }
  *num = static_cast<int>(n);
  *den = static_cast<int>(d);
}

}  // namespace pixmill
