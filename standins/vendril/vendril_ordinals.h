#pragma once
// The SDK binds most operations by ordinal; ELF has none, so each ordinal is
// exported under the plain name given here.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VendrilOrdinal {
  int ordinal;
  const char *name;
} VendrilOrdinal;

static const VendrilOrdinal kVendrilOrdinals[] = {
    {1, "Vendril_Init"},
    {2, "Vendril_Cleanup"},
    {3, "Vendril_GetLastError"},
    {4, "Vendril_SetConnectTime"},
    {5, "Vendril_Login"},
    {6, "Vendril_Logout"},
    {7, "Vendril_SetAlarmCallback"},
    {8, "Vendril_OpenAlarmChan"},
    {9, "Vendril_CloseAlarmChan"},
    {10, "Vendril_GetConfig"},
    {11, "Vendril_SetConfig"},
    {12, "Vendril_SetConfigOverNet"},
    {13, "Vendril_GetRemoteList"},
    {14, "Vendril_StartLive"},
    {15, "Vendril_StopLive"},
    {19, "Vendril_SetStreamCallback"},
    {20, "Vendril_ClearStreamCallback"},
    {21, "Vendril_FindRecord"},
    {23, "Vendril_PlayByFile"},
    {25, "Vendril_PlayByTime"},
    {26, "Vendril_StopPlayback"},
    {27, "Vendril_PlayControl"},
    {28, "Vendril_DownloadByFile"},
    {30, "Vendril_StopDownload"},
    {35, "Vendril_PtzControl"},
    {36, "Vendril_DeviceControl"},
    {37, "Vendril_SearchDevice"},
    {38, "Vendril_StartTalk"},
    {39, "Vendril_SendTalk"},
    {40, "Vendril_StopTalk"},
    {56, "Vendril_MakeKeyFrame"},
    {57, "Vendril_GetRemoteState"},
    {58, "Vendril_DownloadByTime"},
    {59, "Vendril_GetChannelBlock"},
    {62, "Vendril_P2PPrepare"},
    {63, "Vendril_P2PRelease"},
    {67, "Vendril_EnableAudio"},
};

// Exported name of an ordinal, or NULL when the SDK has no such ordinal.
static inline const char *vendrilOrdinalName(int ordinal) {
  for (size_t i = 0; i < sizeof kVendrilOrdinals / sizeof kVendrilOrdinals[0]; ++i)
    if (kVendrilOrdinals[i].ordinal == ordinal) return kVendrilOrdinals[i].name;
  return NULL;
}

#ifdef __cplusplus
}
#endif
