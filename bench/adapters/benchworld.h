#pragma once
// The adapter benches' world: devices of one family on loopback ports, every
// channel showing one shared picture loop (the benches measure transport).
#include <string>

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
