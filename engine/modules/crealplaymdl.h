#pragma once
// Live video module (codes 152-199).
// Until its handlers exist the module answers every request with -1, so a
// sender is never left waiting, and ignores notices and replies.
#include "cprocessbase.h"

class CRealPlayMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_REALPLAY;
  explicit CRealPlayMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
  int OnRequest(ModuleMessage *) override { return -1; }
};
