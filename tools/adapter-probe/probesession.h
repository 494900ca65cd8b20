#pragma once
// What every device command of the probe shares: the adapter initialised,
// one login to the device, the exit codes and the command table.
#include "adapterlib.h"
#include "probeoptions.h"

// Exit codes of the probe.
enum ProbeExit {
  PROBE_OK = 0,
  PROBE_USAGE = 1,
  PROBE_LIBRARY = 2,
  PROBE_LOGIN = 3,
  PROBE_LIVE = 4,
  PROBE_NO_FRAMES = 5,
  PROBE_DUMP = 6,
  PROBE_FAILED = 7,  // the command's operation was refused or gave nothing
};

// Initialises the adapter with the options' SDK id (prints "init ...").
void ProbeInit(AdapterLib &lib, const ProbeOptions &o);
// Logs in (prints "login ..."); 0 with a message on standard error when refused.
int32_t ProbeLogin(AdapterLib &lib, const ProbeOptions &o, LoginDeviceInfo *info);
void ProbeLogout(AdapterLib &lib, int32_t login);

int RunLive(AdapterLib &lib, const ProbeOptions &options);
int RunPtz(AdapterLib &lib, const ProbeOptions &options);
int RunTalk(AdapterLib &lib, const ProbeOptions &options);
int RunSearch(AdapterLib &lib, const ProbeOptions &options);
int RunRecords(AdapterLib &lib, const ProbeOptions &options);
int RunPlayback(AdapterLib &lib, const ProbeOptions &options);
int RunDownload(AdapterLib &lib, const ProbeOptions &options);
int RunConfig(AdapterLib &lib, const ProbeOptions &options);
