// bench_netbridge_live [SECONDS]: 16 live streams (4 devices x 4 channels,
// main stream) from an in-process simulator, counted first straight from the
// simulator's sockets (the reference), then through libNetbridge.so's stream
// callback. Prints both rates and their ratio.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "adapterlib.h"
#include "benchworld.h"
#include "simulator.h"
#include "simwire.h"
#include "zframe.h"

namespace {

constexpr int kDevices = 4;
constexpr int kChannelsPerDevice = 4;
// Comes to 4 x 4 = 16, the number of readers that must report ready before the reference is
// measured.
constexpr int kStreams = kDevices * kChannelsPerDevice;

// Counts video frames of one socket stream until `stop`.
void readStream(const std::string &address, uint16_t port, int channel, std::atomic<bool> *stop,
                std::atomic<long long> *frames, std::atomic<int> *ready) {
  // The login connection stays open beside the stream's own connection until counting ends,
  // because the stream is opened under the session this login returns.
  const int session = simwire::tcpConnect(address, port, 5000);
  simwire::Fields login;
  login.set("user", "admin");
  login.set("password", "bench-pass");
  login.set("via", "direct");
  simwire::Message reply;
  // The checks run left to right, so nothing is sent on a failed connect and the status is looked
  // at only once a reply has arrived. A failure returns without raising `ready`, and main then
  // waits out its deadline.
  if (session < 0 || !simwire::sendMessage(session, simwire::MsgLogin, 1, login) ||
      !simwire::readMessage(session, &reply, 5000) || reply.status() != 0) {
    fprintf(stderr, "bench: reference login failed\n");
    simwire::closeSocket(session);
    return;
  }
  const int fd = simwire::tcpConnect(address, port, 5000);
  simwire::Fields open;
  // Must be taken from the login reply here, before the next readMessage reuses `reply` for the
  // stream's answer.
  open.set("session", reply.fields.text("session"));
  open.set("channel", channel);
  open.set("stream", 0);
  open.set("audio", 1);
  if (fd < 0 || !simwire::sendMessage(fd, simwire::MsgStreamOpen, 2, open) ||
      !simwire::readMessage(fd, &reply, 5000) || reply.status() != 0) {
    fprintf(stderr, "bench: reference stream open failed\n");
    simwire::closeSocket(fd);
    simwire::closeSocket(session);
    return;
  }
  // Raised only once the device has accepted the stream, so main does not start timing while
  // logins are still under way.
  ++*ready;
  zframe::Parser parser;
  zframe::Parser::Frame frame;
  std::vector<uint8_t> buffer(64 * 1024);
  // The flag is seen only between reads. A reader blocked in recv is released by main dropping the
  // device's connections.
  while (!*stop) {
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    parser.feed(buffer.data(), static_cast<size_t>(n));
    // Reads do not follow frame boundaries: one may bring several frames or only part of one, so
    // the parser is drained after each feed and the rest waits for more bytes.
    while (parser.next(&frame))
      if (frame.header.kind == zframe::KindVideo) ++*frames;
  }
  simwire::closeSocket(fd);
  simwire::closeSocket(session);
}

std::atomic<long long> g_adapterFrames{0};

void onStream(int32_t, int32_t, const char *buffer, int32_t size, void *) {
  // One framed unit per call: look at its header only.
  if (size >= static_cast<int32_t>(sizeof(zframe::Header))) {
    zframe::Header h;
    // Copied out because a char buffer need not be aligned for a Header.
    memcpy(&h, buffer, sizeof h);
    if (zframe::isValid(h) && h.kind == zframe::KindVideo) ++g_adapterFrames;
  }
}

// Uses the steady clock, so a change of the system time cannot distort a rate.
double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char **argv) {
  // Text that is not a number gives 0 from atoi and is raised to 1, so the measured time is never
  // zero.
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  simdev::Simulator sim(BenchWorld(simdev::Family::Netbridge, kDevices, kChannelsPerDevice));
  std::string error;
  if (!sim.start(true, &error)) {
    fprintf(stderr, "bench: simulator: %s\n", error.c_str());
    return 1;
  }
  std::vector<simdev::Device *> devices = sim.devices();

  // Reference: straight from the sockets.
  std::atomic<bool> stop{false};
  std::atomic<long long> refFrames{0};
  std::atomic<int> ready{0};
  std::vector<std::thread> readers;
  for (simdev::Device *d : devices)
    for (int ch = 0; ch < kChannelsPerDevice; ++ch)
      readers.emplace_back(readStream, d->boundAddress(), d->boundPort(), ch, &stop, &refFrames,
                           &ready);
  // The deadline keeps a reader that failed to log in from holding up the bench forever.
  const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ready < kStreams && std::chrono::steady_clock::now() < readyBy)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Drops the frames that early streams delivered while later ones were still opening.
  refFrames = 0;
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  // Divides by the time really elapsed, as a sleep may overrun: 1200 frames in 3.01 s give 398.7
  // frames/s, not 400.
  const double refRate = static_cast<double>(refFrames.load()) / secondsSince(start);
  // Set before the connections are dropped and the readers joined; the simulator itself keeps
  // running for the adapter's turn.
  stop = true;
  for (simdev::Device *d : devices) d->dropConnections();
  for (auto &t : readers) t.join();

  // Through the adapter, loaded by path as the engine loads it.
  AdapterLib lib;
  QString loadError;
  if (!lib.load(QString(ZORV_RUN_DIR) + "/bin/SDK/Netbridge/libNetbridge.so", &loadError)) {
    fprintf(stderr, "bench: %s\n", qPrintable(loadError));
    return 1;
  }
  KVAR_CALL(lib, Kvar_InitSDK, int32_t(1));
  std::vector<std::pair<int32_t, int32_t>> lives;  // (login, live handle)
  for (simdev::Device *d : devices) {
    const int32_t login = BenchLogin(lib, *d);
    if (!login) return 1;
    int32_t err = 0;
    for (int ch = 0; ch < kChannelsPerDevice; ++ch) {
      // The user pointer is not read by onStream; all streams add to the one global counter.
      const int32_t live = KVAR_CALL(lib, Kvar_StartRealPlay, login, int32_t(ch), int32_t(0),
                                     int32_t(0), &onStream, static_cast<void *>(&lib), &err);
      if (!live) {
        fprintf(stderr, "bench: adapter live start failed (error %d)\n", err);
        return 1;
      }
      lives.emplace_back(login, live);
    }
  }
  // Let every stream deliver its first frames before counting.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  g_adapterFrames = 0;
  start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double adapterRate = static_cast<double>(g_adapterFrames.load()) / secondsSince(start);
  // The pairs hold the login first, while the stop call takes the live handle first.
  for (const auto &l : lives) KVAR_CALL(lib, Kvar_StopRealPlay, l.second, l.first, int32_t(0));
  // Each login fills four consecutive entries, so stepping by four (0, 4, 8, 12) logs each device
  // out once.
  for (size_t i = 0; i < lives.size(); i += kChannelsPerDevice)
    KVAR_CALL(lib, Kvar_Logout, lives[i].first);

  printf("streams=%d seconds=%d\n", kStreams, seconds);
  printf("reference (simulator sockets): %.1f frames/s\n", refRate);
  printf("adapter stream callback:       %.1f frames/s\n", adapterRate);
  printf("ratio adapter/reference: %.3f\n", refRate > 0 ? adapterRate / refRate : 0.0);
  sim.stop();
  return 0;
}
