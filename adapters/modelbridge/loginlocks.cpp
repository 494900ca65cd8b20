/*
 * Keeps one shared mutex per login number; m_mutex guards only the map and is released before the
 * login's own lock is taken.
 */
#include "loginlocks.h"

namespace modelbridge {

std::shared_ptr<QMutex> LoginLocks::Of(int32_t login) {
  QMutexLocker lock(&m_mutex);
  std::shared_ptr<QMutex> &found = m_locks[login];
  if (!found) found = std::make_shared<QMutex>();
  return found;
}

void LoginLocks::Forget(int32_t login) {
  QMutexLocker lock(&m_mutex);
  m_locks.erase(login);
}

}  // namespace modelbridge
