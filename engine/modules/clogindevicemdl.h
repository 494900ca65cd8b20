#pragma once
// Device login and device message module (codes 202-249).
// Until its handlers exist the module answers every request with -1, so a
// sender is never left waiting, and ignores notices and replies.
#include "cprocessbase.h"

class CLoginDeviceMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_LOGIN;
  explicit CLoginDeviceMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
  int OnRequest(ModuleMessage *) override { return -1; }
};
