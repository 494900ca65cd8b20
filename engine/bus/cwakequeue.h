#pragma once
// A first-in-first-out queue between threads whose consumer sleeps until an
// item arrives, waking at the latest after its longest wait so that it still
// looks at its stop flag. Shared by the bus modules and the other queue
// workers of the engine and the user interface.
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <deque>

#include "zsync.h"

template <typename T>
class CWakeQueue {
 public:
  CWakeQueue() = default;
  CWakeQueue(const CWakeQueue &) = delete;
  CWakeQueue &operator=(const CWakeQueue &) = delete;

  // Appends a copy and wakes the waiting consumer. Returns the new length.
  int Push(const T &item) {
    ZMutexLocker lock(&m_lock);
    m_items.push_back(item);
    m_arrived.wakeAll();
    return static_cast<int>(m_items.size());
  }

  // Takes the oldest item; false when the queue is empty.
  bool TryPop(T *out) {
    ZMutexLocker lock(&m_lock);
    if (m_items.empty()) return false;
    *out = m_items.front();
    m_items.pop_front();
    return true;
  }

  // Returns as soon as the queue holds an item, after `longestWaitMs` at the
  // latest, or when Wake() is called. True when an item is there.
  bool WaitForItem(int longestWaitMs) {
    ZMutexLocker lock(&m_lock);
    if (!m_items.empty()) return true;
    if (m_woken) {
      m_woken = false;
      return false;
    }
    zsyncWait(m_arrived, m_lock, QDeadlineTimer(longestWaitMs));
    m_woken = false;
    return !m_items.empty();
  }

  // Ends the current or next wait at once without an item (a stop request).
  void Wake() {
    ZMutexLocker lock(&m_lock);
    m_woken = true;
    m_arrived.wakeAll();
  }

  // A copy of the oldest item without taking it; false when empty.
  bool PeekFront(T *out) const {
    ZMutexLocker lock(&m_lock);
    if (m_items.empty()) return false;
    *out = m_items.front();
    return true;
  }

  int Size() const {
    ZMutexLocker lock(&m_lock);
    return static_cast<int>(m_items.size());
  }

  void Clear() {
    ZMutexLocker lock(&m_lock);
    m_items.clear();
  }

 private:
  mutable QMutex m_lock;
  QWaitCondition m_arrived;
  std::deque<T> m_items;
  bool m_woken = false;  // a Wake() not yet seen by a wait
};
