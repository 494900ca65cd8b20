#pragma once
// Device login and device message module (module 7, codes 202-249): logs
// devices in through their adapter, keeps the retry list that the retry
// worker serves once a second, logs devices out, learns from the adapters
// when a login is lost (notice 1), and turns the adapters' per-channel alarm
// snapshots into alarm start and end notices (notice 2) with its message
// and expiry workers.
//
// Locks, in the order they may be taken: the retry lock (held for a whole
// login, adapter call included, so requests and notices wait for a login in
// progress), then the state lock (alarm state records). The queue lock is
// taken alone. Notices go to the parent with Send, which only queues.
#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "alarmchannelstate.h"
#include "cprocessbase.h"
#include "retryentry.h"

class CClock;
class CDataManager;
class CDdnsClient;
class CMyThread;
class CNetSdkInterface;
struct DEVICE_INFO;
class CSdkManager;

class CLoginDeviceMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_LOGIN;
  static constexpr int kRetryPeriodMs = 1000;
  static constexpr int kMessageIdleMs = 1000;
  static constexpr int kExpiryPeriodMs = 1000;
  // Reason of notice 206 that logs a device out to log it in again.
  static constexpr int kReloginReason = 15;

  // What the module works with; null members take the process-wide ones.
  struct Services {
    CDataManager *dataManager = nullptr;
    CSdkManager *sdkManager = nullptr;
    CDdnsClient *ddns = nullptr;
    CClock *clock = nullptr;
  };

  // Registers the adapter callbacks and starts the three workers; the
  // module's own thread starts with Start().
  explicit CLoginDeviceMdl(CProcessBase *parent);
  CLoginDeviceMdl(CProcessBase *parent, const Services &services);
  // Unregisters the callbacks, stops the workers, then logs every device
  // out. The owner stops the module thread first.
  ~CLoginDeviceMdl() override;

  int OnRequest(ModuleMessage *message) override;
  int OnNotice(ModuleMessage *message) override;

  // 0 logged in now, 1 already logged in, -1 device or adapter missing,
  // -2 DDNS look-up or adapter login failed. *infoChanged is set when the
  // channel or alarm-input count changed.
  int LoginDevice(int device, bool *infoChanged);
  // Files what the device's login told about it (see
  // CDataManager::setReportedIdentity).
  void RecordReportedIdentity(int device, const DEVICE_INFO &record, const char *address,
                              CNetSdkInterface *adapter, int handle);
  // Notice 206: handle 0 a normal logout, reason 15 a logout for re-login,
  // another reason (the manufacturer code) the logout of a deleted device.
  int LogoutDevice(int device, int handle, int reason);
  void PostDeviceState(int device, int handle);
  void LogoutAll();

  int HandelLoginDevice(ModuleMessage *request);
  void AddRetry(int device);
  void RemoveRetry(int device);
  void RefreshDeviceState(int device);
  // A login of the adapter of manufacturer code `fac` was lost (adapter
  // thread). Adapters number their logins each on their own, so a handle
  // names a device only together with its adapter.
  void OnDisconnect(int handle, int fac);

  // Alarm half (clogindevicemdl_alarms.cpp).
  void OnDeviceMessage(int handle, int fac, int kind, const void *data, int length);
  void PostAlarm(int device, int kind, int channel, int time, int started);
  void GetHoldTime(int device, int kind, int *seconds) const;

  // Observation for the owner and tests.
  std::vector<RetryEntry> RetryList() const;
  bool HasAlarmState(int device) const;
  int MessageQueueSize() const;

 private:
  // A zeroed notice of this module for the user interface.
  static ModuleMessage MakeNotice(int code, int device);
  void StartWorkers();
  void StopWorkers();
  void RegisterCallbacks(bool on);
  CNetSdkInterface *AdapterOf(int fac) const;
  int NowSeconds() const;  // monotonic: for alarm holds only
  // Waits on the workers' wake-up for `ms` or until stopped.
  void WorkerSleep(const std::atomic<bool> &stop, int ms);

  static int RetryWorkerBody(void *self);
  static int MessageWorkerBody(void *self);
  static int ExpiryWorkerBody(void *self);
  void RetryWorker();
  void MessageWorker();
  void ExpiryWorker();
  bool TakeDeviceMessage(DeviceMessage *out);

  static void ConnectionStateCallback(int32_t login, int32_t event, int32_t parameter, void *user);
  static void DeviceMessageCallback(int32_t login, int32_t kind, const char *data, int32_t length,
                                    void *user);

  void PutAlarmState(int device);
  void ResetAlarmState(int device);
  void RemoveAlarmState(int device);
  void PostAlarms(int device, const std::vector<AlarmEvent> &events);

  // Takes the device's entry out of the list; false when none.
  bool TakeRetryEntryLocked(int device, RetryEntry *out);

  CDataManager *m_dataManager;
  CSdkManager *m_sdkManager;
  CDdnsClient *m_ddns;
  CClock *m_clock;
  std::vector<CNetSdkInterface *> m_adapters;  // every loaded adapter
  // What each adapter's callbacks get as their user value: this module and
  // the adapter's manufacturer code.
  struct AdapterLink {
    CLoginDeviceMdl *module;
    int fac;
  };
  std::vector<std::unique_ptr<AdapterLink>> m_adapterLinks;

  mutable QMutex m_retryLock;
  std::deque<RetryEntry> m_retryList;

  mutable QMutex m_queueLock;
  QWaitCondition m_messageArrived;
  std::deque<DeviceMessage> m_messageQueue;

  mutable QMutex m_stateLock;
  std::map<int, AlarmChannelState> m_alarmStates;

  // The retry and expiry workers sleep here; stopping wakes them.
  QMutex m_sleepLock;
  QWaitCondition m_sleepWake;

  std::atomic<bool> m_retryStop{false};
  std::atomic<bool> m_messageStop{false};
  std::atomic<bool> m_expiryStop{false};
  CMyThread *m_retryWorker = nullptr;
  CMyThread *m_messageWorker = nullptr;
  CMyThread *m_expiryWorker = nullptr;
};
