// bench_live_open_under_load [SECONDS] [FAMILY...]: for each adapter family
// (all three by default), 16 live streams (4 devices x 4 channels) started
// by 16 threads at the same moment while one busy thread per core loads the
// machine. Each stream's frames carry the device's sequence number from 0,
// so the frames a device sent up to the last one received are known: the
// bench prints, per family, frames received against frames sent (overall and
// for the worst stream). A stream that lost its first key-frame interval
// shows as a ratio well below 0.99.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adapterlib.h"
#include "benchworld.h"
#include "simulator.h"
#include "zframe.h"

namespace {

constexpr int kDevices = 4;
constexpr int kChannelsPerDevice = 4;
constexpr int kStreams = kDevices * kChannelsPerDevice;

struct Family {
  const char *name;
  simdev::Family family;
  int sdkId;
};

const Family kFamilies[] = {{"Netbridge", simdev::Family::Netbridge, 7},
                            {"Hcbridge", simdev::Family::Hcbridge, 9},
                            {"Modelbridge", simdev::Family::Modelbridge, 9}};

// What one stream's callback saw.
struct StreamCount {
  std::mutex mutex;
  long long received = 0;
  long long lastSequence = -1;
};

void onStream(int32_t, int32_t, const char *buffer, int32_t size, void *user) {
  // One framed unit per call: its header tells the device's sequence.
  if (!buffer || size < static_cast<int32_t>(sizeof(zframe::Header))) return;
  zframe::Header h;
  memcpy(&h, buffer, sizeof h);
  if (!zframe::isValid(h) || h.kind != zframe::KindVideo) return;
  auto *s = static_cast<StreamCount *>(user);
  std::lock_guard<std::mutex> lock(s->mutex);
  ++s->received;
  s->lastSequence = std::max<long long>(s->lastSequence, h.sequence);
}

struct Result {
  long long received = 0;
  long long sent = 0;
  double worst = 1.0;
  int failedStarts = 0;
};

bool runFamily(const Family &f, int seconds, Result *result) {
  simdev::World world = BenchWorld(f.family, kDevices, kChannelsPerDevice);
  world.mainWidth = 320;
  world.mainHeight = 240;
  simdev::Simulator sim(world);
  std::string error;
  if (!sim.start(true, &error)) {
    fprintf(stderr, "bench: simulator: %s\n", error.c_str());
    return false;
  }
  AdapterLib lib;
  QString loadError;
  const QString path = QString(ZORV_RUN_DIR) + "/bin/SDK/" + f.name + "/lib" + f.name + ".so";
  if (!lib.load(path, &loadError)) {
    fprintf(stderr, "bench: %s\n", qPrintable(loadError));
    return false;
  }
  KVAR_CALL(lib, Kvar_InitSDK, int32_t(f.sdkId));
  std::vector<int32_t> logins;
  for (simdev::Device *d : sim.devices()) {
    const int32_t login = BenchLogin(lib, *d);
    if (!login) return false;
    logins.push_back(login);
  }

  // The load: one busy thread per core, for the whole of the streams' life.
  std::atomic<bool> stopHogs{false};
  std::vector<std::thread> hogs;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i)
    hogs.emplace_back([&stopHogs] {
      volatile unsigned long long x = 0;
      while (!stopHogs.load(std::memory_order_relaxed)) x = x + 1;
    });

  std::vector<StreamCount> counts(kStreams);
  std::vector<int32_t> handles(kStreams, 0);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> starters;
  for (int i = 0; i < kStreams; ++i)
    starters.emplace_back([&, i] {
      ++ready;
      while (!go.load()) std::this_thread::yield();
      int32_t err = 0;
      handles[size_t(i)] =
          KVAR_CALL(lib, Kvar_StartRealPlay, logins[size_t(i / kChannelsPerDevice)],
                    int32_t(i % kChannelsPerDevice), int32_t(0), int32_t(0), &onStream,
                    static_cast<void *>(&counts[size_t(i)]), &err);
    });
  while (ready.load() < kStreams) std::this_thread::yield();
  go = true;
  for (std::thread &t : starters) t.join();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  for (int i = 0; i < kStreams; ++i)
    if (handles[size_t(i)])
      KVAR_CALL(lib, Kvar_StopRealPlay, handles[size_t(i)], logins[size_t(i / kChannelsPerDevice)],
                int32_t(i % kChannelsPerDevice));
  stopHogs = true;
  for (std::thread &t : hogs) t.join();
  for (int32_t login : logins) KVAR_CALL(lib, Kvar_Logout, login);
  KVAR_CALL(lib, Kvar_UnInitSDK);
  sim.stop();

  for (int i = 0; i < kStreams; ++i) {
    if (!handles[size_t(i)]) {
      ++result->failedStarts;
      continue;
    }
    StreamCount &c = counts[size_t(i)];
    std::lock_guard<std::mutex> lock(c.mutex);
    const long long sent = c.lastSequence + 1;
    result->received += c.received;
    result->sent += sent;
    result->worst = std::min(result->worst, sent > 0 ? double(c.received) / double(sent) : 0.0);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  std::vector<const Family *> chosen;
  for (int i = 2; i < argc; ++i)
    for (const Family &f : kFamilies)
      if (!strcmp(argv[i], f.name)) chosen.push_back(&f);
  if (chosen.empty())
    for (const Family &f : kFamilies) chosen.push_back(&f);

  printf("streams=%d seconds=%d busy-threads=%u\n", kStreams, seconds,
         std::max(1u, std::thread::hardware_concurrency()));
  int status = 0;
  for (const Family *f : chosen) {
    Result r;
    if (!runFamily(*f, seconds, &r)) {
      status = 1;
      continue;
    }
    printf("%-12s received/sent: %.3f (%lld of %lld)  worst stream: %.3f  failed starts: %d\n",
           f->name, r.sent > 0 ? double(r.received) / double(r.sent) : 0.0, r.received, r.sent,
           r.worst, r.failedStarts);
    fflush(stdout);
  }
  return status;
}
