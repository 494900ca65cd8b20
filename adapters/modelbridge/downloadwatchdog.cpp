/*
 * Runs a thread that hands the steady time to a callback once per period, while WatchdogPass
 * decides about a stall from a mark its caller keeps.
 */
#include "downloadwatchdog.h"

#include "cclock.h"
#include "zcrashdump.h"

namespace modelbridge {

bool WatchdogPass(int64_t nowMs, uint32_t received, WatchdogMark *mark) {
  if (mark->markMs == 0 || received != mark->receivedAtMark) {
    mark->markMs = nowMs;
    mark->receivedAtMark = received;
    return false;
  }
  // With the mark at 5000, a pass at 20000 is still fine and one at 20001 reports a stall.
  return nowMs - mark->markMs > kStallLimitMs;
}

CDownloadWatchdog::CDownloadWatchdog(CClock *clock, std::function<void(int64_t)> onPass)
    : m_clock(clock ? clock : CClock::system()), m_onPass(std::move(onPass)) {}

CDownloadWatchdog::~CDownloadWatchdog() { stopAndWait(); }

void CDownloadWatchdog::stopAndWait() {
  {
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
  }
  // A thread cannot wait for itself, so a stop from within onPass only sets the flag.
  if (isRunning() && QThread::currentThread() != this) wait();
}

void CDownloadWatchdog::run() {
  // Like every thread the program starts: a stack overflow here still writes the dump.
  const zplatform::ThreadSignalStack signalStack;
  QMutexLocker lock(&m_mutex);
  while (!m_stop) {
    m_clock->waitFor(m_wake, m_mutex, kWatchdogPeriodMs, [this] { return m_stop; });
    if (m_stop) break;
    // Unlocked during the callback, so stopAndWait can take the mutex meanwhile.
    lock.unlock();
    m_onPass(m_clock->steadyMs());  // a stall is a duration
    lock.relock();
  }
}

}  // namespace modelbridge
