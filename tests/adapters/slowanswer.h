#pragma once
// A record-query callback that lingers after it has given its answer, as a
// caller's handling may: the adapter's worker is still returning when the
// caller asks its next query.
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cstdint>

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
