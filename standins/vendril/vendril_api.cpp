#include "vendril.h"

// Operations not served yet report failure.
extern "C" {

int32_t Vendril_Init(VendrilConnStateCallback, void *) { return 0; }
void Vendril_Cleanup(void) {}
int32_t Vendril_GetLastError(void) { return 0; }
int32_t Vendril_SetConnectTime(int32_t, int32_t) { return 0; }
int32_t Vendril_Login(const char *, uint16_t, const char *, const char *, VendrilDeviceInfo *,
                      int32_t, int32_t *, int32_t, int32_t) {
  return 0;
}
int32_t Vendril_Logout(int32_t) { return 0; }
int32_t Vendril_SetAlarmCallback(VendrilAlarmCallback, void *) { return 0; }
int32_t Vendril_OpenAlarmChan(int32_t) { return 0; }
int32_t Vendril_CloseAlarmChan(int32_t) { return 0; }
int32_t Vendril_GetConfig(int32_t, int32_t, int32_t, void *, int32_t, int32_t *, int32_t) {
  return 0;
}
int32_t Vendril_SetConfig(int32_t, int32_t, int32_t, const void *, int32_t, int32_t) { return 0; }
int32_t Vendril_SetConfigOverNet(int32_t, int32_t, const void *, int32_t, int32_t) { return 0; }
int32_t Vendril_GetRemoteList(int32_t, void *, int32_t, int32_t *, int32_t) { return 0; }
int32_t Vendril_StartLive(int32_t, const VendrilClientInfo *, int32_t) { return 0; }
int32_t Vendril_StopLive(int32_t) { return 0; }
int32_t Vendril_SetStreamCallback(int32_t, VendrilStreamCallback, void *) { return 0; }
int32_t Vendril_ClearStreamCallback(int32_t, VendrilStreamCallback, void *) { return 0; }
int32_t Vendril_FindRecord(int32_t, const VendrilTimeCond *, VendrilRecordEntry *, int32_t,
                           int32_t *, int32_t) {
  return 0;
}
int32_t Vendril_PlayByFile(int32_t, const VendrilRecordEntry *, VendrilPosCallback,
                           VendrilDataCallback, void *) {
  return 0;
}
int32_t Vendril_PlayByTime(int32_t, const VendrilTimeCond *, VendrilDataCallback, void *,
                           VendrilPosCallback, void *) {
  return 0;
}
int32_t Vendril_StopPlayback(int32_t) { return 0; }
int32_t Vendril_PlayControl(int32_t, int32_t, int32_t) { return 0; }
int32_t Vendril_DownloadByFile(int32_t, const VendrilRecordEntry *, const char *,
                               VendrilPosCallback, void *) {
  return 0;
}
int32_t Vendril_StopDownload(int32_t) { return 0; }
int32_t Vendril_PtzControl(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t) {
  return 0;
}
int32_t Vendril_DeviceControl(int32_t, int32_t, int32_t) { return 0; }
int32_t Vendril_SearchDevice(void *, int32_t, int32_t *, int32_t) { return 0; }
int32_t Vendril_StartTalk(int32_t, VendrilTalkCallback, void *) { return 0; }
int32_t Vendril_SendTalk(int32_t, const char *, int32_t) { return 0; }
int32_t Vendril_StopTalk(int32_t) { return 0; }
int32_t Vendril_MakeKeyFrame(int32_t, int32_t, int32_t) { return 0; }
int32_t Vendril_GetRemoteState(int32_t, void *, int32_t, int32_t *, int32_t) { return 0; }
int32_t Vendril_DownloadByTime(int32_t, const VendrilTimeCond *, const char *, int32_t,
                               VendrilPosCallback, void *, int32_t) {
  return 0;
}
int32_t Vendril_GetChannelBlock(int32_t, int32_t, void *, int32_t, int32_t *, int32_t) { return 0; }
int32_t Vendril_P2PPrepare(const char *) { return 0; }
int32_t Vendril_P2PRelease(const char *) { return 0; }
int32_t Vendril_EnableAudio(int32_t, int32_t) { return 0; }
int32_t NET_SDK_InitTUTK(void) { return 0; }
int32_t NET_SDK_InitPelk(void) { return 0; }
int32_t NET_SDK_ClickMouse(int32_t, const VendrilClickPoint *) { return 0; }
int32_t NET_SDK_GetDevConfigV2(int32_t, int32_t, int32_t, const void *, int32_t, void *, int32_t,
                               int32_t *, int32_t) {
  return 0;
}
}
