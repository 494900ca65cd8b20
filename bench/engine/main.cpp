// Engine bus and binding costs, each against a reference measured in the
// same run:
// 1. round trip of a request posted by the user interface through the
//    router's thread, a module's thread and back to the inbox (median, 99th
//    percentile), against the same path stepped on one thread without any
//    idle wait;
// 2. a player call that binds its export by name at every call, against a
//    call through a pointer bound once.
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "clogicmdl.h"
#include "cplaysdkinterface.h"
#include "cuimodulelink.h"
#include "sdkexport.h"
#include "zdynlib.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRoundTrips = 200;
constexpr int kCalls = 2000000;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Both values are in microseconds.
struct Percentiles {
  double median;
  double p99;
};

// Sorts its own copy and picks by index: 200 samples give indexes 100 and 198, 10,000 give 5,000
// and 9,900. An empty vector has no element to pick, so callers must pass at least one sample.
Percentiles Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return {samples[n / 2], samples[std::min(n - 1, (n * 99) / 100)]};
}

ModuleMessage Request(int code) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = code;
  body.kind = MESSAGE_REQUEST;
  SetModuleMessageInt(&body, kDeviceIdOffset, 1);
  return body;
}

// What the application context would keep: a counter and an inbox.
struct Inbox {
  std::atomic<int> nextId{0};
  // Atomic because the threaded run polls it on the bench thread while deliveries count it up.
  std::atomic<int> received{0};
};

Percentiles ThreadedRoundTrips() {
  // Declared before the router and the link so that it is destroyed after them; the link's
  // callbacks hold a reference to it.
  Inbox inbox;
  CLogicMdl router;
  CUiModuleLink link(
      &router, [&](void *body) { static_cast<ModuleMessage *>(body)->id = ++inbox.nextId; },
      [&](const void *) { return ++inbox.received; });
  link.Attach();
  std::vector<double> samples;
  for (int i = 0; i < kRoundTrips; ++i) {
    // A new body for every trip, since posting writes the message id into it.
    ModuleMessage body = Request(252);
    // Must be read before posting. A quick reply could otherwise already be part of the starting
    // value, and the wait below would never end. Only one request is under way at a time, so any
    // change means this one is back.
    const int before = inbox.received.load();
    const auto start = Clock::now();
    link.PostModuleMessage(&body);
    while (inbox.received.load() == before) std::this_thread::yield();
    samples.push_back(Micros(Clock::now() - start));
  }
  return Summarise(samples);
}

Percentiles SteppedRoundTrips() {
  Inbox inbox;
  CLogicMdl router(false);
  CUiModuleLink link(
      &router, [&](void *body) { static_cast<ModuleMessage *>(body)->id = ++inbox.nextId; },
      [&](const void *) { return ++inbox.received; });
  link.Attach();
  // The module that has to be stepped by hand, so it must be the one the router hands this request
  // to.
  CProcessBase *module = router.Module(MODULE_CONFIGURE);
  std::vector<double> samples;
  for (int i = 0; i < kRoundTrips * 50; ++i) {
    ModuleMessage body = Request(252);
    const auto start = Clock::now();
    link.PostModuleMessage(&body);
    // The three steps follow the message: the router passes the request on, the module answers,
    // and the router carries the answer to the inbox. In another order a step would find nothing
    // to do and the trip would stay incomplete.
    router.ProcessOne();
    module->ProcessOne();
    router.ProcessOne();
    samples.push_back(Micros(Clock::now() - start));
  }
  return Summarise(samples);
}

void RoundTrip() {
  const Percentiles stepped = SteppedRoundTrips();
  const Percentiles threaded = ThreadedRoundTrips();
  std::printf("round trip UI -> router -> module -> router -> inbox (%d requests)\n", kRoundTrips);
  std::printf("  threaded: median %.1f us, p99 %.1f us (longest idle wait %d ms per thread)\n",
              threaded.median, threaded.p99, CProcessBase::kLongestIdleWaitMs);
  std::printf("  stepped reference: median %.2f us, p99 %.2f us\n", stepped.median, stepped.p99);
  std::printf("  ratio threaded/stepped: median %.0fx, p99 %.0fx\n",
              threaded.median / stepped.median, threaded.p99 / stepped.p99);
}

void Lookup() {
  void *module = zplatform::loadLibrary(QStringLiteral(ZORV_BENCH_PLUGIN));
  if (!module) {
    std::printf("look-up: %s not found\n", ZORV_BENCH_PLUGIN);
    return;
  }
  // Works on the same library handle as the cached pointer, so the loops end in the same export
  // and differ only in how they find it.
  CPlaySdkInterface player(0, module);
  // Has to match the export's real signature, float from LONG. The function is found by its name
  // as text, so the compiler can't check this.
  typedef float (*GetPlayPosFn)(LONG);
  const auto cached = BindSdkExport<GetPlayPosFn>(module, "PlayApi_GetPlayPos");
  // Volatile, so the compiler must keep every addition and can't drop the loops. This cost and the
  // loop's own are part of all three figures.
  volatile float sink = 0;

  auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) sink = sink + cached(i & 7);
  // Microseconds times 1,000 over the number of calls gives nanoseconds per call: 4,000 us for
  // 2,000,000 calls is 2 ns.
  const double cachedNs = Micros(Clock::now() - start) * 1000.0 / kCalls;

  start = Clock::now();
  for (int i = 0; i < kCalls; ++i) sink = sink + player.GetPlayPos(i & 7);
  const double boundNs = Micros(Clock::now() - start) * 1000.0 / kCalls;

  // Built once before the timer starts, so creating the string is not counted, only looking it up.
  const QString name = QStringLiteral("PlayApi_GetPlayPos");
  start = Clock::now();
  for (int i = 0; i < kCalls; ++i)
    sink = sink + reinterpret_cast<GetPlayPosFn>(ResolveSdkExport(module, name))(i & 7);
  const double textNs = Micros(Clock::now() - start) * 1000.0 / kCalls;

  std::printf("export call (%d calls)\n", kCalls);
  std::printf("  cached pointer: %.1f ns/call\n", cachedNs);
  std::printf("  look-up by name at every call: %.1f ns/call (%.1fx)\n", boundNs,
              boundNs / cachedNs);
  std::printf("  look-up from a QString name: %.1f ns/call (%.1fx)\n", textNs, textNs / cachedNs);
}

}  // namespace

int main() {
  // Both parts only print. The exit code stays 0 whatever the ratios are, and also when the plugin
  // can't be loaded.
  RoundTrip();
  Lookup();
  return 0;
}
