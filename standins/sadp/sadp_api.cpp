// Sadp stand-in: a listening thread that asks the simulator's directory for
// the Hcbridge-family devices on the "LAN" and reports each answer.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "fixedtext.h"
#include "sadp.h"
#include "simwire.h"
#include "zcrashdump.h"

namespace {

// Upper limit for the device count read from one reply.
constexpr int kMaxAnswers = 256;

// One mutex guards all the state shared by the API calls and the listening thread. running stays
// true until SADP_Stop has joined the thread, so a start in between is refused.
struct Listener {
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  bool running = false;  // under mutex
  bool stopping = false;
  uint32_t intervalSeconds = 60;
  SadpFoundCallback callback = nullptr;
  void *user = nullptr;
};

Listener &listener() {
  static Listener l;
  return l;
}

// The simulator's directory: 127.0.1.254:8888 unless ZORV_SIMDEV_DIRECTORY
// ("address:port") says otherwise.
void directory(std::string *host, uint16_t *port) {
  const char *env = std::getenv("ZORV_SIMDEV_DIRECTORY");
  // A value that does not parse falls back to the default address below.
  if (env && simwire::splitHostPort(env, host, port)) return;
  *host = "127.0.1.254";
  *port = 8888;
}

int32_t sadpType(const std::string &type) {
  static const struct {
    const char *text;
    int32_t type;
  } kTypes[] = {{"DVR", 100}, {"ZUD", 2203}, {"IPC", 45}, {"HVR", 8}, {"IVR", 9}, {"MVR", 10}};
  for (const auto &t : kTypes)
    if (type == t.text) return t.type;
  // An unknown type text is reported like a DVR.
  return 100;
}

// Makes one connection per round. A failed connection or a bad reply just ends the round, and
// run() asks again after the interval.
void askOnce(Listener &l) {
  std::string host;
  uint16_t port = 0;
  directory(&host, &port);
  const int fd = simwire::tcpConnect(host, port, 2000);
  if (fd < 0) return;
  simwire::Fields f;
  f.set("family", "Hcbridge");
  simwire::Message reply;
  const bool ok = simwire::sendMessage(fd, simwire::MsgSearch, 1, f) &&
                  simwire::readMessage(fd, &reply, 3000) && reply.status() == simwire::StatusOk;
  // The reply is complete in memory by now, so slow callbacks do not keep the connection open.
  simwire::closeSocket(fd);
  if (!ok) return;
  const int count = static_cast<int>(reply.fields.number("count", 0, 0, kMaxAnswers));
  for (int i = 0; i < count; ++i) {
    const std::string k = std::to_string(i);
    const simwire::Fields &r = reply.fields;
    SadpDevice d;
    // Fields that the reply does not supply, such as mask, firmware and mac, stay zero.
    std::memset(&d, 0, sizeof d);
    adaptercommon::CopyText(d.deviceName, r.text("name" + k).c_str());
    adaptercommon::CopyText(d.serial, r.text("serial" + k).c_str());
    adaptercommon::CopyText(d.address, r.text("address" + k).c_str());
    adaptercommon::CopyText(d.displayText, r.text("name" + k).c_str());
    d.deviceType = sadpType(r.text("type" + k));
    d.port = static_cast<int32_t>(r.number("port" + k, 0, 0, 65535));
    // Taken anew for each device, so a stop can come between two answers and the rest are dropped.
    std::unique_lock<std::mutex> lock(l.mutex);
    if (l.stopping) return;
    // The callback runs under the lock, so that SADP_Stop waits for it.
    l.callback(&d, l.user);
  }
}

void run(Listener &l) {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  for (;;) {
    askOnce(l);
    std::unique_lock<std::mutex> lock(l.mutex);
    // The wait releases the mutex, which lets SADP_Stop set the flag. The predicate ends it at
    // once if stopping was set during askOnce().
    l.wake.wait_for(lock, std::chrono::seconds(l.intervalSeconds), [&] { return l.stopping; });
    if (l.stopping) return;
  }
}

}  // namespace

extern "C" {

SADP_API int32_t SADP_Start_V30(SadpFoundCallback callback, int32_t /*mode*/, void *user) {
  Listener &l = listener();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (l.running || !callback) return 0;
  l.running = true;
  // An earlier SADP_Stop leaves this true, and the new thread would end at once.
  l.stopping = false;
  l.callback = callback;
  l.user = user;
  l.thread = std::thread([&l] { run(l); });
  return 1;
}

SADP_API int32_t SADP_SetAutoRequestInterval(uint32_t seconds) {
  if (seconds < 1 || seconds > 3600) return 0;
  Listener &l = listener();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.intervalSeconds = seconds;
  l.wake.notify_all();
  return 1;
}

SADP_API int32_t SADP_Stop() {
  Listener &l = listener();
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.running) return 0;
    l.stopping = true;
    l.wake.notify_all();
  }
  // Joined with the mutex released, since the thread needs it to see stopping; holding it here
  // would deadlock.
  if (l.thread.joinable()) l.thread.join();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.running = false;
  l.callback = nullptr;
  l.user = nullptr;
  return 1;
}

}  // extern "C"
