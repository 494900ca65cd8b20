#pragma once
// Lock guards for QMutex and QRecursiveMutex that also tell ThreadSanitizer
// about the lock. Qt's lock and wait paths run inside the (uninstrumented)
// Qt library, so without these notes a sanitizer build reports races on data
// that is in fact guarded. In normal builds the notes compile to nothing.
#include <QDeadlineTimer>
#include <QMutex>
#include <QRecursiveMutex>
#include <QWaitCondition>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
inline void zsyncAcquired(const void *lock) { __tsan_acquire(const_cast<void *>(lock)); }
inline void zsyncReleasing(const void *lock) { __tsan_release(const_cast<void *>(lock)); }
#else
inline void zsyncAcquired(const void *) {}
inline void zsyncReleasing(const void *) {}
#endif

template <typename Mutex>
class ZLocker {
 public:
  explicit ZLocker(Mutex *mutex) : m_mutex(mutex) { relock(); }
  ~ZLocker() { unlock(); }
  ZLocker(const ZLocker &) = delete;
  ZLocker &operator=(const ZLocker &) = delete;

  void unlock() {
    if (!m_locked) return;
    zsyncReleasing(m_mutex);
    m_mutex->unlock();
    m_locked = false;
  }
  void relock() {
    if (m_locked) return;
    m_mutex->lock();
    zsyncAcquired(m_mutex);
    m_locked = true;
  }

 private:
  Mutex *m_mutex;
  bool m_locked = false;
};

typedef ZLocker<QMutex> ZMutexLocker;
typedef ZLocker<QRecursiveMutex> ZRecursiveLocker;

// QWaitCondition::wait with the same notes around the release and re-take
// of `mutex`.
inline bool zsyncWait(QWaitCondition &cond, QMutex &mutex,
                      QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) {
  zsyncReleasing(&mutex);
  const bool woken = cond.wait(&mutex, deadline);
  zsyncAcquired(&mutex);
  return woken;
}
