#pragma once
// A record-query callback that lingers after it has given its answer, as a
// caller's handling may: the adapter's worker is still returning when the
// caller asks its next query.
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>

#include "kvarapi.h"

struct SlowAnswer {
  static constexpr int kLingerMs = 150;
  QSemaphore answered;
  std::atomic<int> count{-99};

  static void On(RecordFileInfo *, int32_t count, void *user) {
    auto *a = static_cast<SlowAnswer *>(user);
    a->count = count;
    a->answered.release();
    QThread::msleep(kLingerMs);
  }
};

// Asks `query` twice: the first time until it is taken, the second right
// after the first answer, while that answer's worker lingers. The second
// ask's result (0: taken); both answers' counts in `first` and `second`.
using QueryAsk = std::function<int32_t(RecordQueryCond *, RecordQueryCallback, void *)>;
inline int32_t AskTwiceBackToBack(
    const QueryAsk &query, RecordQueryCond *cond, SlowAnswer *first, SlowAnswer *second,
    const std::function<bool(const std::function<bool()> &)> &waitFor) {
  if (!waitFor([&] { return query(cond, &SlowAnswer::On, first) == 0; })) return -99;
  if (!first->answered.tryAcquire(1, 20000)) return -98;
  const int32_t taken = query(cond, &SlowAnswer::On, second);
  if (taken == 0 && !second->answered.tryAcquire(1, 20000)) return -97;
  return taken;
}
