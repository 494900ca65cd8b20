#pragma once
// A by-file playback or download session: the chosen record files and the
// window that plays them. Kept by the playback store under its request id.
#include <QtGlobal>
#include <vector>

#include "kvarrecords.h"

struct Series_Play_Info_t {
  int nReqId = 0;
  int nDevId = 0;
  int nChannel = 0;
  int nWndIndex = 0;
  void *pWndWidget = nullptr;  // the pane widget; never dereferenced by the core
  quint64 hWnd = 0;            // native handle of the pane
  int nCurIndex = 0;           // index of the file playing now
  int nPort = -1;              // decode-channel port playing the session
  std::vector<RecordFileInfo> fileList;
};
