/*
 * Logs devices in and out through their adapters and keeps their records in the data manager in
 * step. Notices put a device on the retry list; the retry worker, or a bus request for a listed
 * device, takes the entry out, runs LoginDevice and puts the entry back when another try is
 * wanted. A login fills the record, stores the handle and only then sets the logged-in state; a
 * lost login changes the state but leaves the handle in the record for a later re-login notice.
 * The retry lock spans taking an entry, the login and the putting back. A record fetched from the
 * data manager is handed back with ReleaseDevice on every path, and values needed later are copied
 * out first.
 */
#include "clogindevicemdl.h"

#include <QByteArray>
#include <QHostAddress>
#include <QLoggingCategory>
#include <cstring>
#include <vector>

#include "cclock.h"
#include "cdatamanager.h"
#include "cddnsclient.h"
#include "cmythread.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "hostlookup.h"
#include "loginstates.h"
#include "skinvalues.h"
#include "xmldevicerecords.h"
#include "zsync.h"
#include "ztextfield.h"

Q_LOGGING_CATEGORY(lcLogin, "zorv.engine.login", QtInfoMsg)

namespace {

// Includes the terminating zero, so an address may have at most 63 bytes.
constexpr int kLoginAddressSize = 64;
constexpr int kHandleOffset = 44;  // notices 1 and 206
constexpr int kReasonOffset = 20;  // notice 206
// Differs from 0 on purpose: LogoutDevice treats state 0 as nothing to log out, while a lost login
// still goes through the adapter's logout.
constexpr int kLoginLost = 3;

// Configuration block 7: 16 size texts of 32 bytes, an int, and the index
// of the current text in the last word.
constexpr int kVideoSizeTexts = 16;
constexpr int kVideoSizeTextBytes = 32;
constexpr int kVideoSizeBlockBytes = 520;
// The texts take 16 * 32 = 512 bytes, the int follows at 512, and the index fills the last four
// bytes of the 520.
constexpr int kVideoSizeIndexOffset = 516;
constexpr int kChannelNamesWaitMs = -1;
constexpr int kConfigWaitMs = 1000;
// Configuration code 130, the device's own texts: name, location, contact,
// model and serial number, 64 bytes each from byte 0, in a block of this
// size. Families without it refuse the read.
constexpr int kSystemTextsCode = 130;
constexpr int kSystemTextsBytes = 466708;
constexpr int kSerialTextOffset = 256;
constexpr int kSystemTextBytes = 64;

// Counts from a device, bounded as the catalogue stores them.
int32_t deviceCount(int32_t value) {
  // A reported -1 is stored as 0, and a count above kMaxStoredChannels as that limit.
  if (value < 0) return 0;
  return value > kMaxStoredChannels ? kMaxStoredChannels : value;
}

// The address handed to the adapter: connect mode 1 resolves a host name
// (the first IPv4 address, as the adapters speak IPv4; empty when it does
// not resolve), every other mode takes the text as it stands. False when
// the text does not fit the adapter's 64-byte field.
bool loginAddress(const DEVICE_INFO &record, char out[kLoginAddressSize]) {
  // The zero fill terminates whatever shorter text is copied in below.
  std::memset(out, 0, kLoginAddressSize);
  // The record's field may be full to its last byte without a terminator, hence the bounded
  // length.
  const QByteArray stored(record.Adress, int(strnlen(record.Adress, sizeof record.Adress)));
  if (record.bIp == kConnectDomain) {
    const QList<QHostAddress> found = LookUpHost(QString::fromUtf8(stored));
    QByteArray text;
    for (const QHostAddress &a : found) {
      if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
      text = a.toString().toLatin1();
      break;
    }
    // A name that resolves to no IPv4 address falls back to the first address found, whatever its
    // protocol. An unresolved name leaves the text empty, and the result is still true, so the
    // adapter is called with an empty address.
    if (text.isEmpty() && !found.isEmpty()) text = found.first().toString().toLatin1();
    if (text.size() >= kLoginAddressSize) text.clear();
    std::memcpy(out, text.constData(), size_t(text.size()));
    return true;
  }
  // Cutting an address or cloud id would reach another device.
  if (stored.size() >= kLoginAddressSize) return false;
  std::memcpy(out, stored.constData(), size_t(stored.size()));
  return true;
}

// The current video size of configuration block 7; false when the device's
// index lies outside the block's 16 texts.
bool currentVideoSize(const char *block, int *width, int *height) {
  int32_t index = 0;
  // Copied rather than read through a cast, as a char buffer promises no alignment for an int32_t.
  std::memcpy(&index, block + kVideoSizeIndexOffset, sizeof index);
  if (index < 0 || index >= kVideoSizeTexts) return false;
  // Index 3, for example, starts at byte 96. A text may fill its 32 bytes without a terminator, so
  // its length is bounded as well.
  const char *text = block + index * kVideoSizeTextBytes;
  ParseSizeText(QString::fromLatin1(text, int(strnlen(text, kVideoSizeTextBytes))), width, height);
  return true;
}

}  // namespace

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent) : CLoginDeviceMdl(parent, Services()) {}

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent, const Services &services)
    : CProcessBase(parent, false),
      m_dataManager(services.dataManager ? services.dataManager : CDataManager::instance()),
      m_sdkManager(services.sdkManager ? services.sdkManager : CSdkManager::GetInstance()),
      m_ddns(services.ddns ? services.ddns : CDdnsClient::GetInstance()),
      m_clock(services.clock ? services.clock : CClock::system()) {
  for (CNetSdkInterface *a = m_sdkManager->FirstNetSdk(); a; a = m_sdkManager->NextNetSdk()) {
    m_adapters.push_back(a);
    // Each link is allocated on its own, so its address holds while the vector grows; the adapters
    // keep that raw address as their user value. Links and adapters share their index, which
    // RegisterCallbacks relies on.
    m_adapterLinks.push_back(std::make_unique<AdapterLink>(AdapterLink{this, a->Fac()}));
  }
  RegisterCallbacks(true);
  StartWorkers();
}

// The order matters: without callbacks the adapters stop being given a link into this object, and
// without the retry worker no device can be logged in again behind LogoutAll.
CLoginDeviceMdl::~CLoginDeviceMdl() {
  RegisterCallbacks(false);
  StopWorkers();
  LogoutAll();
}

void CLoginDeviceMdl::RegisterCallbacks(bool on) {
  for (size_t i = 0; i < m_adapters.size(); ++i) {
    // Unregistering passes null for both the function and the link, and ConnectionStateCallback
    // ignores a null user value.
    void *link = on ? m_adapterLinks[i].get() : nullptr;
    m_adapters[i]->SetMessageCallback(
        MESSAGE_CALLBACK_CONNECTION,
        on ? reinterpret_cast<void *>(&ConnectionStateCallback) : nullptr, link);
    m_adapters[i]->SetMessageCallback(
        MESSAGE_CALLBACK_ALARM, on ? reinterpret_cast<void *>(&DeviceMessageCallback) : nullptr,
        link);
  }
}

void CLoginDeviceMdl::StartWorkers() {
  struct Worker {
    CMyThread **thread;
    CMyThread::ThreadBody body;
  } workers[] = {{&m_retryWorker, &RetryWorkerBody},
                 {&m_messageWorker, &MessageWorkerBody},
                 {&m_expiryWorker, &ExpiryWorkerBody}};
  for (Worker &w : workers) {
    *w.thread = new CMyThread;
    (*w.thread)->SetCallback(w.body, this);
    (*w.thread)->start(QThread::InheritPriority);
  }
}

void CLoginDeviceMdl::StopWorkers() {
  {
    // The flags are set under the lock that WorkerSleep holds while it tests them. Otherwise a
    // stop falling between its test and its wait would go unnoticed, and the worker would sleep
    // out its whole period.
    ZMutexLocker sleep(&m_sleepLock);
    m_retryStop.store(true);
    m_expiryStop.store(true);
    m_sleepWake.wakeAll();
  }
  {
    ZMutexLocker queue(&m_queueLock);
    m_messageStop.store(true);
    m_messageArrived.wakeAll();
  }
  // The retry worker looks at its flag between passes, so a login in progress is finished before
  // wait returns. Setting the pointer to null makes a second call harmless.
  for (CMyThread **t : {&m_retryWorker, &m_messageWorker, &m_expiryWorker}) {
    if (!*t) continue;
    (*t)->wait();
    delete *t;
    *t = nullptr;
  }
  // Cleared after the message worker has ended; reports still queued are dropped, not evaluated.
  ZMutexLocker queue(&m_queueLock);
  m_messageQueue.clear();
}

void CLoginDeviceMdl::WorkerSleep(const std::atomic<bool> &stop, int ms) {
  ZMutexLocker sleep(&m_sleepLock);
  // A stop set before the lock was taken has already sent its wake-up, so it has to be noticed
  // here.
  if (stop.load()) return;
  m_clock->waitFor(m_sleepWake, m_sleepLock, ms, [&stop] { return stop.load(); });
}

// Alarm holds are durations: on the monotonic clock, so that a time sync
// neither ends an alarm early nor holds it for hours.
int CLoginDeviceMdl::NowSeconds() const { return static_cast<int>(m_clock->steadySeconds()); }

CNetSdkInterface *CLoginDeviceMdl::AdapterOf(int fac) const { return m_sdkManager->GetNetSdk(fac); }

// ---- Bus handlers ----------------------------------------------------------

int CLoginDeviceMdl::OnRequest(ModuleMessage *message) {
  if (message->code == BUS_LOGIN_DEVICE) return HandelLoginDevice(message);
  return -1;
}

// The handlers' results are dropped: an unknown code or a failed logout also returns 0.
int CLoginDeviceMdl::OnNotice(ModuleMessage *message) {
  const int device = message->intAt(kDeviceIdOffset);
  switch (message->code) {
    case 203:
      AddRetry(device);
      break;
    case 204:
      RemoveRetry(device);
      break;
    case 205:
      RefreshDeviceState(device);
      break;
    case 206:
      LogoutDevice(device, message->intAt(kHandleOffset), message->intAt(kReasonOffset));
      break;
    default:
      break;
  }
  return 0;
}

ModuleMessage CLoginDeviceMdl::MakeNotice(int code, int device) {
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.code = code;
  notice.kind = MESSAGE_NOTICE;
  notice.source = MODULE_LOGIN;
  notice.destination = MODULE_UI;
  notice.setIntAt(kDeviceIdOffset, device);
  return notice;
}

// The handle is that of a lost login, or 0 after a login or a normal logout. The new state itself
// is not in the notice, so set it in the data manager before calling this.
void CLoginDeviceMdl::PostDeviceState(int device, int handle) {
  ModuleMessage notice = MakeNotice(UI_DEVICE_STATE, device);
  notice.setIntAt(kHandleOffset, handle);
  Send(&notice);
}

// ---- Login -----------------------------------------------------------------

int CLoginDeviceMdl::LoginDevice(int device, bool *infoChanged) {
  // Both callers hold the retry lock, so two logins do not overlap. The result steers them: the
  // retry worker drops an entry on -1 and keeps it on -2.
  DEVICE_INFO *record = m_dataManager->getDevice(device);
  if (!record) return -1;
  const int loginKind = ConnectModeToLoginKind(record->bIp);

  if (record->bIp == kConnectSerial) {
    unsigned char answer[CDdnsClient::kAnswerSize] = {};
    int error = 0;
    // One byte longer than the field, so the serial number ends with a zero even when it fills the
    // field.
    char serial[sizeof record->MAC + 1] = {};
    std::memcpy(serial, record->MAC, sizeof record->MAC);
    if (!m_ddns->QueryDevice(serial, answer, &error)) {
      ReleaseDevice(record);
      return -2;
    }
    // The answer goes into the record itself, because loginAddress and the adapter call below read
    // address and port from there.
    CopyTextField(record->Adress, sizeof record->Adress,
                  CDdnsClient::AnswerAddress(answer).toUtf8().constData());
    record->Port = CDdnsClient::AnswerPort(answer);
  }

  CNetSdkInterface *adapter = AdapterOf(record->DevFac);
  if (!adapter) {
    qCDebug(lcLogin) << "con't find the netmodule----" << record->DevFac;
    ReleaseDevice(record);
    return -1;
  }
  // A second login would overwrite the stored handle, and nothing could log the first one out any
  // more.
  if (m_dataManager->getLoginState(device) == kLoggedIn) {
    ReleaseDevice(record);
    return 1;
  }

  char address[kLoginAddressSize];
  if (!loginAddress(*record, address)) {
    qCWarning(lcLogin) << "device" << device << "address too long for a login";
    ReleaseDevice(record);
    return -2;
  }
  // Goes in with the record's figures and is read back after the call, so a preset count the
  // adapter leaves alone keeps its stored value. audioCount is not preset and would then read 0.
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  info.channelCount = record->TotalChannel;
  info.alarmInCount = record->AlarmChannel;
  info.alarmOutCount = record->AlarmOutChannel;
  info.ipChannelCount = record->DigitChannel;
  info.deviceKind = record->DevType;
  info.capabilityFlag = record->DevFlag;
  int32_t error = 0;
  const int32_t handle = adapter->LoginDevice(address, record->Port, record->UserName,
                                              record->PassWord, &info, &error, loginKind);
  if (handle == 0) {
    qCDebug(lcLogin) << "login of device" << device << "failed, error" << error;
    ReleaseDevice(record);
    return -2;
  }

  const int32_t channels = deviceCount(info.channelCount);
  const int32_t alarmInputs = deviceCount(info.alarmInCount);
  // Must be worked out before the record is overwritten. Limited counts are compared with limited
  // ones, so a device that reports -1 against a stored 0 counts as unchanged. Changes in the other
  // counts do not set it.
  const bool changed = channels != record->TotalChannel || alarmInputs != record->AlarmChannel;
  record->TotalChannel = channels;
  record->AlarmChannel = alarmInputs;
  record->AlarmOutChannel = deviceCount(info.alarmOutCount);
  record->AudioChannel = deviceCount(info.audioCount);
  record->DigitChannel = deviceCount(info.ipChannelCount);
  record->DevType = info.deviceKind;
  record->DevFlag = info.capabilityFlag;
  record->TalkChannel = info.deviceValue20;
  record->ExtraChannel = info.deviceValue36;
  record->DevLimit = info.deviceValue40;

  // The blocks read after login are optional: a failed read keeps the
  // previous block.
  QD_CHANNELNAME_CFG names;
  std::memset(&names, 0, sizeof names);
  if (adapter->GetDevConfig(handle, DEV_CONFIG_CHANNEL_NAMES, -1, 0, &names, kChannelNamesWaitMs, 0,
                            false))
    m_dataManager->setChannelNames(device, names);
  TALK_FORMAT_BLOCK talk;
  std::memset(&talk, 0, sizeof talk);
  if (adapter->GetDevConfig(handle, DEV_CONFIG_TALK_FORMAT, -1, 0, &talk, kConfigWaitMs, 0, false))
    m_dataManager->setDeviceChannelBlock(device, talk);
  char sizes[kVideoSizeBlockBytes] = {};
  if (adapter->GetDevConfig(handle, DEV_CONFIG_DEVICE_BLOCK, -1, 0, sizes, kConfigWaitMs, 0,
                            false)) {
    int width = record->VideoWidth, height = record->VideoHeight;
    // With an index such as 16 the record keeps its former size.
    if (currentVideoSize(sizes, &width, &height)) {
      record->VideoWidth = width;
      record->VideoHeight = height;
    }
  }

  // The handle is passed along because the record does not hold it yet.
  RecordReportedIdentity(device, *record, address, adapter, handle);
  // Handle before state, so that whoever sees kLoggedIn finds the handle in place.
  record->LoginHandle = handle;
  m_dataManager->setLoginState(device, kLoggedIn);
  PutAlarmState(device);
  ReleaseDevice(record);
  // Set to true but never reset, so the caller starts it at false; null is allowed.
  if (infoChanged && changed) *infoChanged = true;
  // This notice goes out ahead of UI_DEVICE_STATE, which the callers post after the return.
  if (changed) {
    ModuleMessage notice = MakeNotice(UI_DEVICE_INFO, device);
    Send(&notice);
  }
  return 0;
}

void CLoginDeviceMdl::RecordReportedIdentity(int device, const DEVICE_INFO &record,
                                             const char *address, CNetSdkInterface *adapter,
                                             int handle) {
  // Where the login reached the device, for the modes that name a host (a
  // domain name resolved, a serial number's look-up): a LAN search finds
  // it there.
  QString reachedAt;
  if (record.bIp == kConnectIp || record.bIp == kConnectDomain || record.bIp == kConnectSerial)
    reachedAt = QStringLiteral("%1:%2").arg(QString::fromUtf8(address)).arg(record.Port);
  // The serial number of a device managed by name or cloud id, the one
  // identity a LAN search shares with it.
  QString serial;
  if (record.bIp == kConnectDomain || record.bIp >= kConnectCloud1) {
    // Some 460 KB, too much to put on a thread's stack like the smaller blocks. The serial number
    // is the fifth text, at 4 * 64 = 256; a refused read leaves it empty.
    std::vector<char> texts(kSystemTextsBytes, 0);
    if (adapter->GetDevConfig(handle, kSystemTextsCode, -1, kSystemTextsBytes, texts.data(),
                              kConfigWaitMs, 0, false))
      serial = QString::fromUtf8(texts.data() + kSerialTextOffset,
                                 int(strnlen(texts.data() + kSerialTextOffset, kSystemTextBytes)))
                   .trimmed();
  }
  m_dataManager->setReportedIdentity(device, reachedAt, serial);
}

int CLoginDeviceMdl::HandelLoginDevice(ModuleMessage *request) {
  const int device = request->intAt(kDeviceIdOffset);
  qCDebug(lcLogin) << "CLoginDeviceMdl::HandelLoginDevice--" << device;
  int result = -1;
  {
    // Held until a failed entry is back in the list. Were it released during the login, AddRetry
    // would not see the device and would add a second entry.
    ZMutexLocker lock(&m_retryLock);
    RetryEntry entry;
    if (TakeRetryEntryLocked(device, &entry)) {
      bool changed = false;
      result = LoginDevice(device, &changed);
      if (result < 0) {
        // Any failure puts the entry back here, -1 included, unlike in the retry worker.
        AdvanceRetryEntry(entry);
        m_retryList.push_back(entry);
      }
    } else {
      // A device without an entry is not logged in by this request; it is answered from the
      // present state.
      result = m_dataManager->getLoginState(device) == kLoggedIn ? 1 : -1;
    }
  }
  // A failure returns its code without a reply or a state notice from here.
  if (result != 0 && result != 1) return result;
  ModuleMessage reply;
  MakeReply(request, &reply, result);
  Send(&reply);
  PostDeviceState(device, 0);
  return 0;
}

// The caller holds m_retryLock. *out is left as it was when the device has no entry.
bool CLoginDeviceMdl::TakeRetryEntryLocked(int device, RetryEntry *out) {
  for (auto it = m_retryList.begin(); it != m_retryList.end(); ++it) {
    if (it->device != device) continue;
    *out = *it;
    // Erasing invalidates the iterator, so the loop must not go on after it.
    m_retryList.erase(it);
    return true;
  }
  return false;
}

// A device already listed keeps its entry and the progress of its retries; the notice then changes
// nothing.
void CLoginDeviceMdl::AddRetry(int device) {
  ZMutexLocker lock(&m_retryLock);
  for (const RetryEntry &e : m_retryList)
    if (e.device == device) return;
  RetryEntry entry;
  entry.device = device;
  m_retryList.push_back(entry);
}

// Waits for a login in progress. If that login fails, its entry is back in the list by then and is
// removed here; if it succeeds, there is nothing left to remove.
void CLoginDeviceMdl::RemoveRetry(int device) {
  ZMutexLocker lock(&m_retryLock);
  RetryEntry entry;
  TakeRetryEntryLocked(device, &entry);
}

// Marks a device as lost when it still holds a handle and is not waiting for a retry. A listed
// device is left to the retry worker, and one with handle 0 has no login to lose.
void CLoginDeviceMdl::RefreshDeviceState(int device) {
  ZMutexLocker lock(&m_retryLock);
  for (const RetryEntry &e : m_retryList)
    if (e.device == device) return;
  DEVICE_INFO *record = m_dataManager->getDevice(device);
  if (!record) return;
  const int handle = record->LoginHandle;
  ReleaseDevice(record);
  if (handle == 0) return;
  m_dataManager->setLoginState(device, kLoginLost);
  PostDeviceState(device, handle);
}

std::vector<RetryEntry> CLoginDeviceMdl::RetryList() const {
  ZMutexLocker lock(&m_retryLock);
  return std::vector<RetryEntry>(m_retryList.begin(), m_retryList.end());
}

int CLoginDeviceMdl::RetryWorkerBody(void *self) {
  static_cast<CLoginDeviceMdl *>(self)->RetryWorker();
  return 0;
}

// Serves one entry a pass, from the front, and puts it at the back if it stays. With five entries,
// each comes up about every fifth pass, so a pass that finds an entry not yet due still advances
// it.
void CLoginDeviceMdl::RetryWorker() {
  while (!m_retryStop.load()) {
    {
      ZMutexLocker lock(&m_retryLock);
      if (!m_retryList.empty()) {
        RetryEntry entry = m_retryList.front();
        m_retryList.pop_front();
        if (!RetryEntryIsDue(entry)) {
          AdvanceRetryEntry(entry);
          m_retryList.push_back(entry);
        } else {
          bool changed = false;
          const int result = LoginDevice(entry.device, &changed);
          if (result == 0 || result == 1) {
            PostDeviceState(entry.device, 0);
          } else if (result != -1) {
            // Reached with -2 only. On -1 the device or its adapter is missing, and the entry is
            // dropped by not being put back.
            AdvanceRetryEntry(entry);
            m_retryList.push_back(entry);
          }
        }
      }
    }
    // Outside the block above, so the retry lock is free during the sleep and requests and notices
    // get their turn.
    WorkerSleep(m_retryStop, kRetryPeriodMs);
  }
}

// ---- Logout and lost logins --------------------------------------------------

int CLoginDeviceMdl::LogoutDevice(int device, int handle, int reason) {
  if (handle == 0) {
    DEVICE_INFO *record = m_dataManager->getDevice(device);
    if (!record) return -1;
    const int state = m_dataManager->getLoginState(device);
    CNetSdkInterface *adapter = AdapterOf(record->DevFac);
    // A device already logged out counts as success (0), a missing adapter as failure (-1). The
    // lost state 3 passes on to the logout.
    if (state == 0 || !adapter) {
      ReleaseDevice(record);
      return state == 0 ? 0 : -1;
    }
    adapter->Logout(record->LoginHandle);
    qCDebug(lcLogin,
            "-----------------------normal loginout device--------Logout device-----%d--%s",
            record->LoginHandle, record->Adress);
    // Cleared after the log line, which still prints the handle.
    record->LoginHandle = 0;
    m_dataManager->setLoginState(device, 0);
    ReleaseDevice(record);
    PostDeviceState(device, 0);
    ResetAlarmState(device);
    return 0;
  }
  if (reason == kReloginReason) {
    DEVICE_INFO *record = m_dataManager->getDevice(device);
    if (!record) return -1;
    const int state = m_dataManager->getLoginState(device);
    CNetSdkInterface *adapter = AdapterOf(record->DevFac);
    // A record whose handle is already 0 is turned away too, so a repeated notice neither logs out
    // twice nor adds another retry entry.
    if (state == 0 || !adapter || record->LoginHandle == 0) {
      ReleaseDevice(record);
      return state == 0 ? 0 : -1;
    }
    adapter->Logout(handle);
    record->LoginHandle = 0;
    ReleaseDevice(record);
    // The lost state lets LoginDevice proceed, as it turns back only at kLoggedIn. No state notice
    // is posted here; one follows when the retry succeeds.
    m_dataManager->setLoginState(device, kLoginLost);
    // Fresh, not zeroed: a zeroed record reads as an open still unanswered,
    // and the channels could then never be opened again.
    m_dataManager->setDeviceChannelStates(device, FreshChannelStateValues());
    {
      ZMutexLocker lock(&m_retryLock);
      RetryEntry entry;
      entry.device = device;
      m_retryList.push_back(entry);
    }
    ResetAlarmState(device);
    return 0;
  }
  // The device is being deleted: its record may be gone, the reason names
  // the adapter that holds the handle.
  CNetSdkInterface *adapter = AdapterOf(reason);
  // The test for kReloginReason comes first, so 15 cannot serve as a manufacturer code here. This
  // branch touches no record and posts no state.
  if (!adapter) return -1;
  adapter->Logout(handle);
  qCDebug(lcLogin, "-----------------------delete device--------Logout device-----%d", handle);
  RemoveAlarmState(device);
  return 0;
}

// Runs on the adapter's thread and leaves the retry lock alone: taking it could hold that thread
// up for a whole login.
void CLoginDeviceMdl::OnDisconnect(int handle, int fac) {
  if (handle == 0) return;
  if (DEVICE_INFO *record = m_dataManager->getDeviceByLoginHandle(handle, fac)) {
    const int device = record->ID;
    qCDebug(lcLogin, "-----------------------------The device is disconnected-----%d--%s", handle,
            record->Adress);
    ReleaseDevice(record);
    // LoginHandle stays in the record, since the re-login branch of LogoutDevice refuses a record
    // with handle 0.
    m_dataManager->setLoginState(device, kLoginLost);
    PostDeviceState(device, handle);
    return;
  }
  // Losing the second handle only clears it; the login state stays and no notice is sent.
  if (DEVICE_INFO *record = m_dataManager->getDeviceBySecondHandle(handle, fac)) {
    record->SecondHandle = 0;
    ReleaseDevice(record);
  }
}

void CLoginDeviceMdl::ConnectionStateCallback(int32_t login, int32_t, int32_t, void *user) {
  if (!user) return;
  const AdapterLink *link = static_cast<const AdapterLink *>(user);
  link->module->OnDisconnect(login, link->fac);
}

// Posts no notices. Handles of 0 are skipped, so running it again logs nothing out twice; a record
// without an adapter keeps its handles and state.
void CLoginDeviceMdl::LogoutAll() {
  for (DEVICE_INFO *record = m_dataManager->firstDevice(); record;
       record = m_dataManager->nextDevice()) {
    CNetSdkInterface *adapter = AdapterOf(record->DevFac);
    if (adapter && record->LoginHandle != 0) adapter->Logout(record->LoginHandle);
    if (adapter && record->SecondHandle != 0) adapter->Logout(record->SecondHandle);
    // No record keeps a handle that is no longer valid.
    if (adapter) {
      record->LoginHandle = 0;
      record->SecondHandle = 0;
      m_dataManager->setLoginState(record->ID, 0);
    }
    ReleaseDevice(record);
  }
}
