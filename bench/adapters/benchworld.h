#pragma once
// The adapter benches' world: devices of one family on loopback ports, every
// channel showing one shared picture loop (the benches measure transport).
#include <cstdio>
#include <cstring>
#include <string>

#include "adapterlib.h"
#include "simulator.h"
#include "world.h"

inline simdev::World BenchWorld(simdev::Family family, int devices, int channels) {
  simdev::World w;
  w.directoryAddress = "127.0.0.1";
  w.controlAddress = "127.0.0.1";
  w.channelPictures = false;
  for (int i = 0; i < devices; ++i) {
    simdev::DeviceDef d;
    d.name = "bench" + std::to_string(i);
    d.family = family;
    d.address = "127.0.0.1";
    d.port = 0;
    d.user = "admin";
    d.password = "bench-pass";
    d.channels = channels;
    w.devices.push_back(d);
  }
  return w;
}

// Logs in to a bench device through the adapter; 0 (with a message) when
// refused.
inline int32_t BenchLogin(AdapterLib &lib, const simdev::Device &d) {
  LoginDeviceInfo info;
  memset(&info, 0, sizeof info);
  int32_t err = 0;
  const int32_t login =
      KVAR_CALL(lib, Kvar_LoginDevice, d.boundAddress().c_str(), int32_t(d.boundPort()), "admin",
                "bench-pass", &info, &err, int32_t(0));
  if (!login) fprintf(stderr, "bench: adapter login failed (error %d)\n", err);
  return login;
}
