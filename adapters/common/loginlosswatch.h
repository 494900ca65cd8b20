#pragma once
// A session the vendor SDK reports lost while its login is still on the way
// to the engine would be reported to nobody: the engine only learns the
// handle when the login returns. Losses seen while logins are in flight are
// kept here, and such a login answers failure instead.
#include <QMutex>
#include <cstdint>
#include <set>

namespace adaptercommon {

class LoginLossWatch {
 public:
  // Marks one login in flight for its lifetime.
  class Scope {
   public:
    explicit Scope(LoginLossWatch *watch);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

   private:
    LoginLossWatch *m_watch;
  };

  // The vendor SDK reported `vendorLogin` lost (reported on as before).
  void NoteLoss(int32_t vendorLogin);
  // Whether `vendorLogin`, a login in flight, was lost meanwhile.
  bool WasLost(int32_t vendorLogin);

 private:
  QMutex m_mutex;
  int m_inFlight = 0;        // under m_mutex
  std::set<int32_t> m_lost;  // under m_mutex; emptied when no login is in flight
};

}  // namespace adaptercommon
