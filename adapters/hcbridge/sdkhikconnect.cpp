// The Hcbridge adapter object: initialisation, logins, device messages,
// live video, talk, key frames and the device clock.
#include "sdkhikconnect.h"

#include <algorithm>
#include <cstring>

#include "fixedtext.h"
#include "hcbridgelog.h"
#include "vendortime.h"
#include "zsync.h"

namespace hcbridge {

namespace {
// Built by the first Instance() and taken down by Destroy(), both under g_adapterMutex.
SDKHIKConnect *g_adapter = nullptr;
QMutex g_adapterMutex;
// Stored by StartRealPlay when the SDK refuses the stream; an unknown login or an exhausted handle
// pool leaves the caller's error value untouched.
constexpr int32_t kLiveFailed = -10009;
// Events of the connection-state callback for a lost session and for a live
// stream gone silent (the same numbers in every adapter).
constexpr int32_t kSessionLostEvent = 1;
constexpr int32_t kStreamStalledEvent = 2;
// Bounds what a live stream keeps before its start has entered it.
constexpr size_t kMaxEarlyBytes = 8 * 1024 * 1024;
// Only channels 0 to 63 are entered in a login's liveHandles, the table OnStreamStalled searches.
constexpr int kLiveSlots = 64;
}  // namespace

SDKHIKConnect *SDKHIKConnect::Instance() {
  QMutexLocker lock(&g_adapterMutex);
  // The lock spans both test and creation, so two first callers cannot build two adapters.
  if (!g_adapter) g_adapter = new SDKHIKConnect();
  return g_adapter;
}

void SDKHIKConnect::Destroy() {
  qCDebug(lcHcbridge, "SDKHIKConnect::UnInitNetSDK()");
  NET_DVR_Cleanup();
  qCDebug(lcHcbridge, "SDKHIKConnect::UnInitNetSDK()--end");
  QMutexLocker lock(&g_adapterMutex);
  // The destructor waits for both workers while g_adapterMutex is held, so a worker body that
  // called Instance() at this point would block for good.
  delete g_adapter;
  g_adapter = nullptr;
}

SDKHIKConnect::SDKHIKConnect() {
  std::memset(&m_query, 0, sizeof m_query);
  std::memset(m_found, 0, sizeof m_found);
  m_queryWorker.SetCallback(&SDKHIKConnect::QueryBody, this);
  m_pollWorker.SetCallback(&SDKHIKConnect::PollBody, this);
}

SDKHIKConnect::~SDKHIKConnect() {
  {
    ZMutexLocker lock(&m_streamMutex);
    m_polled.clear();
  }
  // Both workers were given this object as their user pointer, so they must be finished before its
  // members go away.
  m_queryWorker.wait();
  m_pollWorker.wait();
  NET_DVR_Cleanup();
}

bool SDKHIKConnect::InitSDK(int32_t sdkId) {
  const bool ok = NET_DVR_Init() != 0;
  // Both times are in milliseconds: 2 s for a connection attempt and 30 s between reconnects.
  // These settings are made whatever NET_DVR_Init answered; only the return value tells of its
  // failure.
  NET_DVR_SetConnectTime(2000, 1);
  NET_DVR_SetReconnect(30000, 1);
  NET_DVR_SetExceptionCallBack(&SDKHIKConnect::ExceptionTrampoline, this);
  m_sdkId = sdkId;
  return ok;
}

void SDKHIKConnect::SetMessageCallback(int32_t kind, void *callback, void *user) {
  if (kind == MESSAGE_CALLBACK_ALARM) {
    {
      // Function and user pointer change together under the lock, so a trampoline never pairs the
      // new one with the old other.
      QMutexLocker lock(&m_callbackMutex);
      m_messageCallback = reinterpret_cast<MessageCallback>(callback);
      m_messageUser = user;
    }
    // Only the unhooking happens here: LoginDevice hooks the trampoline after each successful SDK
    // login.
    if (!callback) NET_DVR_SetDVRMessageCallBack(nullptr, nullptr);
  } else if (kind == MESSAGE_CALLBACK_CONNECTION) {
    QMutexLocker lock(&m_callbackMutex);
    m_stateCallback = reinterpret_cast<ConnectionStateCallback>(callback);
    m_stateUser = user;
  }
}

bool SDKHIKConnect::VendorChannelOf(int32_t vendorLogin, int32_t channel, int32_t *vendor,
                                    bool *known) {
  QMutexLocker lock(&m_loginMutex);
  auto it = m_logins.find(vendorLogin);
  *known = it != m_logins.end();
  // A false answer has two meanings, and known separates them: no record of the login, or a login
  // whose device lacks the channel.
  return *known && VendorChannel(it->second->facts, channel, vendor);
}

int32_t SDKHIKConnect::LoginDevice(const char *address, int32_t port, const char *user,
                                   const char *password, LoginDeviceInfo *info) {
  HcLoginReply reply;
  std::memset(&reply, 0, sizeof reply);
  // Opened before the SDK login and held until this method returns, so a loss reported in between
  // is still there for the WasLost check.
  const adaptercommon::LoginLossWatch::Scope inFlight(&m_loginLoss);
  const int32_t vendor =
      NET_DVR_Login_V30(address, static_cast<uint16_t>(port), user, password, &reply);
  // Vendor login 0 is valid and only negative values are failures, whereas the engine reads 0 as
  // failure. The pool's handles from 1000 up keep the two apart.
  if (vendor < 0) {
    qCDebug(lcHcbridge, "NET_DVR_Login_V30 error %u", NET_DVR_GetLastError());
    return 0;
  }
  auto record = std::make_unique<LoginRecord>();
  adaptercommon::CopyText(record->address, address);
  record->facts.analogCount = reply.analogCount;
  record->facts.ipCount = reply.ipCount;
  record->facts.firstAnalog = reply.firstAnalog;
  record->facts.firstIp = reply.firstIp;
  if (info) {
    info->deviceKind = LoginDeviceKind(reply.deviceType);
    // A count of 255 is not passed on; the caller's field then keeps its earlier value.
    if (reply.analogCount != 255) info->channelCount = reply.analogCount + reply.ipCount;
    if (reply.alarmInputs != 255) info->alarmInCount = reply.alarmInputs;
    if (reply.alarmOutputs != 255) info->alarmOutCount = reply.alarmOutputs;
    info->audioCount = reply.audioChannels;
  }
  record->alarmHandle = NET_DVR_SetupAlarmChan(vendor);
  // Copied out because the record is moved into the table below, while the path without a free
  // handle still has to close the alarm channel.
  const int32_t alarmHandle = record->alarmHandle;
  {
    QMutexLocker lock(&m_loginMutex);
    m_logins[vendor] = std::move(record);
  }
  NET_DVR_SetDVRMessageCallBack(&SDKHIKConnect::MessageTrampoline, this);
  const int32_t handle = m_pool.Allocate(vendor);
  if (handle == 0) {
    // No handle to give the engine: nobody could ever log this login out.
    {
      QMutexLocker lock(&m_loginMutex);
      m_logins.erase(vendor);
    }
    NET_DVR_CloseAlarmChan(alarmHandle);
    NET_DVR_Logout(vendor);
    return 0;
  }
  // Asked only after Allocate has linked the handle. OnSessionLost notes a loss before it looks
  // for the handle, so a loss either is seen here or finds a handle to report.
  if (m_loginLoss.WasLost(vendor)) {
    // Lost before the engine knew the handle: nobody would hear of it.
    Logout(handle);
    return 0;
  }
  return handle;
}

int32_t SDKHIKConnect::Logout(int32_t login) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(login, &vendor)) return 0;
  std::unique_ptr<LoginRecord> record;
  {
    QMutexLocker lock(&m_loginMutex);
    auto it = m_logins.find(vendor);
    if (it != m_logins.end()) {
      // The record is taken out under the lock, but the SDK is called without it, since the SDK's
      // callbacks take m_loginMutex too.
      record = std::move(it->second);
      m_logins.erase(it);
    }
  }
  if (record) NET_DVR_CloseAlarmChan(record->alarmHandle);
  const int32_t result = NET_DVR_Logout(vendor);
  // The handle is given back whatever the SDK answered, so a failed logout cannot be repeated with
  // it.
  m_pool.Release(login);
  return result;
}

int32_t SDKHIKConnect::MessageTrampoline(int32_t command, const char *address, const char *buffer,
                                         uint32_t length, void *user) {
  auto *self = static_cast<SDKHIKConnect *>(user);
  if (!self) return 1;
  int32_t kind = 0;
  uint8_t channels[kAlarmStateChannels];
  DecodeAlarm(command, buffer, length, &kind, channels);
  const std::string from = address ? adaptercommon::FieldText(address, 32) : std::string();
  // The alarm is tied to a login by address text alone: it reaches the engine only when the SDK
  // reports the same text that was stored at login.
  int32_t vendor = -1;
  {
    QMutexLocker lock(&self->m_loginMutex);
    // The first login (lowest vendor id) of that address.
    for (const auto &l : self->m_logins) {
      if (adaptercommon::FieldText(l.second->address, sizeof l.second->address) == from) {
        vendor = l.first;
        break;
      }
    }
  }
  int32_t handle = 0;
  if (vendor < 0 || !self->m_pool.ToAdapter(vendor, &handle)) return 1;
  MessageCallback cb;
  void *cbUser;
  {
    // Copied under the lock and called after it is released, so the callback may itself call
    // SetMessageCallback without blocking on this mutex.
    QMutexLocker lock(&self->m_callbackMutex);
    cb = self->m_messageCallback;
    cbUser = self->m_messageUser;
  }
  if (cb) cb(handle, kind, reinterpret_cast<const char *>(channels), kAlarmStateChannels, cbUser);
  return 1;
}

void SDKHIKConnect::ExceptionTrampoline(uint32_t type, int32_t login, int32_t handle, void *user) {
  auto *self = static_cast<SDKHIKConnect *>(user);
  if (!self) return;
  // A stall is identified by its live handle, a lost session by its login.
  if (type == HCNET_EXCEPTION_STREAM_STALLED) self->OnStreamStalled(handle);
  if (type == HCNET_EXCEPTION_SESSION_LOST) self->OnSessionLost(login);
}

void SDKHIKConnect::OnStreamStalled(int32_t vendorLive) {
  int32_t live = 0, login = 0, vendorLogin = -1;
  if (!m_pool.ToAdapter(vendorLive, &live)) return;
  {
    // The login whose channel runs that stream.
    QMutexLocker lock(&m_loginMutex);
    // The stall names no login. StartRealPlay left the vendor's live handle with the login that
    // opened it, and this search leads back from there.
    for (const auto &l : m_logins)
      if (std::find(std::begin(l.second->liveHandles), std::end(l.second->liveHandles),
                    vendorLive) != std::end(l.second->liveHandles))
        vendorLogin = l.first;
  }
  if (vendorLogin < 0 || !m_pool.ToAdapter(vendorLogin, &login)) return;
  // The engine takes the device as lost and opens its streams again.
  ReportState(login, kStreamStalledEvent, live);
}

void SDKHIKConnect::OnSessionLost(int32_t vendorLogin) {
  // Must come before the handle lookup; the check at the end of LoginDevice relies on this order.
  m_loginLoss.NoteLoss(vendorLogin);
  int32_t login = 0;
  // A login already logged out has nobody to tell.
  if (!m_pool.ToAdapter(vendorLogin, &login)) return;
  ReportState(login, kSessionLostEvent, 0);
}

void SDKHIKConnect::ReportState(int32_t login, int32_t event, int32_t value) {
  ConnectionStateCallback cb;
  void *cbUser;
  {
    QMutexLocker lock(&m_callbackMutex);
    cb = m_stateCallback;
    cbUser = m_stateUser;
  }
  if (cb) cb(login, event, value, cbUser);
}

int32_t SDKHIKConnect::StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                                     StreamDataCallback callback, void *user, int32_t *error) {
  int32_t vendorLogin = 0;
  if (!m_pool.ToVendor(login, &vendorLogin)) return 0;
  HcClientInfo client;
  std::memset(&client, 0, sizeof client);
  bool known = false;
  int32_t vendorChannel = 0;
  // A login without a record falls back to counting from 1 (channel 0 becomes 1), while a known
  // device without such a channel is asked for vendor channel 0.
  if (!VendorChannelOf(vendorLogin, channel, &vendorChannel, &known))
    vendorChannel = known ? 0 : channel + 1;
  client.channel = vendorChannel;
  if (streamType >= STREAM_TYPE_SUB && streamType <= STREAM_TYPE_SUB_3)
    client.linkMode = HCNET_LINK_SUB_STREAM;
  // Data can arrive on an SDK thread before this call returns. LiveDataTrampoline keeps it in
  // m_early until the stream is entered in m_lives below.
  const int32_t vendor =
      NET_DVR_RealPlay_V30(vendorLogin, &client, &SDKHIKConnect::LiveDataTrampoline, this, 1);
  if (vendor < 0) {
    if (error) *error = kLiveFailed;
    return 0;
  }
  const int32_t handle = m_pool.Allocate(vendor);
  if (handle == 0) {
    // The stream is stopped before its early data is erased; while it ran, the trampoline could
    // fill the entry again.
    NET_DVR_StopRealPlay(vendor);
    ZMutexLocker lock(&m_streamMutex);
    m_early.erase(vendor);
    return 0;
  }
  {
    QMutexLocker lock(&m_loginMutex);
    auto it = m_logins.find(vendorLogin);
    if (it != m_logins.end() && channel >= 0 && channel < kLiveSlots)
      it->second->liveHandles[channel] = vendor;
  }
  ZMutexLocker lock(&m_streamMutex);
  // From here on the next packet finds the record, and that packet also brings out the early
  // units; until it comes they stay where they are.
  m_lives[vendor] = LiveRecord{callback, user, handle};
  return handle;
}

void SDKHIKConnect::LiveDataTrampoline(int32_t handle, uint32_t dataType, const uint8_t *buffer,
                                       uint32_t size, void *user) {
  auto *self = static_cast<SDKHIKConnect *>(user);
  LiveRecord record;
  EarlyUnits early;
  {
    ZMutexLocker lock(&self->m_streamMutex);
    auto it = self->m_lives.find(handle);
    if (it == self->m_lives.end()) {
      // Its start has not entered it yet; dropping would lose the stream's
      // first key frame.
      EarlyUnits &e = self->m_early[handle];
      // A unit that would take the total above 8 MiB is dropped, which bounds the memory of a
      // stream that never gets entered.
      if (buffer && e.bytes + size <= kMaxEarlyBytes) {
        e.units.emplace_back(dataType, std::vector<char>(buffer, buffer + size));
        e.bytes += size;
      }
      return;
    }
    record = it->second;
    auto e = self->m_early.find(handle);
    if (e != self->m_early.end()) {
      // Moved out under the lock, so the early units are handed over once. They go to the callback
      // ahead of the current packet, which keeps the stream in order.
      early = std::move(e->second);
      self->m_early.erase(e);
    }
  }
  if (!record.callback) return;
  for (const auto &u : early.units)
    record.callback(record.handle, static_cast<int32_t>(u.first), u.second.data(),
                    static_cast<int32_t>(u.second.size()), record.user);
  record.callback(record.handle, static_cast<int32_t>(dataType),
                  reinterpret_cast<const char *>(buffer), static_cast<int32_t>(size), record.user);
}

bool SDKHIKConnect::StopRealPlay(int32_t handle) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(handle, &vendor)) return false;
  // When the SDK refuses to stop, nothing has been changed yet and the handle can be used for
  // another try.
  if (!NET_DVR_StopRealPlay(vendor)) return false;
  {
    ZMutexLocker lock(&m_streamMutex);
    m_lives.erase(vendor);
    m_early.erase(vendor);
  }
  // Released after the SDK has stopped and the records are gone, so a new stream cannot receive
  // this handle while the old one still delivers under it.
  m_pool.Release(handle);
  return true;
}

int32_t SDKHIKConnect::StartTalk(int32_t login, TalkDataCallback callback, void *user) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(login, &vendor)) return 0;
  const int32_t talk =
      NET_DVR_StartVoiceCom(vendor, reinterpret_cast<HcVoiceCallback>(callback), user);
  // Talk handles bypass the pool. Vendor handle 0 is valid but would read as failure, so each is
  // shifted by one: 0 becomes 1, and StopTalk and SendTalkData subtract it again.
  return talk < 0 ? 0 : talk + 1;
}

bool SDKHIKConnect::StopTalk(int32_t talkHandle) {
  return NET_DVR_StopVoiceCom(talkHandle - 1) != 0;
}

int32_t SDKHIKConnect::SendTalkData(int32_t talkHandle, const char *buffer, int32_t size) {
  // The size is cast to unsigned below, where -1 would turn into 4294967295 bytes.
  if (size < 0) return 0;
  return NET_DVR_VoiceComSendData(talkHandle - 1, buffer, static_cast<uint32_t>(size));
}

bool SDKHIKConnect::MakeKeyFrame(int32_t login, int32_t channel, int32_t streamFlag) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(login, &vendor)) return false;
  // Flags 0 and 1 both mean the main stream; any other value asks the sub stream for its key
  // frame.
  if (streamFlag == 0 || streamFlag == 1) return NET_DVR_MakeKeyFrame(vendor, channel) != 0;
  return NET_DVR_MakeKeyFrameSub(vendor, channel) != 0;
}

int32_t SDKHIKConnect::SynDeviceTime(int32_t login) {
  int32_t vendor = 0;
  if (!m_pool.ToVendor(login, &vendor)) return 0;
  const adaptercommon::VendorShortDateTime now =
      adaptercommon::TimeToShortDateTime(adaptercommon::CurrentTime(nullptr));
  HcTime t{now.year, now.month, now.day, now.hour, now.minute, now.second};
  // Answers 1 once the SDK has accepted the time, and 0 when it refuses or the login is unknown.
  return NET_DVR_SetDVRConfig(vendor, HCNET_SET_TIME, 0, &t, sizeof t) ? 1 : 0;
}

}  // namespace hcbridge
