#pragma once
// Configuration and PTZ module (codes 252-349).
// Until its handlers exist the module answers every request with -1, so a
// sender is never left waiting, and ignores notices and replies.
#include "cprocessbase.h"

class CConfigureMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_CONFIGURE;
  explicit CConfigureMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
  int OnRequest(ModuleMessage *) override { return -1; }
};
