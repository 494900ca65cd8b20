/*
 * A flag kept under the mutex carries a wake to the waiting thread, even one sent before it waits.
 */
#include "cinboxwaker.h"

#include "cclock.h"

CInboxWaker::CInboxWaker(CClock *clock) : m_clock(clock ? clock : CClock::system()) {}

void CInboxWaker::Wake() {
  QMutexLocker lock(&m_mutex);
  m_woken = true;
  m_cond.wakeAll();
}

void CInboxWaker::Wait(int periodMs, const std::atomic<bool> &stop) {
  QMutexLocker lock(&m_mutex);
  if (!m_woken && !stop.load())
    m_clock->waitFor(m_cond, m_mutex, periodMs, [&] { return m_woken || stop.load(); });
  // Cleared on return, so several wakes merge into one.
  m_woken = false;
}
