#pragma once
// A device record taken from the data manager and given back on every path.
#include "cdatamanager.h"
#include "deviceinfo.h"

class CDeviceRef {
 public:
  CDeviceRef(CDataManager *dm, int id) : m_record(dm ? dm->getDevice(id) : nullptr) {}
  ~CDeviceRef() {
    if (m_record) ReleaseDevice(m_record);
  }
  CDeviceRef(const CDeviceRef &) = delete;
  CDeviceRef &operator=(const CDeviceRef &) = delete;
  DEVICE_INFO *operator->() const { return m_record; }
  DEVICE_INFO *get() const { return m_record; }

 private:
  DEVICE_INFO *m_record;
};
