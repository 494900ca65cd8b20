#pragma once
// The clock that timed behaviour goes through, so that tests can drive time
// by hand instead of sleeping. CClock::system() is the real one.
//
// Two readings: nowMs() is the wall clock, which a time sync or an operator
// may step hours either way; it only stamps what is shown or stored.
// steadyMs() never steps: every timeout, quiet, stall, pacing and "told
// lately" window is measured on it.
#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>
#include <functional>

class CClock {
 public:
  virtual ~CClock();
  // Milliseconds since 1970-01-01 UTC.
  virtual qint64 nowMs() const = 0;
  // Milliseconds on a monotonic clock from an origin of its own; the real
  // one reads far above 0, so that 0 can stand for "not yet". Differences
  // only: never shown or stored.
  virtual qint64 steadyMs() const = 0;
  qint64 steadySeconds() const { return steadyMs() / 1000; }
  // Waits up to `ms` milliseconds on `cond`; `mutex` is locked by the caller
  // and stays locked on return. Returns early once `stop()` is true after a
  // wake of `cond`.
  virtual void waitFor(QWaitCondition &cond, QMutex &mutex, int ms,
                       const std::function<bool()> &stop) = 0;

  static CClock *system();
};

// A clock that moves only when told to. A waiter wakes when advance() takes
// the time past its deadline; stepWall() moves the wall clock alone, as a
// time sync does, and wakes no one. advance() must not race with the end of a
// waiter's life (tests stop their threads before destroying them).
class CManualClock : public CClock {
 public:
  explicit CManualClock(qint64 startMs = 0);
  ~CManualClock() override;

  qint64 nowMs() const override;
  qint64 steadyMs() const override;
  void waitFor(QWaitCondition &cond, QMutex &mutex, int ms,
               const std::function<bool()> &stop) override;

  void advance(qint64 ms);
  void stepWall(qint64 ms);
  // Advances and then waits (in real time, at most `timeoutMs`) until every
  // waiter that the advance woke is waiting again. False on time-out.
  bool advanceAndSettle(qint64 ms, int timeoutMs = 10000);
  // Waits until `count` waiters are waiting. False on time-out.
  bool waitForWaiters(int count, int timeoutMs = 10000);

 private:
  struct Waiter {
    QWaitCondition *cond;
    QMutex *mutex;
    qint64 deadline;
  };

  mutable QMutex m_lock;
  QWaitCondition m_entered;
  qint64 m_now;
  qint64 m_steady;
  quint64 m_entries = 0;
  QList<Waiter *> m_waiters;
};
