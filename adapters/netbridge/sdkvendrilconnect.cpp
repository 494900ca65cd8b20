/*
 * Manages the life of the single adapter object and passes Vendril's events to the engine. InitSDK
 * registers static trampolines with the object as their user pointer; Vendril's calls return
 * through them to the member handlers, which forward to the callbacks set by SetMessageCallback.
 * Registration and delivery share one recursive mutex. Destroy must come after the last use of the
 * object, because Instance hands out a plain pointer that the instance mutex no longer protects
 * once it returns.
 */
#include "sdkvendrilconnect.h"

#include "cmythread.h"
#include "fixedtext.h"

namespace netbridge {

namespace {

// The relay's mapping service always listens here, whatever port the
// settings name.
constexpr int32_t kRelayPort = 8888;
constexpr int32_t kVendrilConnectWaitMs = 5000;
constexpr int32_t kVendrilConnectTries = 1;

// Guards creation and deletion of the object, so that two first calls at once cannot create two.
QMutex g_instanceMutex;
SDKVendrilConnect *g_instance = nullptr;

}  // namespace

SDKVendrilConnect *SDKVendrilConnect::Instance() {
  QMutexLocker lock(&g_instanceMutex);
  if (!g_instance) g_instance = new SDKVendrilConnect;
  return g_instance;
}

void SDKVendrilConnect::Destroy() {
  QMutexLocker lock(&g_instanceMutex);
  // Vendril holds the object as its callbacks' user pointer, so its clean-up has to come before
  // the delete. Without an object the delete does nothing.
  Vendril_Cleanup();
  delete g_instance;
  g_instance = nullptr;
}

SDKVendrilConnect::SDKVendrilConnect() = default;
SDKVendrilConnect::~SDKVendrilConnect() {
  // A running record query finishes (and calls back) before the object goes.
  QMutexLocker lock(&m_queryMutex);
  if (m_queryThread) {
    m_queryThread->wait();
    delete m_queryThread;
  }
}

// The result is true only when start-up, alarm callback and connect time all succeed, each tried
// only after the one before. The two NET_SDK calls run in either case and do not affect it.
bool SDKVendrilConnect::InitSDK(int32_t sdkId) {
  m_sdkId = sdkId;
  bool result = false;
  if (Vendril_Init(&SDKVendrilConnect::ConnStateTrampoline, this) >= 1) {
    if (Vendril_SetAlarmCallback(&SDKVendrilConnect::AlarmTrampoline, this))
      result = Vendril_SetConnectTime(kVendrilConnectWaitMs, kVendrilConnectTries) != 0;
  }
  NET_SDK_InitTUTK();
  NET_SDK_InitPelk();
  return result;
}

bool SDKVendrilConnect::InitP2PServerAddress(const char *address, int32_t /*port*/,
                                             const char *loginName, const char *password,
                                             int32_t kind) {
  if (kind != LOGIN_KIND_RVP2P) return false;
  // Address, name, password and port change under one lock, so a reader holding it cannot see a
  // mix of old and new settings.
  QMutexLocker lock(&m_relayMutex);
  adaptercommon::CopyText(m_relayAddress, address);
  adaptercommon::CopyText(m_relayName, loginName);
  adaptercommon::CopyText(m_relayPassword, password);
  m_relayPort = kRelayPort;
  return true;
}

void SDKVendrilConnect::SetMessageCallback(int32_t kind, void *callback, void *user) {
  // Waits for a callback running on another thread. The mutex is recursive, so a callback may
  // itself register or unregister.
  std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
  if (kind == MESSAGE_CALLBACK_ALARM) {
    m_messageCallback = reinterpret_cast<MessageCallback>(callback);
    m_messageUser = user;
  } else if (kind == MESSAGE_CALLBACK_CONNECTION) {
    m_stateCallback = reinterpret_cast<ConnectionStateCallback>(callback);
    m_stateUser = user;
  }
}

void SDKVendrilConnect::ConnStateTrampoline(int32_t login, int32_t event, int32_t value,
                                            void *user) {
  if (user) static_cast<SDKVendrilConnect *>(user)->OnConnState(login, event, value);
}

void SDKVendrilConnect::OnConnState(int32_t login, int32_t event, int32_t value) {
  // The loss is noted even when the engine has registered no callback, and before the lock, so a
  // slow callback cannot delay it.
  if (event == VENDRIL_EVENT_DISCONNECTED) m_loginLoss.NoteLoss(login);
  std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
  if (m_stateCallback) m_stateCallback(login, event, value, m_stateUser);
}

void SDKVendrilConnect::AlarmTrampoline(int32_t login, const VendrilAlarmRecord *record,
                                        int32_t size, void *user) {
  // A larger record is accepted and only its known front part read; a shorter one is dropped.
  if (user && record && size >= static_cast<int32_t>(sizeof(VendrilAlarmRecord)))
    static_cast<SDKVendrilConnect *>(user)->OnAlarm(login, *record);
}

void SDKVendrilConnect::OnAlarm(int32_t login, const VendrilAlarmRecord &record) {
  std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
  if (!m_messageCallback) return;
  const int kind = AlarmKindOfVendorType(record.type);
  // A negative kind marks a vendor alarm type with no engine counterpart, so it is not reported.
  if (kind < 0) return;
  AlarmStateTable::Row row;
  if (!m_alarmStates.Update(login, kind, record.channel, record.state == 0, &row)) return;
  // The row is a local copy, so the engine must take what it needs before its callback returns.
  m_messageCallback(login, kind, reinterpret_cast<const char *>(row.data()),
                    static_cast<int32_t>(row.size()), m_messageUser);
}

}  // namespace netbridge
