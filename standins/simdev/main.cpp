// simdev: runs a simulated world of devices until interrupted.
//   simdev [--ephemeral] WORLD-FILE
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "simulator.h"

int main(int argc, char **argv) {
  bool ephemeral = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ephemeral") == 0)
      ephemeral = true;
    else if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-') {
      std::fprintf(stderr, "usage: simdev [--ephemeral] WORLD-FILE\n");
      return argv[i][1] == '-' && std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    } else
      path = argv[i];
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: simdev [--ephemeral] WORLD-FILE\n");
    return 2;
  }
  simdev::World world;
  std::string error;
  if (!simdev::loadWorld(path, &world, &error)) {
    std::fprintf(stderr, "simdev: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  // The stop signals are blocked before any device thread starts, so every
  // thread inherits the mask and only sigwait below takes them. A handler
  // plus pause() missed a signal that landed on a device thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  simdev::Simulator sim(world);
  if (!sim.start(ephemeral, &error)) {
    std::fprintf(stderr, "simdev: %s\n", error.c_str());
    return 1;
  }
  // One line per listener, so that scripts can find ephemeral ports.
  std::printf("control %s %u\n", sim.controlAddress().c_str(), sim.controlPort());
  std::printf("directory %s %u\n", sim.directoryAddress().c_str(), sim.directoryPort());
  for (const simdev::Device *d : sim.devices())
    std::printf("device %s %s %s %u channels=%d\n", d->def().name.c_str(),
                simdev::familyName(d->def().family), d->boundAddress().c_str(), d->boundPort(),
                d->def().totalChannels());
  sim.warmLoops();
  std::printf("ready\n");
  std::fflush(stdout);
  int received = 0;
  sigwait(&stopSignals, &received);
  sim.stop();
  return 0;
}
