#pragma once
// Wakes the dispatch thread when a record reaches the user interface's
// inbox. The thread still looks at the inbox at least once per period, so a
// record posted without a wake (straight into the context) is not stranded.
#include <QMutex>
#include <QWaitCondition>
#include <atomic>

class CClock;

class CInboxWaker {
 public:
  // `clock` null: the real one.
  explicit CInboxWaker(CClock *clock = nullptr);

  // Any thread: a record arrived, or the waiting thread must look at its
  // stop flag.
  void Wake();
  // Returns at the first wake since the previous return, once `stop` is set
  // and woken, or after `periodMs`.
  void Wait(int periodMs, const std::atomic<bool> &stop);

 private:
  CClock *m_clock;
  QMutex m_mutex;
  QWaitCondition m_cond;
  bool m_woken = false;  // guarded by m_mutex
};
