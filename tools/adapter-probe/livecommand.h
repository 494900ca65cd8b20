#pragma once
// The "live" command: log in, stream one channel for some seconds, print one
// line per event and, last, "frames=<n> bytes=<n>" (video frames and their
// payload bytes). With a dump file, the video payload is written as an
// Annex-B stream.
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
};

int RunLive(AdapterLib &lib, const ProbeOptions &options);
