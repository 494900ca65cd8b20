#pragma once
// One start lock per login: a start waiting on a stalled device holds the
// other starts of that device only, never those of every device.
#include <QMutex>
#include <cstdint>
#include <map>
#include <memory>

namespace modelbridge {

class LoginLocks {
 public:
  // The login's lock, made on first use; it stays valid for the caller even
  // when the login is forgotten meanwhile.
  std::shared_ptr<QMutex> Of(int32_t login);
  // Drops the lock of a login logged out.
  void Forget(int32_t login);

 private:
  QMutex m_mutex;
  std::map<int32_t, std::shared_ptr<QMutex>> m_locks;
};

}  // namespace modelbridge
