#pragma once
// Two-way talk module (codes 352-399).
// Until its handlers exist the module answers every request with -1, so a
// sender is never left waiting, and ignores notices and replies.
#include "cprocessbase.h"

class CDevTalkMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_TALK;
  explicit CDevTalkMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
  int OnRequest(ModuleMessage *) override { return -1; }
};
