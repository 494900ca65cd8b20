#include "pxtiming.h"

#include <numeric>

namespace pixmill {

int64_t SettleStamp(int64_t pts, int64_t pktPts, int tbNum, int tbDen) {
  if (pts == kNoStamp) return pktPts != kNoStamp ? pktPts : -1;
  if (tbNum != 0 && tbDen / tbNum > 1) {
    // Wide product: a stamp of milliseconds since 1970 times 10^7 does not
    // fit 64 bits, though the quotient does. Saturate what still would not.
    const __int128 scaled = static_cast<__int128>(pts) * tbNum * kStampUnitsPerSecond / tbDen;
    if (scaled > INT64_MAX) return INT64_MAX;
    if (scaled < INT64_MIN + 1) return INT64_MIN + 1;
    return static_cast<int64_t>(scaled);
  }
  return pktPts != kNoStamp ? pktPts : -1;
}

int64_t TakeStamp(std::deque<int64_t> &queue, PictureKind kind, int64_t pts, int64_t pktPts,
                  int tbNum, int tbDen) {
  if (queue.empty()) return -1;
  switch (kind) {
    case PictureKind::I:
    case PictureKind::P:
      queue.pop_front();
      break;
    case PictureKind::B:
      // A B picture takes the first entry that breaks the ascending order.
      for (size_t i = 1; i < queue.size(); ++i) {
        if (queue[i] <= queue[i - 1]) {
          queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
      break;
    case PictureKind::Other: {
      const int64_t stamp = queue.front();
      queue.pop_front();
      return stamp;
    }
  }
  return SettleStamp(pts, pktPts, tbNum, tbDen);
}

void QueueStamp(std::deque<int64_t> &queue, int64_t stamp) {
  while (queue.size() >= kMaxQueuedStamps) queue.pop_front();
  queue.push_back(stamp);
}

void DisplayAspect(int width, int height, int sarNum, int sarDen, int *num, int *den) {
  int64_t n = width, d = height;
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
