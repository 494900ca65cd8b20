#pragma once
// The adapter's handle pool: adapter handles 1000 to 1999 (slot i is handle
// 1000 + i, 0 means none), each linked to the vendor handle it stands for.
// The pool and each direction of the link have a mutex of their own, held
// only for one table operation.
#include <QMutex>
#include <cstdint>
#include <map>
#include <vector>

namespace hcbridge {

class HandlePool {
 public:
  static constexpr int32_t kFirstHandle = 1000;
  static constexpr int kSlots = 1000;

  explicit HandlePool(int slotCount = kSlots);

  // Takes the lowest free slot and links it to `vendor`; 0 when none is free.
  int32_t Allocate(int32_t vendor);
  // Frees the slot of `handle` and both links.
  void Release(int32_t handle);
  bool ToVendor(int32_t handle, int32_t *vendor) const;
  bool ToAdapter(int32_t vendor, int32_t *handle) const;

 private:
  mutable QMutex m_poolMutex;
  std::vector<uint8_t> m_slots;  // 0 free, 1 taken
  mutable QMutex m_toAdapterMutex;
  std::map<int32_t, int32_t> m_toAdapter;  // vendor -> adapter
  mutable QMutex m_toVendorMutex;
  std::map<int32_t, int32_t> m_toVendor;  // adapter -> vendor
};

}  // namespace hcbridge
