#include "cclock.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include "zsync.h"

namespace {

class CSystemClock : public CClock {
 public:
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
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

CManualClock::CManualClock(qint64 startMs) : m_now(startMs) {}

CManualClock::~CManualClock() = default;

qint64 CManualClock::nowMs() const {
  ZMutexLocker locker(&m_lock);
  return m_now;
}

void CManualClock::waitFor(QWaitCondition &cond, QMutex &mutex, int ms,
                           const std::function<bool()> &stop) {
  Waiter waiter{&cond, &mutex, 0};
  {
    ZMutexLocker locker(&m_lock);
    waiter.deadline = m_now + ms;
    m_waiters.append(&waiter);
    ++m_entries;
    m_entered.wakeAll();
  }
  while (!stop()) {
    {
      ZMutexLocker locker(&m_lock);
      if (m_now >= waiter.deadline) break;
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
    for (const Waiter *w : qAsConst(m_waiters)) {
      if (w->deadline <= m_now) due.append(*w);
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
      if (w->deadline <= m_now + ms) ++woken;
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
