// The Modelbridge adapter object: initialisation, callbacks, logins, live
// video, talk, PTZ, the device clock and the LAN search.
#include "sdklibquarnconnect.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "fixedtext.h"
#include "modelbridgelog.h"
#include "modelbridgemaps.h"
#include "quarn.h"
#include "quarnconfigcodes.h"
#include "vendortime.h"

namespace modelbridge {

// SendPtzCtrl reads reserved21[0] as byte 21 of the engine's record, so a layout change in
// PtzParam has to stop the build.
static_assert(offsetof(PtzParam, reserved21) == 21, "the read flag of preset management");

namespace {

// Read and changed only under g_instanceMutex; Instance() fills it and Destroy() empties it.
SDKLibquarnConnect *g_instance = nullptr;
QMutex g_instanceMutex;

constexpr int32_t kIpChannelCommand = 41;
constexpr int32_t kCapabilityCommand = 130;
constexpr int32_t kTimeCommand = 8;
constexpr int32_t kSearchEntries = 100;
constexpr int32_t kSearchWaitMs = 3000;
constexpr int32_t kLoginReadWaitMs = 1000;
// The longest record of the library's preset writes (the clear's).
constexpr size_t kPresetRecordBytes = 40;
static_assert(sizeof(PTZ_POINT) <= kPresetRecordBytes, "a preset fits the clear's record");

// A preset record as the engine's set sends it: channel and preset number.
void PresetRecordOf(int32_t channel, int32_t preset, uint8_t *record) {
  // Fills only the first sizeof(PTZ_POINT) bytes of record; the caller zeroes the rest. Channel
  // and preset are cut to one byte each.
  PTZ_POINT point;
  std::memset(&point, 0, sizeof point);
  point.byChannel = static_cast<uint8_t>(channel);
  point.byPresetNo = static_cast<uint8_t>(preset);
  std::memcpy(record, &point, sizeof point);
}

}  // namespace

SDKLibquarnConnect *SDKLibquarnConnect::Instance() {
  QMutexLocker lock(&g_instanceMutex);
  if (!g_instance) g_instance = new SDKLibquarnConnect;
  return g_instance;
}

// The pointer is taken out under the lock, but the shutdown runs outside it, so its waits do not
// block Instance(). Pointers obtained earlier are invalid afterwards.
void SDKLibquarnConnect::Destroy() {
  SDKLibquarnConnect *old;
  {
    QMutexLocker lock(&g_instanceMutex);
    old = g_instance;
    g_instance = nullptr;
  }
  if (old) old->UnInitSDK();
  delete old;
}

// The library keeps this as the user pointer of both callbacks, so the object must outlive their
// use; Destroy() therefore runs UnInitSDK() before the delete. The answer reflects only the
// registration of the state callback.
bool SDKLibquarnConnect::InitSDK(int32_t sdkId) {
  const bool ok = Quarn_SetStateCallback(&SDKLibquarnConnect::StateTrampoline, this) != 0;
  Quarn_SetMessageCallback(&SDKLibquarnConnect::MessageTrampoline, this);
  QuarnSettings settings{{5000, 1000, 1, 0, 3000, 0, 0, 0, 0, 0, 0, 0, 0}};
  Quarn_SetSettings(&settings);
  m_sdkId = sdkId;
  return ok;
}

// Shuts the library down first, then waits for a running query, and last ends what the streams
// still own.
void SDKLibquarnConnect::UnInitSDK() {
  Quarn_Cleanup();
  {
    QMutexLocker lock(&m_queryMutex);
    if (m_queryWorker) m_queryWorker->wait();
  }
  // The streams are moved out so that the waits below run without m_streamMutex: a watchdog thread
  // that needs the mutex could otherwise never finish.
  std::map<int32_t, std::unique_ptr<StreamRecord>> streams;
  {
    QMutexLocker lock(&m_streamMutex);
    streams.swap(m_streams);
  }
  for (auto &s : streams) {
    // The watchdog is stopped before the recorder is closed, so it no longer runs when the file
    // goes. A failed close is only logged, as the shutdown has no answer to give.
    if (s.second->watchdog) s.second->watchdog->stopAndWait();
    if (s.second->recorder && s.second->recorder->Close() != 0)
      qCInfo(lcModelbridge, "a download's file failed at its close on shutdown");
  }
}

// Function and user pointer change together under the lock, so a trampoline never pairs a new
// function with an old user. A null callback ends the delivery; other kinds are ignored.
void SDKLibquarnConnect::SetMessageCallback(int32_t kind, void *callback, void *user) {
  QMutexLocker lock(&m_callbackMutex);
  if (kind == MESSAGE_CALLBACK_ALARM) {
    m_messageCallback = reinterpret_cast<MessageCallback>(callback);
    m_messageUser = user;
  } else if (kind == MESSAGE_CALLBACK_CONNECTION) {
    m_stateCallback = reinterpret_cast<ConnectionStateCallback>(callback);
    m_stateUser = user;
  }
}

void SDKLibquarnConnect::StateTrampoline(int32_t login, int32_t event, int32_t parameter,
                                         void *user) {
  auto *self = static_cast<SDKLibquarnConnect *>(user);
  if (!self) return;
  // Noted before the callback and even when none is set, because LoginDevice asks for it at its
  // end.
  if (event == QUARN_STATE_DISCONNECTED) self->m_loginLoss.NoteLoss(login);
  ConnectionStateCallback cb;
  void *cbUser;
  {
    // Only the copy is made under the lock. The callback runs without it, so it may call
    // SetMessageCallback itself without locking up on the non-recursive mutex.
    QMutexLocker lock(&self->m_callbackMutex);
    cb = self->m_stateCallback;
    cbUser = self->m_stateUser;
  }
  if (cb) cb(login, event, parameter, cbUser);
}

// Answers 1 when a callback took the message and 0 when none is set.
int32_t SDKLibquarnConnect::MessageTrampoline(int32_t type, int32_t login, const char *buffer,
                                              int32_t length, int32_t, int32_t, void *user) {
  auto *self = static_cast<SDKLibquarnConnect *>(user);
  if (!self) return 0;
  MessageCallback cb;
  void *cbUser;
  {
    QMutexLocker lock(&self->m_callbackMutex);
    cb = self->m_messageCallback;
    cbUser = self->m_messageUser;
  }
  if (!cb) return 0;
  cb(login, AlarmKindFromMessage(type), buffer, length, cbUser);
  return 1;
}

// Logs in, fills info from the login reply and two further reads, then checks whether the
// connection was lost in the meantime. A failed extra read does not fail the login; info just
// keeps what it had. info may be null, which skips those reads.
int32_t SDKLibquarnConnect::LoginDevice(const char *address, int32_t port, const char *user,
                                        const char *password, LoginDeviceInfo *info,
                                        int32_t *error) {
  QuarnDeviceInfo reply;
  std::memset(&reply, 0, sizeof reply);
  int32_t libraryError = 0;
  // Opened before the login call, so that a loss reported by StateTrampoline while the login is
  // still under way is seen by the WasLost check at the end.
  const adaptercommon::LoginLossWatch::Scope inFlight(&m_loginLoss);
  const int32_t login = Quarn_Login(address, static_cast<uint16_t>(port), user, password, &reply,
                                    &libraryError, 0, 0);
  if (login == 0) {
    Quarn_GetLastError();
    return 0;
  }
  (void)error;
  if (info) {
    info->deviceKind = DeviceKindFromType(reply.deviceType);
    // 255 is not taken as a count: the field then keeps the value the caller put there.
    if (reply.channels != 255) info->channelCount = reply.channels;
    if (reply.alarmInputs != 255) info->alarmInCount = reply.alarmInputs;
    if (reply.alarmOutputs != 255) info->alarmOutCount = reply.alarmOutputs;
    uint8_t ipRecord[24] = {};
    int32_t returned = 0;
    const int32_t r = Quarn_GetConfigNoChannel(login, kIpChannelCommand, ipRecord, sizeof ipRecord,
                                               &returned, kLoginReadWaitMs);
    if (WholeBlock(r, returned, sizeof ipRecord)) {
      // Byte 8 decides the kind, 1 for ZUD and 0 for HVR; any other value leaves kind and count as
      // the login reply gave them. A device with 16 channels and 8 more in this record ends up
      // with 24.
      if (ipRecord[8] == 1 || ipRecord[8] == 0) {
        uint16_t ipChannels;
        std::memcpy(&ipChannels, ipRecord, sizeof ipChannels);
        info->deviceKind = ipRecord[8] == 1 ? DEVICE_KIND_ZUD : DEVICE_KIND_HVR;
        info->channelCount += ipChannels;
      }
    }
    // Set after the IP channels are added, so that the audio count includes them.
    info->audioCount = info->channelCount;
  }
  // Undone by Quarn_TeardownLogin in Logout, which runs before the library's own logout.
  Quarn_SetupLogin(login);
  if (info) {
    int32_t capability[4] = {};
    int32_t returned = 0;
    const int32_t r = Quarn_GetConfigNoChannel(login, kCapabilityCommand, capability,
                                               sizeof capability, &returned, kLoginReadWaitMs);
    if (WholeBlock(r, returned, sizeof capability))
      info->capabilityFlag = static_cast<uint8_t>(capability[0] & 1);
  }
  if (m_loginLoss.WasLost(login)) {
    // Lost before the engine knew the handle: nobody would hear of it.
    Logout(login);
    return 0;
  }
  return login;
}

// Undoes the steps of LoginDevice in reverse order. LoginDevice also calls it for a login lost on
// the way.
int32_t SDKLibquarnConnect::Logout(int32_t login) {
  Quarn_TeardownLogin(login);
  m_startLocks.Forget(login);
  return Quarn_Logout(login) ? 1 : 0;
}

// The caller must hold m_streamMutex; it is not taken here, as StartRealPlay already has it. A
// handle entered a second time replaces, and thereby destroys, its earlier record.
int32_t SDKLibquarnConnect::EnterStream(int32_t handle, StreamDataCallback dataCallback,
                                        DownloadPosCallback posCallback, void *user,
                                        adaptercommon::PlaybackKind kind) {
  if (handle == 0) return 0;
  auto record = std::make_unique<StreamRecord>();
  record->dataCallback = dataCallback;
  record->posCallback = posCallback;
  record->user = user;
  record->kind = kind;
  m_streams[handle] = std::move(record);
  return handle;
}

int32_t SDKLibquarnConnect::StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                                          StreamDataCallback callback, void *user, int32_t *error) {
  // Declared before the locker so that it is destroyed after it: the mutex is still alive at its
  // unlock even if Forget() has dropped the map's reference.
  const std::shared_ptr<QMutex> startLock = m_startLocks.Of(login);
  QMutexLocker start(startLock.get());
  // Runs under the login's start lock but without m_streamMutex, so a slow device does not hold up
  // the streams of others.
  const int32_t handle = Quarn_StartLive(login, channel, 0, StreamCodeFromType(streamType), 0);
  if (handle == 0) return 0;
  {
    // The record is in place before data can flow.
    QMutexLocker lock(&m_streamMutex);
    EnterStream(handle, callback, nullptr, user);
  }
  if (!Quarn_SetDataCallback(handle, &SDKLibquarnConnect::DataTrampoline, this)) {
    if (error) *error = kErrorDataFunction;
    // The stream would run on with nobody to take its data.
    Quarn_StopLive(handle);
    QMutexLocker lock(&m_streamMutex);
    m_streams.erase(handle);
    return 0;
  }
  return handle;
}

// The library stops the stream before its record goes, and m_streamMutex is not held during that
// call. The record is dropped even when the stop fails.
bool SDKLibquarnConnect::StopRealPlay(int32_t handle) {
  const bool ok = Quarn_StopLive(handle) != 0;
  QMutexLocker lock(&m_streamMutex);
  m_streams.erase(handle);
  return ok;
}

// The talk parameters are set before the start, and their result is not checked: the answer is the
// start's handle alone.
int32_t SDKLibquarnConnect::StartTalk(int32_t login, TalkAudioFormat *format,
                                      TalkDataCallback callback, void *user) {
  if (!format) return 0;
  QuarnTalkParam param;
  std::memset(&param, 0, sizeof param);
  param.format = format->format;
  param.sampleRate = format->sampleRate;
  param.bits = format->captureArg3;
  Quarn_SetTalkParam(login, 1, &param);
  // The cast hides any mismatch from the compiler, so TalkDataCallback and QuarnTalkCallback must
  // keep the same signature.
  return Quarn_StartTalk(login, reinterpret_cast<QuarnTalkCallback>(callback), user);
}

bool SDKLibquarnConnect::StopTalk(int32_t handle) { return Quarn_StopTalk(handle) != 0; }

int32_t SDKLibquarnConnect::SendTalkData(int32_t handle, const char *buffer, int32_t size) {
  return Quarn_SendTalk(handle, buffer, size);
}

bool SDKLibquarnConnect::MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType) {
  return Quarn_MakeKeyFrame(login, channel, streamType) != 0;
}

// With flag 1, presets and similar records are read and written as configuration, and cruise
// points go on to the library's PTZ call. With any other flag everything is a PTZ call. A null
// param is refused.
bool SDKLibquarnConnect::SendPtzCtrl(int32_t login, int32_t channel, int32_t command,
                                     PtzParam *param, void *result, int32_t flag) {
  if (!param) return false;
  if (flag == 1) {
    // Byte 21 of the engine's record tells a read (set) from a write.
    const uint8_t readFlag = param->reserved21[0];
    // Commands 3 and 4 count as reads only when the read flag is set; result then receives the
    // record.
    if ((command == 3 || command == 4) && readFlag != 0)
      return ReadConfig(login, command, channel, result, 0);
    if (command >= 11 && command <= 15 && readFlag == 0) {
      if (result) return WriteConfig(login, command, channel, result);
      // The engine clears a preset with no record, its number in the speed
      // field; the library's preset writes take the number from a record.
      if (command < PTZ_GOTO_PRESET || command > PTZ_CLEAR_PRESET) return false;
      // Zeroed to the longest length a preset write sends, because PresetRecordOf fills only the
      // front part.
      uint8_t record[kPresetRecordBytes] = {};
      PresetRecordOf(channel, param->speed, record);
      return WriteConfig(login, command, channel, record);
    }
    // Cruise points are the library's PTZ operations, as the run of the
    // cruise they build is; no configuration block holds them.
    if (command < PTZ_ADD_CRUISE_POINT || command > PTZ_CLEAR_CRUISE) return false;
  } else if (command == PTZ_RUN_CRUISE) {
    // Overwrites the caller's dwellTime. Only the low byte of stop counts: 1 gives 96, while 0 or
    // 0x100 gives 76. stop itself is not passed on; the call's last argument is 0.
    param->dwellTime = (param->stop & 0xFF) ? 96 : 76;
    return Quarn_PtzControl(login, channel, PTZ_RUN_CRUISE, static_cast<uint8_t>(param->route),
                            static_cast<uint8_t>(param->speed),
                            static_cast<uint8_t>(param->dwellTime), 0) != 0;
  }
  // Route, speed and dwell time are cut to their low byte, so 300 would arrive as 44; stop goes
  // through whole.
  return Quarn_PtzControl(login, channel, command, static_cast<uint8_t>(param->route),
                          static_cast<uint8_t>(param->speed),
                          static_cast<uint8_t>(param->dwellTime), param->stop) != 0;
}

int32_t SDKLibquarnConnect::SynDeviceTime(int32_t login) {
  struct tm now = {};
  adaptercommon::CurrentTime(&now);
  // struct tm counts years from 1900 and months from 0: a tm_year of 124 and a tm_mon of 0 are
  // sent as 2024 and 1.
  const int32_t record[6] = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                             now.tm_hour,        now.tm_min,     now.tm_sec};
  return Quarn_SetConfig(login, kTimeCommand, 0, record, sizeof record, -1) ? 1 : 0;
}

// Lets the library fill a fixed table, then copies the entries into the interface's form. On
// failure or an empty reply it answers false and leaves count and devices untouched.
bool SDKLibquarnConnect::SearchDevice(SearchDeviceInfo *devices, int32_t *count) {
  std::vector<QuarnSearchEntry> entries(kSearchEntries);
  std::memset(entries.data(), 0, entries.size() * sizeof(QuarnSearchEntry));
  int32_t bytes = 0;
  if (!_SDK_SearchDevices(entries.data(), kSearchEntries * sizeof(QuarnSearchEntry), &bytes,
                          kSearchWaitMs) ||
      bytes <= 0)
    return false;
  // The library answers in bytes. The division drops an incomplete last entry, and the cap keeps
  // the copy within the kMaxSearchDevices entries the caller provides.
  const int32_t n = std::min<int32_t>(bytes / sizeof(QuarnSearchEntry), kMaxSearchDevices);
  if (count) *count = n;
  // A null devices skips the copy, so a caller can ask for the number alone.
  for (int32_t i = 0; devices && i < n; ++i) {
    const QuarnSearchEntry &e = entries[i];
    SearchDeviceInfo &d = devices[i];
    const std::string address = adaptercommon::FieldText(e.address);
    adaptercommon::CopyText(d.displayText, address.c_str());
    adaptercommon::CopyText(d.address, address.c_str());
    d.port = e.port;
    adaptercommon::CopyText(d.serial, adaptercommon::FieldText(e.serial).c_str());
    adaptercommon::CopyText(d.user, "admin");
    std::memset(d.password, 0, sizeof d.password);
    d.deviceKind = DeviceKindFromSearchText(e.typeText, sizeof e.typeText);
    // The id given to InitSDK, so each found device names the adapter it came through.
    d.sdkId = m_sdkId;
  }
  return true;
}

}  // namespace modelbridge
