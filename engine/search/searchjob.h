#pragma once
// What one LAN-search worker is given: the module that reports and the
// adapter to search. The worker copies it when it starts.
class CConfigureMdl;
class CNetSdkInterface;

struct SearchJob {
  CConfigureMdl *module = nullptr;
  CNetSdkInterface *adapter = nullptr;
};
