// Exports that turn one engine request into one Vendril call: PTZ, talk, LAN
// search, clock, key frames, device audio, clicks and network set-up of a
// searched device.
#include <cstring>
#include <vector>

#include "kvarapi.h"
#include "netbridgelog.h"
#include "ptzcommand.h"
#include "sdkvendrilconnect.h"
#include "searchrecord.h"
#include "vendortime.h"

using netbridge::SDKVendrilConnect;

namespace {

SDKVendrilConnect *adapter() { return SDKVendrilConnect::Instance(); }

constexpr int32_t kClockCommand = 45;
constexpr int32_t kClockWaitMs = 2000;
constexpr int32_t kNetSetupCommand = 20;
constexpr int32_t kNetSetupWaitMs = 10000;

}  // namespace

extern "C" {

bool Kvar_SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param,
                      void * /*result*/, int32_t /*flag*/, int32_t /*reserved*/) {
  adapter();
  if (!param) return false;
  netbridge::VendrilPtzCall call;
  if (!netbridge::TranslatePtzCommand(command, *param, &call)) return false;
  return Vendril_PtzControl(login, channel, call.command, call.value1, call.value2, call.value3,
                            param->stop) != 0;
}

int32_t Kvar_StartTalk(int32_t login, TalkAudioFormat * /*format*/, TalkDataCallback callback,
                       void *user) {
  adapter();
  // The engine's callback has Vendril's talk callback shape; Vendril calls it
  // directly with the device's audio.
  return Vendril_StartTalk(login, callback, user);
}

bool Kvar_StopTalk(int32_t talkHandle, int32_t /*reserved*/) {
  adapter();
  return Vendril_StopTalk(talkHandle) != 0;
}

int32_t Kvar_SendTalkData(int32_t talkHandle, const char *buffer, int32_t size) {
  adapter();
  return Vendril_SendTalk(talkHandle, buffer, size) ? 1 : 0;
}

bool Kvar_SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t listenMs) {
  SDKVendrilConnect *a = adapter();
  std::vector<VendrilSearchRecord> records(netbridge::kVendrilSearchRecords);
  memset(records.data(), 0, records.size() * sizeof(VendrilSearchRecord));
  qCDebug(lcNetbridge, "SearchDevice start");
  int32_t bytes = 0;
  bool result = false;
  if (devices && count &&
      Vendril_SearchDevice(records.data(), netbridge::kVendrilSearchBytes, &bytes, listenMs) &&
      bytes > 0) {
    // Never trust the returned byte count beyond the buffer handed out.
    const int32_t n = netbridge::SearchRecordCount(bytes);
    for (int32_t i = 0; i < n; ++i)
      netbridge::FillSearchDeviceInfo(records[size_t(i)], a->SdkId(), &devices[i]);
    *count = n;
    result = true;
  }
  qCDebug(lcNetbridge, "SearchDevice end");
  return result;
}

int32_t Kvar_SynDeviceTime(int32_t login) {
  adapter();
  const adaptercommon::VendorLongDateTime now =
      adaptercommon::TimeToLongDateTime(adaptercommon::CurrentTime(nullptr));
  return Vendril_SetConfig(login, kClockCommand, -1, &now, int32_t(sizeof now), kClockWaitMs) > 0
             ? 1
             : 0;
}

bool Kvar_MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType) {
  adapter();
  const bool sub = streamType != STREAM_TYPE_MAIN && streamType != STREAM_TYPE_MAIN_ALT;
  return Vendril_MakeKeyFrame(login, channel, sub ? 1 : 0) != 0;
}

bool KVAR_AudioEnableSend(int32_t liveHandle, bool enable) {
  adapter();
  return Vendril_EnableAudio(liveHandle, enable ? 1 : 0) != 0;
}

bool KVAR_MouseClick(int32_t login, ClickPoint *point) {
  adapter();
  if (!point) return false;
  static_assert(sizeof(ClickPoint) == sizeof(VendrilClickPoint), "click records match");
  VendrilClickPoint p;
  memcpy(&p, point, sizeof p);
  return NET_SDK_ClickMouse(login, &p) != 0;
}

int32_t KVAR_SetConfigOverNet(int32_t /*kind*/, int32_t /*channel*/, void *buffer, int32_t size,
                              int32_t /*waitMs*/) {
  adapter();
  return Vendril_SetConfigOverNet(kNetSetupCommand, -1, buffer, size, kNetSetupWaitMs);
}

// There is no alarm-output control in this adapter.
bool Kvar_IoControl(int32_t, int32_t, int32_t *, int32_t) {
  adapter();
  return false;
}

}  // extern "C"
