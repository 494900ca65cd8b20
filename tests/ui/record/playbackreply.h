#pragma once
// Answers a request the playback window posted, as the engine does.
#include <QCoreApplication>

#include "cplaybackdlg.h"
#include "modulemessage.h"

// Replies to `request` with `result` (0: done) and lets the window's queued
// effects run.
inline void AnswerPosted(CPlayBackDlg *dlg, ModuleMessage request, int result = 0) {
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = result;
  dlg->OnPlaybackNotice(&request, &reply);
  QCoreApplication::processEvents();
}
