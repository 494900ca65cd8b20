/*
 * Exposes the client to C callers as plain functions over integer handles and raw pointers,
 * forwarding to the one Client instance. Several entry points share a client method: the
 * fixed-block reads go through getConfig, playback and download by file or by time meet in
 * startPlayback, and stopping playback, download or talk ends in stopMedia. The little work done
 * here is turning records and time ranges into request fields, and turning away a null pointer
 * that would change the meaning of a call or be read at once. The reason for a failure is fetched
 * afterwards with Vendril_GetLastError.
 */
#include <cstring>
#include <ctime>

#include "simrequests.h"
#include "vendril.h"
#include "vendril_client.h"

namespace {
vendril::Client &C() { return vendril::Client::instance(); }

// The dedicated reads are configuration blocks of their own on the device,
// outside the range of configuration commands.
constexpr int32_t kRemoteListBlock = 0x10000 + 13;
// Adding to 0x10000 keeps these numbers clear of the commands: this one is 65536 + 57 = 65593.
constexpr int32_t kRemoteStateBlock = 0x10000 + 57;
constexpr int32_t kChannelBlock = 0x10000 + 59;

// A download needs a target file.
int32_t invalid() {
  // Sets the code before returning 0, so a call rejected here looks to the caller like one the
  // client refused.
  vendril::setLastError(VENDRIL_ERR_ARGUMENT);
  return 0;
}

// The braces fill the argument by position, so the order from year down to second has to stay as
// it is.
int64_t toSeconds(const VendrilShortTime &t) {
  return simclient::secondsOfLocal({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// A recording is played by the name a record search gave it.
simwire::Fields fileRange(const VendrilRecordEntry *entry) {
  simwire::Fields f;
  // strnlen stops at the end of the array, so a name that fills the whole field without a
  // terminator is still read within bounds. A null entry yields empty fields.
  if (entry) f.set("file", std::string(entry->name, strnlen(entry->name, sizeof entry->name)));
  return f;
}

// A null condition yields empty fields instead of being rejected here; otherwise both ends of the
// range travel as seconds and the channel goes unchanged.
simwire::Fields timeRange(const VendrilTimeCond *cond) {
  simwire::Fields f;
  if (!cond) return f;
  f.set("channel", cond->channel);
  f.set("start", toSeconds(cond->start));
  f.set("end", toSeconds(cond->end));
  return f;
}
}  // namespace

extern "C" {

int32_t Vendril_Init(VendrilConnStateCallback a0, void *a1) { return C().init(a0, a1); }
void Vendril_Cleanup(void) { C().cleanup(); }
// The code is kept per thread, so this must be called on the thread whose call failed.
int32_t Vendril_GetLastError(void) { return vendril::lastError(); }
int32_t Vendril_SetConnectTime(int32_t a0, int32_t a1) { return C().setConnectTime(a0, a1); }
// a7 is the connection wait, where zero or less selects the one set by Vendril_SetConnectTime. a8
// has no effect.
int32_t Vendril_Login(const char *a0, uint16_t a1, const char *a2, const char *a3,
                      VendrilDeviceInfo *a4, int32_t a5, int32_t *a6, int32_t a7, int32_t a8) {
  (void)a8;
  return C().login(a0, a1, a2, a3, a4, a5, a6, a7);
}
int32_t Vendril_Logout(int32_t a0) { return C().logout(a0); }
int32_t Vendril_SetAlarmCallback(VendrilAlarmCallback a0, void *a1) {
  return C().setAlarmCallback(a0, a1);
}
int32_t Vendril_OpenAlarmChan(int32_t a0) { return C().alarmChannel(a0, true); }
int32_t Vendril_CloseAlarmChan(int32_t a0) { return C().alarmChannel(a0, false); }
int32_t Vendril_GetConfig(int32_t a0, int32_t a1, int32_t a2, void *a3, int32_t a4, int32_t *a5,
                          int32_t a6) {
  return C().getConfig(a0, a1, a2, a3, a4, a5, a6);
}
int32_t Vendril_SetConfig(int32_t a0, int32_t a1, int32_t a2, const void *a3, int32_t a4,
                          int32_t a5) {
  return C().setConfig(a0, a1, a2, a3, a4, a5);
}
int32_t Vendril_SetConfigOverNet(int32_t a0, int32_t a1, const void *a2, int32_t a3, int32_t a4) {
  return C().setConfigOverNet(a0, a1, a2, a3, a4);
}
// The block is fixed and -1 takes the place of the third argument of Vendril_GetConfig, so the
// caller has neither to supply.
int32_t Vendril_GetRemoteList(int32_t a0, void *a1, int32_t a2, int32_t *a3, int32_t a4) {
  return C().getConfig(a0, kRemoteListBlock, -1, a1, a2, a3, a4);
}
int32_t Vendril_StartLive(int32_t a0, const VendrilClientInfo *a1, int32_t a2) {
  return C().startLive(a0, a1, a2);
}
int32_t Vendril_StopLive(int32_t a0) { return C().stopLive(a0); }
int32_t Vendril_SetStreamCallback(int32_t a0, VendrilStreamCallback a1, void *a2) {
  return C().setStreamCallback(a0, a1, a2);
}
// The stream is cleared whatever callback and user pointer are passed; the handle alone decides.
int32_t Vendril_ClearStreamCallback(int32_t a0, VendrilStreamCallback a1, void *a2) {
  (void)a1;
  (void)a2;
  return C().clearStreamCallback(a0);
}
int32_t Vendril_FindRecord(int32_t a0, const VendrilTimeCond *a1, VendrilRecordEntry *a2,
                           int32_t a3, int32_t *a4, int32_t a5) {
  return C().findRecord(a0, a1, a2, a3, a4, a5);
}
int32_t Vendril_PlayByFile(int32_t a0, const VendrilRecordEntry *a1, VendrilPosCallback a2,
                           VendrilDataCallback a3, void *a4) {
  // Has to come before the call below, which reads a1->size.
  if (!a1) return invalid();
  // a4 is passed twice because this entry point has a single user pointer for both the data and
  // the position callback.
  return C().startPlayback(a0, fileRange(a1), a3, a4, a2, a4, nullptr, a1->size);
}
int32_t Vendril_PlayByTime(int32_t a0, const VendrilTimeCond *a1, VendrilDataCallback a2, void *a3,
                           VendrilPosCallback a4, void *a5) {
  // Here each callback has its own user pointer: a3 goes with the data, a5 with the position. The
  // null last argument means that no file is written.
  return C().startPlayback(a0, timeRange(a1), a2, a3, a4, a5, nullptr);
}
// The second argument tells the kinds of media apart: 0 for playback, 1 for a download, 2 for
// talk.
int32_t Vendril_StopPlayback(int32_t a0) { return C().stopMedia(a0, 0); }
int32_t Vendril_PlayControl(int32_t a0, int32_t a1, int32_t a2) {
  return C().playControl(a0, a1, a2);
}
int32_t Vendril_DownloadByFile(int32_t a0, const VendrilRecordEntry *a1, const char *a2,
                               VendrilPosCallback a3, void *a4) {
  // A null path is what the playback calls hand to startPlayback, so without this test a download
  // lacking its target would pass for a playback.
  if (!a2) return invalid();
  return C().startPlayback(a0, fileRange(a1), nullptr, nullptr, a3, a4, a2);
}
int32_t Vendril_StopDownload(int32_t a0) { return C().stopMedia(a0, 1); }
int32_t Vendril_PtzControl(int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                           uint8_t a6) {
  return C().ptzControl(a0, a1, a2, a3, a4, a5, a6);
}
int32_t Vendril_DeviceControl(int32_t a0, int32_t a1, int32_t a2) {
  return C().deviceControl(a0, a1, a2);
}
int32_t Vendril_SearchDevice(void *a0, int32_t a1, int32_t *a2, int32_t a3) {
  return C().searchDevice(a0, a1, a2, a3);
}
int32_t Vendril_StartTalk(int32_t a0, VendrilTalkCallback a1, void *a2) {
  return C().startTalk(a0, a1, a2);
}
int32_t Vendril_SendTalk(int32_t a0, const char *a1, int32_t a2) {
  return C().sendTalk(a0, a1, a2);
}
int32_t Vendril_StopTalk(int32_t a0) { return C().stopMedia(a0, 2); }
int32_t Vendril_MakeKeyFrame(int32_t a0, int32_t a1, int32_t a2) {
  return C().makeKeyFrame(a0, a1, a2);
}
int32_t Vendril_GetRemoteState(int32_t a0, void *a1, int32_t a2, int32_t *a3, int32_t a4) {
  return C().getConfig(a0, kRemoteStateBlock, -1, a1, a2, a3, a4);
}
// a3 and a6 are ignored. As in the download by file there is no data callback, just the target
// path and the position callback.
int32_t Vendril_DownloadByTime(int32_t a0, const VendrilTimeCond *a1, const char *a2, int32_t a3,
                               VendrilPosCallback a4, void *a5, int32_t a6) {
  (void)a3;
  (void)a6;
  if (!a2) return invalid();
  return C().startPlayback(a0, timeRange(a1), nullptr, nullptr, a4, a5, a2);
}
// Unlike the other two fixed-block reads, this one passes on the caller's a1 where they use -1.
int32_t Vendril_GetChannelBlock(int32_t a0, int32_t a1, void *a2, int32_t a3, int32_t *a4,
                                int32_t a5) {
  return C().getConfig(a0, kChannelBlock, a1, a2, a3, a4, a5);
}
// Returns 0 on success and -1 on failure, unlike the calls here that return 1 and 0.
int32_t Vendril_P2PPrepare(const char *a0) { return C().p2pPrepare(a0); }
int32_t Vendril_P2PRelease(const char *a0) { return C().p2pRelease(a0); }
int32_t Vendril_EnableAudio(int32_t a0, int32_t a1) { return C().enableAudio(a0, a1); }
// Reports success without touching the client; a login with the TUTK flags does not check that
// this was called.
int32_t NET_SDK_InitTUTK(void) { return 1; }
int32_t NET_SDK_InitPelk(void) { return 1; }
int32_t NET_SDK_ClickMouse(int32_t a0, const VendrilClickPoint *a1) { return C().click(a0, a1); }
// The input buffer a3 and its size a4 are ignored, so the call behaves as Vendril_GetConfig with
// the output arguments moved along.
int32_t NET_SDK_GetDevConfigV2(int32_t a0, int32_t a1, int32_t a2, const void *a3, int32_t a4,
                               void *a5, int32_t a6, int32_t *a7, int32_t a8) {
  (void)a3;
  (void)a4;
  return C().getConfig(a0, a1, a2, a5, a6, a7, a8);
}

}  // extern "C"
