/*
 * Counts the logins in flight through Scope and keeps the sessions lost meanwhile, all under one
 * mutex.
 */
#include "loginlosswatch.h"

namespace adaptercommon {

LoginLossWatch::Scope::Scope(LoginLossWatch *watch) : m_watch(watch) {
  QMutexLocker lock(&m_watch->m_mutex);
  ++m_watch->m_inFlight;
}

LoginLossWatch::Scope::~Scope() {
  QMutexLocker lock(&m_watch->m_mutex);
  // Dropped with the last login, so a later session given the same id does not count as lost.
  if (--m_watch->m_inFlight == 0) m_watch->m_lost.clear();
}

void LoginLossWatch::NoteLoss(int32_t vendorLogin) {
  QMutexLocker lock(&m_mutex);
  if (m_inFlight > 0) m_lost.insert(vendorLogin);
}

bool LoginLossWatch::WasLost(int32_t vendorLogin) {
  QMutexLocker lock(&m_mutex);
  return m_lost.count(vendorLogin) != 0;
}

}  // namespace adaptercommon
