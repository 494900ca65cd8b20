/*
 * Hands out adapter handles from a fixed row of slots and translates between them and vendor
 * handles through two maps, one for each direction. Allocate takes a slot before it writes the
 * links, and Release removes the links before it frees the slot. No method holds two of the three
 * mutexes at once, so a lookup between those steps can find one direction linked and the other
 * not.
 */
#include "handlepool.h"

#include "hcbridgelog.h"

namespace hcbridge {

HandlePool::HandlePool(int slotCount) : m_slots(static_cast<size_t>(slotCount), 0) {}

int32_t HandlePool::Allocate(int32_t vendor) {
  int32_t handle = 0;
  {
    QMutexLocker lock(&m_poolMutex);
    for (size_t i = 0; i < m_slots.size(); ++i) {
      if (m_slots[i] == 0) {
        m_slots[i] = 1;
        handle = kFirstHandle + static_cast<int32_t>(i);
        break;
      }
    }
  }
  if (handle == 0) {
    qCDebug(lcHcbridge, "freeport error-------------");
    return 0;
  }
  {
    QMutexLocker lock(&m_toAdapterMutex);
    // A vendor value linked again points to the newest handle, while the older handle keeps its
    // own entry in m_toVendor.
    m_toAdapter[vendor] = handle;
  }
  QMutexLocker lock(&m_toVendorMutex);
  m_toVendor[handle] = vendor;
  return handle;
}

void HandlePool::Release(int32_t handle) {
  int32_t vendor = 0;
  bool linked = false;
  {
    QMutexLocker lock(&m_toVendorMutex);
    auto it = m_toVendor.find(handle);
    if (it != m_toVendor.end()) {
      vendor = it->second;
      linked = true;
      m_toVendor.erase(it);
    }
  }
  // An unknown handle frees nothing: its slot may belong to a live handle.
  if (!linked) return;
  {
    QMutexLocker lock(&m_toAdapterMutex);
    auto it = m_toAdapter.find(vendor);
    // Only the link of this handle: another handle may have taken the
    // vendor value since.
    if (it != m_toAdapter.end() && it->second == handle) m_toAdapter.erase(it);
  }
  const int32_t slot = handle - kFirstHandle;
  if (slot < 0 || slot >= static_cast<int32_t>(m_slots.size())) return;
  QMutexLocker lock(&m_poolMutex);
  // Freed last, so Allocate cannot hand this number out while its old links are still being
  // removed.
  m_slots[static_cast<size_t>(slot)] = 0;
}

bool HandlePool::ToVendor(int32_t handle, int32_t *vendor) const {
  QMutexLocker lock(&m_toVendorMutex);
  auto it = m_toVendor.find(handle);
  if (it == m_toVendor.end()) return false;
  *vendor = it->second;
  return true;
}

bool HandlePool::ToAdapter(int32_t vendor, int32_t *handle) const {
  QMutexLocker lock(&m_toAdapterMutex);
  auto it = m_toAdapter.find(vendor);
  if (it == m_toAdapter.end()) return false;
  *handle = it->second;
  return true;
}

}  // namespace hcbridge
