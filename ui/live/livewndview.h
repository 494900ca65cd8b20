#pragma once
// What a live window shows, read once under its record's guard: the side
// panel's sections look at the active window's device and channel this way.
#include "cappcontext.h"
#include "cplaywndinfo.h"

struct LiveWndView {
  bool exists = false;  // a window number 0-74
  bool live = false;    // the record is a live window (state 1)
  int device = 0;
  int channel = 0;
};

inline LiveWndView ReadLiveWnd(int window) {
  LiveWndView v;
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  if (!record) return v;
  v.exists = true;
  CPlayWndInfo::Guard guard(record);
  v.live = record->nState == 1;
  v.device = record->lDevID;
  v.channel = record->nChannel;
  return v;
}

// The window the live grid has active.
inline LiveWndView ReadActiveLiveWnd() {
  return ReadLiveWnd(CAppContext::instance()->m_activeLiveWnd);
}
