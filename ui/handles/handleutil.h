#pragma once
// What the handles share: zeroed bodies, a device reference released on
// scope exit, and the fields of a channel's state.
#include <QString>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cplaywndinfo.h"
#include "modulemessage.h"
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcHandles, "zorv.ui.handles")

inline CAppContext *Context() { return CAppContext::instance(); }

// The six words of ChannelStateValues, as the live module writes them.
enum ChannelStateField {
  kChStatus = 0,
  kChStreamType,
  kChWindowKinds,
  kChOpenAnswered,
  kChAutoStream,
  kChSwitchAllowed
};

// What a channel without a state reads as.
inline ChannelStateValues FreshChannelState() { return FreshChannelStateValues(); }

inline ModuleMessage NewBody(int code, int kind) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = code;
  body.kind = kind;
  return body;
}

// A device record of the data manager, released when the holder ends.
class DeviceRef {
 public:
  explicit DeviceRef(int device) : m_device(CDataManager::instance()->getDevice(device)) {}
  ~DeviceRef() {
    if (m_device) ReleaseDevice(m_device);
  }
  DeviceRef(const DeviceRef &) = delete;
  DeviceRef &operator=(const DeviceRef &) = delete;
  DEVICE_INFO *operator->() const { return m_device; }
  DEVICE_INFO *get() const { return m_device; }
  explicit operator bool() const { return m_device != nullptr; }

 private:
  DEVICE_INFO *m_device;
};

// Device kinds 2 and 3 carry IP channels.
inline bool IsIpChannelDevice(const DEVICE_INFO *device) {
  return device && (device->DevType == 2 || device->DevType == 3);
}

// Content state (0 free, 1 live) and play state of a record, read under
// its guard; 0 without a record.
inline int ContentStateOf(const CPlayWndInfo *record) {
  if (!record) return 0;
  CPlayWndInfo::Guard guard(record);
  return record->nState;
}

inline int PlayStateOf(const CPlayWndInfo *record) {
  if (!record) return 0;
  CPlayWndInfo::Guard guard(record);
  return record->nPlayStatus;
}
