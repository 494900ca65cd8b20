#pragma once
// A by-file playback or download session: the chosen record files and the
// window that plays them. Kept by the playback store under its request id.
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvarrecords.h"

struct Series_Play_Info_t {
  int nReqId = 0;
  int nDevId = 0;
  int nChannel = 0;
  int nWndIndex = -1;
  int nSecondWnd = -1;
  // The pane and its native handle as registry tokens: a pane destroyed
  // before the module starts the session resolves to null.
  uint32_t widgetToken = 0;  // TOKEN_WIDGET
  uint32_t hWndToken = 0;    // TOKEN_WINDOW_HANDLE
  int nCurIndex = 0;         // index of the file playing now
  int nPort = -1;            // player SDK code of a local file's decode channel
  bool bLocal = false;       // files of the local record index or opened by hand
  bool bShowOnly = false;    // fetched to be shown, not for the download queue
  bool bPicture = false;
  // A fetched file is opened with the desktop's default program once its
  // download is complete and stopped (a picture fetched to be shown). Sits in what was padding,
  // so the other fields keep their places.
  bool bOpenAfterDownload = false;
  std::vector<RecordFileInfo> fileList;
};

static_assert(offsetof(Series_Play_Info_t, nPort) == 32, "session layout");
static_assert(offsetof(Series_Play_Info_t, bLocal) == 36, "session layout");
static_assert(offsetof(Series_Play_Info_t, bShowOnly) == 37, "session layout");
static_assert(offsetof(Series_Play_Info_t, bPicture) == 38, "session layout");
static_assert(offsetof(Series_Play_Info_t, bOpenAfterDownload) == 39, "session layout");
static_assert(offsetof(Series_Play_Info_t, fileList) == 40, "session layout");
static_assert(sizeof(Series_Play_Info_t) == 40 + sizeof(std::vector<RecordFileInfo>),
              "session layout");
