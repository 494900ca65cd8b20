#pragma once
// A by-time playback or download session: the span and the window that
// plays it. Kept by the playback store (48 bytes) under its request id; the
// pane and its native handle travel as registry tokens.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct Time_Play_Info_t {
  int32_t nReqId;
  int32_t reserved4;
  int32_t nStartTime;  // span start, time_t
  int32_t nPlayTime;   // where playing starts or a seek goes, time_t
  int32_t nEndTime;    // span end, time_t
  int32_t reserved20;
  int32_t nDevId;
  int32_t nChannel;
  int32_t nWndIndex;
  int32_t reserved36;
  uint32_t widgetToken;  // TOKEN_WIDGET
  uint32_t hWndToken;    // TOKEN_WINDOW_HANDLE
};
#pragma pack(pop)

static_assert(sizeof(Time_Play_Info_t) == 48, "Time_Play_Info_t is 48 bytes");
static_assert(offsetof(Time_Play_Info_t, nStartTime) == 8, "Time_Play_Info_t layout");
static_assert(offsetof(Time_Play_Info_t, nDevId) == 24, "Time_Play_Info_t layout");
static_assert(offsetof(Time_Play_Info_t, widgetToken) == 40, "Time_Play_Info_t layout");
