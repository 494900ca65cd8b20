#pragma once
// Playback and download module (codes 402-499).
// Until its handlers exist the module answers every request with -1, so a
// sender is never left waiting, and ignores notices and replies.
#include "cprocessbase.h"

class CPlayBackMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_PLAYBACK;
  explicit CPlayBackMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
  int OnRequest(ModuleMessage *) override { return -1; }
};
