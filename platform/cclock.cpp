#include "cclock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <chrono>

#include "zsync.h"

namespace {

class CSystemClock : public CClock {
 public:
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  qint64 steadyMs() const override {
    using namespace std::chrono;
    // One day added keeps the reading far from 0 on a machine just booted.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() +
           24 * 3600 * 1000LL;
  }
  // QDeadlineTimer runs on the monotonic clock: a step of the wall clock
  // neither cuts a wait short nor draws it out.
  void waitFor(QWaitCondition &cond, QMutex &mutex, int ms,
               const std::function<bool()> &stop) override {
    QDeadlineTimer deadline(ms);
    while (!stop() && !deadline.hasExpired()) zsyncWait(cond, mutex, deadline);
  }
};

}  // namespace

CClock::~CClock() = default;

CClock *CClock::system() {
  static CSystemClock clock;
  return &clock;
}

// Both readings start equal, so a test that never steps the wall clock may
// read either.
CManualClock::CManualClock(qint64 startMs) : m_now(startMs), m_steady(startMs) {}

CManualClock::~CManualClock() = default;

qint64 CManualClock::nowMs() const {
  ZMutexLocker locker(&m_lock);
  return m_now;
}

qint64 CManualClock::steadyMs() const {
  ZMutexLocker locker(&m_lock);
  return m_steady;
}

void CManualClock::stepWall(qint64 ms) {
  ZMutexLocker locker(&m_lock);
  m_now += ms;
}

void CManualClock::waitFor(QWaitCondition &cond, QMutex &mutex, int ms,
                           const std::function<bool()> &stop) {
  Waiter waiter{&cond, &mutex, 0};
  {
    ZMutexLocker locker(&m_lock);
    waiter.deadline = m_steady + ms;
    m_waiters.append(&waiter);
    ++m_entries;
    m_entered.wakeAll();
  }
  while (!stop()) {
    {
      ZMutexLocker locker(&m_lock);
      if (m_steady >= waiter.deadline) break;
    }
    // `mutex` is held from the time check to the wait, and advance() wakes
    // under it, so no wake is lost.
    zsyncWait(cond, mutex);
  }
  ZMutexLocker locker(&m_lock);
  m_waiters.removeOne(&waiter);
  m_entered.wakeAll();
}

void CManualClock::advance(qint64 ms) {
  QList<Waiter> due;
  {
    ZMutexLocker locker(&m_lock);
    m_now += ms;
    m_steady += ms;
    for (const Waiter *w : qAsConst(m_waiters)) {
      if (w->deadline <= m_steady) due.append(*w);
    }
  }
  for (const Waiter &w : qAsConst(due)) {
    ZMutexLocker locker(w.mutex);
    w.cond->wakeAll();
  }
}

bool CManualClock::advanceAndSettle(qint64 ms, int timeoutMs) {
  quint64 entriesBefore = 0;
  int woken = 0;
  {
    ZMutexLocker locker(&m_lock);
    entriesBefore = m_entries;
    for (const Waiter *w : qAsConst(m_waiters)) {
      if (w->deadline <= m_steady + ms) ++woken;
    }
  }
  advance(ms);
  QDeadlineTimer deadline(timeoutMs);
  ZMutexLocker locker(&m_lock);
  while (m_entries < entriesBefore + quint64(woken)) {
    if (!zsyncWait(m_entered, m_lock, deadline)) return false;
  }
  return true;
}

bool CManualClock::waitForWaiters(int count, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  ZMutexLocker locker(&m_lock);
  while (m_waiters.size() < count) {
    if (!zsyncWait(m_entered, m_lock, deadline)) return false;
  }
  return true;
}
