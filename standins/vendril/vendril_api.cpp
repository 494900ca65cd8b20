#include "vendril.h"
#include "vendril_client.h"

namespace {
vendril::Client &C() { return vendril::Client::instance(); }

// Operations the simulator does not serve yet fail with "unsupported".
// The dedicated reads are configuration blocks of their own on the device,
// outside the range of configuration commands.
constexpr int32_t kRemoteListBlock = 0x10000 + 13;
constexpr int32_t kRemoteStateBlock = 0x10000 + 57;
constexpr int32_t kChannelBlock = 0x10000 + 59;

int32_t unsupported() {
  vendril::setLastError(VENDRIL_ERR_UNSUPPORTED);
  return 0;
}
}  // namespace

extern "C" {

int32_t Vendril_Init(VendrilConnStateCallback a0, void *a1) { return C().init(a0, a1); }
void Vendril_Cleanup(void) { C().cleanup(); }
int32_t Vendril_GetLastError(void) { return vendril::lastError(); }
int32_t Vendril_SetConnectTime(int32_t a0, int32_t a1) { return C().setConnectTime(a0, a1); }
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
int32_t Vendril_SetConfigOverNet(int32_t, int32_t, const void *, int32_t, int32_t) {
  return unsupported();
}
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
int32_t Vendril_ClearStreamCallback(int32_t a0, VendrilStreamCallback a1, void *a2) {
  (void)a1;
  (void)a2;
  return C().clearStreamCallback(a0);
}
int32_t Vendril_FindRecord(int32_t a0, const VendrilTimeCond *a1, VendrilRecordEntry *a2,
                           int32_t a3, int32_t *a4, int32_t a5) {
  return C().findRecord(a0, a1, a2, a3, a4, a5);
}
int32_t Vendril_PlayByFile(int32_t, const VendrilRecordEntry *, VendrilPosCallback,
                           VendrilDataCallback, void *) {
  return unsupported();
}
int32_t Vendril_PlayByTime(int32_t, const VendrilTimeCond *, VendrilDataCallback, void *,
                           VendrilPosCallback, void *) {
  return unsupported();
}
int32_t Vendril_StopPlayback(int32_t) { return unsupported(); }
int32_t Vendril_PlayControl(int32_t, int32_t, int32_t) { return unsupported(); }
int32_t Vendril_DownloadByFile(int32_t, const VendrilRecordEntry *, const char *,
                               VendrilPosCallback, void *) {
  return unsupported();
}
int32_t Vendril_StopDownload(int32_t) { return unsupported(); }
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
int32_t Vendril_StartTalk(int32_t, VendrilTalkCallback, void *) { return unsupported(); }
int32_t Vendril_SendTalk(int32_t, const char *, int32_t) { return unsupported(); }
int32_t Vendril_StopTalk(int32_t) { return unsupported(); }
int32_t Vendril_MakeKeyFrame(int32_t a0, int32_t a1, int32_t a2) {
  return C().makeKeyFrame(a0, a1, a2);
}
int32_t Vendril_GetRemoteState(int32_t a0, void *a1, int32_t a2, int32_t *a3, int32_t a4) {
  return C().getConfig(a0, kRemoteStateBlock, -1, a1, a2, a3, a4);
}
int32_t Vendril_DownloadByTime(int32_t, const VendrilTimeCond *, const char *, int32_t,
                               VendrilPosCallback, void *, int32_t) {
  return unsupported();
}
int32_t Vendril_GetChannelBlock(int32_t a0, int32_t a1, void *a2, int32_t a3, int32_t *a4,
                                int32_t a5) {
  return C().getConfig(a0, kChannelBlock, a1, a2, a3, a4, a5);
}
int32_t Vendril_P2PPrepare(const char *a0) { return C().p2pPrepare(a0); }
int32_t Vendril_P2PRelease(const char *a0) { return C().p2pRelease(a0); }
int32_t Vendril_EnableAudio(int32_t a0, int32_t a1) { return C().enableAudio(a0, a1); }
int32_t NET_SDK_InitTUTK(void) { return 1; }
int32_t NET_SDK_InitPelk(void) { return 1; }
int32_t NET_SDK_ClickMouse(int32_t, const VendrilClickPoint *) { return unsupported(); }
int32_t NET_SDK_GetDevConfigV2(int32_t a0, int32_t a1, int32_t a2, const void *a3, int32_t a4,
                               void *a5, int32_t a6, int32_t *a7, int32_t a8) {
  (void)a3;
  (void)a4;
  return C().getConfig(a0, a1, a2, a5, a6, a7, a8);
}

}  // extern "C"
