#pragma once
// The library's operations are bound by ordinal; ELF has none, so each
// ordinal is exported under the plain name given here. The LAN search keeps
// its own name (_SDK_SearchDevices).
#include <stddef.h>

typedef struct QuarnOrdinal {
  int ordinal;
  const char *name;
} QuarnOrdinal;

static const QuarnOrdinal kQuarnOrdinals[] = {
    {8, "Quarn_Cleanup"},          {15, "Quarn_DownloadByFile"}, {18, "Quarn_PlayFast"},
    {19, "Quarn_FindClose"},       {20, "Quarn_FindFile"},       {21, "Quarn_FindNextFile"},
    {23, "Quarn_GetConfig"},       {27, "Quarn_GetLastError"},   {38, "Quarn_SetStateCallback"},
    {41, "Quarn_Login"},           {42, "Quarn_Logout"},         {43, "Quarn_MakeKeyFrame"},
    {50, "Quarn_PtzControl"},      {51, "Quarn_PlayPause"},      {52, "Quarn_PlayByFile"},
    {53, "Quarn_PlayByTime"},      {55, "Quarn_GetConfig9"},     {63, "Quarn_GetConfigNoChannel"},
    {66, "Quarn_StartLive"},       {75, "Quarn_PlaySeek"},       {81, "Quarn_SetMessageCallback"},
    {82, "Quarn_SetConfig"},       {83, "Quarn_SetTalkParam"},   {85, "Quarn_SetSettings"},
    {89, "Quarn_SetDataCallback"}, {99, "Quarn_PlaySlow"},       {102, "Quarn_SetupLogin"},
    {104, "Quarn_StartTalk"},      {108, "Quarn_StopDownload"},  {111, "Quarn_TeardownLogin"},
    {114, "Quarn_StopPlayback"},   {115, "Quarn_StopLive"},      {118, "Quarn_StopTalk"},
    {121, "Quarn_SendTalk"},
};

// Exported name of an ordinal, or NULL when the library has no such ordinal.
static inline const char *quarnOrdinalName(int ordinal) {
  for (size_t i = 0; i < sizeof kQuarnOrdinals / sizeof kQuarnOrdinals[0]; ++i)
    if (kQuarnOrdinals[i].ordinal == ordinal) return kQuarnOrdinals[i].name;
  return NULL;
}
