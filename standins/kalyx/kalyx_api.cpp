// Kalyx stand-in: mapping servers are connections to the simulator's
// directory; a mapping asks it for a loopback port that reaches the device
// as a relayed connection.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kalyx.h"
#include "simwire.h"

namespace {

// One logged-in connection to a mapping server. The mutex covers the socket and the sequence
// counter, so that two threads cannot take each other's replies.
struct Server {
  int fd = -1;
  std::mutex mutex;  // one request at a time
  uint32_t sequence = 1;
};

// Guards the map and the handle counter. It is held only for a lookup or an insert, so a slow
// request to one server does not hold up calls to another.
std::mutex g_mutex;
std::map<int32_t, std::shared_ptr<Server>> g_servers;
int32_t g_nextHandle = 1;

// ZORV_SIMDEV_DIRECTORY, when set, takes the place of the relay's address:
// tests run the simulator on ephemeral ports.
void relayEndpoint(const char *address, int32_t port, std::string *host, uint16_t *p) {
  const char *env = std::getenv("ZORV_SIMDEV_DIRECTORY");
  // A variable that is set but cannot be split into host and port is ignored, and the caller's
  // address is used.
  if (env && simwire::splitHostPort(env, host, p)) return;
  *host = address ? std::string(address, strnlen(address, 256)) : std::string();
  *p = static_cast<uint16_t>(port);
}

// Returns a shared reference, so the Server outlives the lookup without g_mutex being held.
std::shared_ptr<Server> find(int32_t handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_servers.find(handle);
  return it == g_servers.end() ? nullptr : it->second;
}

// Tests the connection without waiting and without sending. No pending event counts as alive. If
// something is readable, one byte is peeked: a result of 0 means the peer has closed, while real
// data stays queued for the next exchange.
bool alive(int fd) {
  pollfd p{fd, POLLIN, 0};
  const int rc = ::poll(&p, 1, 0);
  if (rc == 0) return true;
  if (rc < 0) return false;
  if (p.revents & (POLLHUP | POLLERR)) return false;
  char b;
  return ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// Sends a request and reads until the reply with its sequence number arrives. If request 5 timed
// out and its answer comes during request 6, that answer is skipped. The wait applies to each
// read, so skipped messages can stretch the total. A read that fails for any reason gives
// KALYX_ERR_TIMEOUT.
int32_t exchange(Server &s, uint16_t type, const simwire::Fields &f, int waitMs,
                 simwire::Message *reply) {
  std::lock_guard<std::mutex> lock(s.mutex);
  const uint32_t seq = s.sequence++;
  if (!simwire::sendMessage(s.fd, type, seq, f)) return KALYX_ERR_CONNECT;
  do {
    if (!simwire::readMessage(s.fd, reply, waitMs)) return KALYX_ERR_TIMEOUT;
  } while (reply->sequence != seq);
  return KALYX_OK;
}

// Only an unknown id keeps its own code; every other failure status becomes KALYX_ERR_REFUSED.
int32_t statusToResult(int status) {
  switch (status) {
    case simwire::StatusOk:
      return KALYX_OK;
    case simwire::StatusUnknownId:
      return KALYX_ERR_UNKNOWN_ID;
    case simwire::StatusBadPassword:
    case simwire::StatusNotLoggedIn:
      return KALYX_ERR_REFUSED;
    default:
      return KALYX_ERR_REFUSED;
  }
}

}  // namespace

extern "C" {

int32_t CheckSrvConnState(int32_t server) {
  auto s = find(server);
  if (!s) return KALYX_STATE_NONE;
  // Waits for a running exchange on this server, so the check can take as long as that request
  // does.
  std::lock_guard<std::mutex> lock(s->mutex);
  return alive(s->fd) ? KALYX_STATE_CONNECTED : KALYX_STATE_NONE;
}

int32_t GetBestSrv(const char *relayAddress, int32_t relayPort, char *serverAddress,
                   uint16_t *serverPort) {
  // The relay address and port must be valid even when the environment variable replaces them.
  if (!relayAddress || !serverAddress || !serverPort || relayPort <= 0 || relayPort > 65535)
    return KALYX_ERR_ARGUMENT;
  std::string host;
  uint16_t port = 0;
  relayEndpoint(relayAddress, relayPort, &host, &port);
  const int fd = simwire::tcpConnect(host, port, 3000);
  if (fd < 0) return KALYX_ERR_CONNECT;
  simwire::Message reply;
  // This value stands if the send or the read fails, since only a received reply replaces it.
  int32_t rc = KALYX_ERR_TIMEOUT;
  if (simwire::sendMessage(fd, simwire::MsgRelayBest, 1, simwire::Fields()) &&
      simwire::readMessage(fd, &reply, 3000)) {
    rc = statusToResult(reply.status());
    const std::string address = reply.fields.text("address");
    const long long p = reply.fields.number("port", 0, 1, 65535);
    // An accepted reply still needs a usable address and port. The limit of 32 leaves room for the
    // NUL in the 33 bytes cleared below: a 32-character address fills bytes 0 to 31 and byte 32
    // stays 0.
    if (rc == KALYX_OK && (address.empty() || address.size() > 32 || p == 0))
      rc = KALYX_ERR_REFUSED;
    if (rc == KALYX_OK) {
      std::memset(serverAddress, 0, 33);
      std::memcpy(serverAddress, address.data(), address.size());
      *serverPort = static_cast<uint16_t>(p);
    }
  }
  simwire::closeSocket(fd);
  return rc;
}

// Connects and logs in before a handle exists, so find only returns servers that accepted the
// login. Every failure gives 0, which is free for this because handles start at 1. The last
// parameter is ignored.
int32_t CreateDevNetPortServer(const char *serverAddress, int32_t serverPort, const char *loginName,
                               const char *password, int32_t) {
  if (!serverAddress || !loginName || !password || serverPort <= 0 || serverPort > 65535) return 0;
  auto s = std::make_shared<Server>();
  s->fd = simwire::tcpConnect(std::string(serverAddress, strnlen(serverAddress, 33)),
                              static_cast<uint16_t>(serverPort), 3000);
  if (s->fd < 0) return 0;
  simwire::Fields f;
  f.set("user", std::string(loginName, strnlen(loginName, 64)));
  f.set("password", std::string(password, strnlen(password, 64)));
  simwire::Message reply;
  if (exchange(*s, simwire::MsgRelayLogin, f, 3000, &reply) != KALYX_OK ||
      reply.status() != simwire::StatusOk) {
    // The Server has no destructor that closes its socket, so it is closed here by hand.
    simwire::closeSocket(s->fd);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  const int32_t handle = g_nextHandle++;
  g_servers[handle] = s;
  return handle;
}

int32_t AddPortByChNo(int32_t server, const char *id, int32_t channel, uint16_t *localPort,
                      int32_t waitMs) {
  auto s = find(server);
  if (!s) return KALYX_ERR_BAD_HANDLE;
  if (!id || !*id || !localPort) return KALYX_ERR_ARGUMENT;
  simwire::Fields f;
  f.set("id", std::string(id, strnlen(id, 64)));
  f.set("channel", channel);
  simwire::Message reply;
  // A wait of 0 or less is raised to 1 millisecond.
  const int32_t rc = exchange(*s, simwire::MsgRelayMap, f, std::max(1, waitMs), &reply);
  // Two kinds of failure are told apart: rc reports that the exchange itself failed, the reply's
  // status that the server declined.
  if (rc != KALYX_OK) return rc;
  if (reply.status() != simwire::StatusOk) return statusToResult(reply.status());
  const long long p = reply.fields.number("port", 0, 1, 65535);
  // The default of 0 lies outside the valid range 1 to 65535, so it marks a reply without a usable
  // port; localPort is then left untouched.
  if (!p) return KALYX_ERR_REFUSED;
  *localPort = static_cast<uint16_t>(p);
  return KALYX_OK;
}

// The port is not checked here; the server's status decides whether the removal succeeded.
int32_t DelPort(int32_t server, int32_t localPort) {
  auto s = find(server);
  if (!s) return KALYX_ERR_BAD_HANDLE;
  simwire::Fields f;
  f.set("port", localPort);
  simwire::Message reply;
  const int32_t rc = exchange(*s, simwire::MsgRelayUnmap, f, 3000, &reply);
  if (rc != KALYX_OK) return rc;
  return statusToResult(reply.status());
}

}  // extern "C"
