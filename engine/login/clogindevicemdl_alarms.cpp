// The alarm half of the login module: the adapters' snapshots are queued by
// the device-message callback, compared with each device's alarm states by
// the message worker, and expired once a second by the expiry worker.
#include <QLoggingCategory>

#include "cclock.h"
#include "cdatamanager.h"
#include "clogindevicemdl.h"
#include "zsync.h"

Q_DECLARE_LOGGING_CATEGORY(lcLogin)

namespace {
// Notice 2 words.
constexpr int kChannelOffset = 16;
constexpr int kTypeOffset = 20;
constexpr int kStartedOffset = 24;
constexpr int kTimeOffset = 44;
}  // namespace

void CLoginDeviceMdl::DeviceMessageCallback(int32_t login, int32_t kind, const char *data,
                                            int32_t length, void *user) {
  if (!user) return;
  const AdapterLink *link = static_cast<const AdapterLink *>(user);
  link->module->OnDeviceMessage(login, link->fac, kind, data, length);
}

void CLoginDeviceMdl::OnDeviceMessage(int handle, int fac, int kind, const void *data, int length) {
  DEVICE_INFO *record = m_dataManager->getDeviceByLoginHandle(handle, fac);
  if (!record) return;
  const int device = record->ID;
  ReleaseDevice(record);
  DeviceMessage message;
  if (!MakeDeviceMessage(device, handle, kind, data, length, &message)) return;
  ZMutexLocker lock(&m_queueLock);
  m_messageQueue.push_back(message);
  m_messageArrived.wakeAll();
}

void CLoginDeviceMdl::PostAlarm(int device, int kind, int channel, int time, int started) {
  ModuleMessage notice = MakeNotice(UI_ALARM, device);
  notice.setIntAt(kChannelOffset, channel);
  notice.setIntAt(kTypeOffset, kind);
  notice.setIntAt(kStartedOffset, started);
  notice.setIntAt(kTimeOffset, time);
  Send(&notice);
}

void CLoginDeviceMdl::GetHoldTime(int, int, int *seconds) const {
  if (seconds) *seconds = kAlarmHoldSeconds;
}

void CLoginDeviceMdl::PostAlarms(int device, const std::vector<AlarmEvent> &events) {
  // The events are of this moment; what the log and the ticker show is
  // stamped by the wall clock.
  const int stamp = static_cast<int>(m_clock->nowMs() / 1000);
  for (const AlarmEvent &e : events) PostAlarm(device, e.kind, e.channel, stamp, e.started);
}

int CLoginDeviceMdl::MessageWorkerBody(void *self) {
  static_cast<CLoginDeviceMdl *>(self)->MessageWorker();
  return 0;
}

bool CLoginDeviceMdl::TakeDeviceMessage(DeviceMessage *out) {
  ZMutexLocker lock(&m_queueLock);
  if (m_messageQueue.empty()) {
    // An arrival wakes the worker at once; the idle step bounds the wait.
    m_clock->waitFor(m_messageArrived, m_queueLock, kMessageIdleMs,
                     [this] { return m_messageStop.load() || !m_messageQueue.empty(); });
  }
  if (m_messageQueue.empty() || m_messageStop.load()) return false;
  *out = m_messageQueue.front();
  m_messageQueue.pop_front();
  return true;
}

void CLoginDeviceMdl::MessageWorker() {
  DeviceMessage message;
  std::vector<AlarmEvent> events;
  while (!m_messageStop.load()) {
    if (!TakeDeviceMessage(&message)) continue;
    events.clear();
    int hold = 0;
    GetHoldTime(message.deviceId, message.alarmKind, &hold);
    // Sent under the state lock, so that the two workers' notices of one
    // channel reach the router in the order the states changed.
    ZMutexLocker lock(&m_stateLock);
    auto it = m_alarmStates.find(message.deviceId);
    if (it == m_alarmStates.end()) continue;
    ApplyDeviceMessage(message, it->second, NowSeconds(), hold, &events);
    PostAlarms(message.deviceId, events);
  }
}

int CLoginDeviceMdl::ExpiryWorkerBody(void *self) {
  static_cast<CLoginDeviceMdl *>(self)->ExpiryWorker();
  return 0;
}

void CLoginDeviceMdl::ExpiryWorker() {
  std::vector<AlarmEvent> events;
  while (!m_expiryStop.load()) {
    {
      ZMutexLocker lock(&m_stateLock);
      const int now = NowSeconds();
      for (auto &entry : m_alarmStates) {
        events.clear();
        int hold = 0;
        GetHoldTime(entry.first, kAlarmTypeMotion, &hold);
        ExpireChannelStates(entry.second, now, hold, &events);
        PostAlarms(entry.first, events);
      }
    }
    WorkerSleep(m_expiryStop, kExpiryPeriodMs);
  }
}

void CLoginDeviceMdl::PutAlarmState(int device) {
  ZMutexLocker lock(&m_stateLock);
  m_alarmStates[device] = MakeAlarmChannelState(device);
}

void CLoginDeviceMdl::ResetAlarmState(int device) {
  std::vector<AlarmEvent> events;
  ZMutexLocker lock(&m_stateLock);
  auto it = m_alarmStates.find(device);
  if (it == m_alarmStates.end()) return;
  // The alarms still on end as the device's clearing would end them, so
  // that the log, the ticker, the pop-up and the linkage see them end; the
  // next login starts from a clear record and raises what is still on.
  EndActiveAlarms(it->second, NowSeconds(), &events);
  PostAlarms(device, events);
}

void CLoginDeviceMdl::RemoveAlarmState(int device) {
  ZMutexLocker lock(&m_stateLock);
  m_alarmStates.erase(device);
}

bool CLoginDeviceMdl::HasAlarmState(int device) const {
  ZMutexLocker lock(&m_stateLock);
  return m_alarmStates.count(device) != 0;
}

int CLoginDeviceMdl::MessageQueueSize() const {
  ZMutexLocker lock(&m_queueLock);
  return static_cast<int>(m_messageQueue.size());
}
