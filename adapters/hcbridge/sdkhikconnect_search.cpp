// LAN device search of the Hcbridge adapter: Sadp listens for the listening
// time and every answer fills one search entry.
#include <cstring>

#include "fixedtext.h"
#include "hcbridgelog.h"
#include "sdkhikconnect.h"
#include "searchsettings.h"

namespace hcbridge {

// Blocks the caller for the whole listening time while SearchTrampoline fills m_found, then copies
// the entries out. No capacity is passed in, so devices needs room for kMaxSearchDevices entries.
bool SDKHIKConnect::SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t listenMs) {
  {
    // The lock ends with this block, before Sadp starts: SearchTrampoline takes the same mutex for
    // each answer and would otherwise be held up during the search.
    QMutexLocker lock(&m_searchMutex);
    m_foundCount = 0;
    std::memset(m_found, 0, sizeof m_found);
  }
  if (!SADP_Start_V30(&SDKHIKConnect::SearchTrampoline, 0, this)) {
    if (count) *count = 0;
    return false;
  }
  SADP_SetAutoRequestInterval(15);
  CMyThread::Sleep(listenMs > 0 ? listenMs : 0);
  qCDebug(lcHcbridge, "SADP_Stop--before");
  const bool stopped = SADP_Stop() != 0;
  if (!stopped) qCDebug(lcHcbridge, "SADP_Stop---error");
  // The entries are handed over even when the stop failed, so false can come with a count above
  // zero.
  QMutexLocker lock(&m_searchMutex);
  if (devices) std::memcpy(devices, m_found, sizeof(SearchDeviceInfo) * m_foundCount);
  if (count) *count = m_foundCount;
  return stopped;
}

void SDKHIKConnect::SearchTrampoline(const SadpDevice *device, void *user) {
  auto *self = static_cast<SDKHIKConnect *>(user);
  if (!self || !device) return;
  // Read before the lock is taken, so the settings file access does not hold up the mutex.
  const std::string password = SearchDefaultPassword();
  QMutexLocker lock(&self->m_searchMutex);
  // The table holds 100 entries; later answers are dropped.
  if (self->m_foundCount >= kMaxSearchDevices) return;
  SearchDeviceInfo &e = self->m_found[self->m_foundCount++];
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.displayText, device->displayText, sizeof device->displayText);
  std::memcpy(e.address, device->address, sizeof device->address);
  // The copied address may fill the field, so its last byte is forced to zero.
  e.address[sizeof e.address - 1] = '\0';
  adaptercommon::CopyText(e.user, "admin");
  adaptercommon::CopyText(e.password, password.c_str());
  e.port = device->port;
  std::memcpy(e.serial, device->serial, sizeof device->serial);
  e.deviceKind = SearchDeviceKind(device->deviceType);
  e.sdkId = self->m_sdkId;
}

}  // namespace hcbridge
