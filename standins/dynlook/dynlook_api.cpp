// Dynlook stand-in: each connection is a link to the simulator's directory;
// a query is one ddns-resolve exchange on it.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "dynlook.h"
#include "simwire.h"

namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kDefaultQueryTimeoutMs = 6000;
constexpr size_t kMaxAddressBytes = 255;
// One byte of the 64-byte field is kept for the terminator, so a serial number has at most 63
// bytes.
constexpr size_t kMaxSerialBytes = sizeof(DYNLOOK_DEVICE_RECORD::serial) - 1;

// The socket is closed when the last shared_ptr goes, so its descriptor cannot be reused while a
// query still works on it.
struct Connection {
  int fd = -1;
  std::mutex mutex;  // one query at a time
  uint32_t sequence = 1;
  ~Connection() { simwire::closeSocket(fd); }
};

// Guards the map and the next handle. It is never held during network traffic, so a slow server on
// one connection does not block the others.
std::mutex g_mutex;
std::map<int32_t, std::shared_ptr<Connection>> g_connections;
int32_t g_nextHandle = 1;

std::shared_ptr<Connection> find(int32_t handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_connections.find(handle);
  return it == g_connections.end() ? nullptr : it->second;
}

// Copies a text into a fixed field, cut and NUL-terminated; false when it
// does not fit.
bool copyField(char *field, size_t size, const std::string &text) {
  // A text that is too long leaves the field untouched: 63 bytes fit a 64-byte field, 64 do not.
  if (text.size() >= size) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return true;
}

}  // namespace

DYNLOOK_API int32_t Dynlook_ConnectDDNSServer(const char *address, int32_t port) {
  if (!address || port <= 0 || port > 65535) return -1;
  const std::string host(address, strnlen(address, kMaxAddressBytes));
  const int fd = simwire::tcpConnect(host, static_cast<uint16_t>(port), kConnectTimeoutMs);
  if (fd < 0) return -1;
  auto c = std::make_shared<Connection>();
  c->fd = fd;
  std::lock_guard<std::mutex> lock(g_mutex);
  const int32_t handle = g_nextHandle++;
  if (g_nextHandle <= 0) g_nextHandle = 1;
  g_connections[handle] = c;
  return handle;
}

DYNLOOK_API int32_t Dynlook_QueryDevByID(int32_t handle, const char *serial, void *record,
                                         int32_t timeoutMs) {
  if (!serial || !record) return DYNLOOK_ERR_ARGUMENT;
  const std::shared_ptr<Connection> c = find(handle);
  if (!c) return DYNLOOK_ERR_HANDLE;
  // One byte more than allowed is looked at, so a 70-byte serial number becomes 64 bytes here and
  // is refused instead of being cut to another device's number.
  const std::string id(serial, strnlen(serial, kMaxSerialBytes + 1));
  if (id.empty() || id.size() > kMaxSerialBytes) return DYNLOOK_ERR_ARGUMENT;

  simwire::Fields ask;
  ask.set("serial", id);
  simwire::Message reply;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    const uint32_t seq = c->sequence++;
    if (!simwire::sendMessage(c->fd, simwire::MsgDdnsResolve, seq, ask)) return DYNLOOK_ERR_SEND;
    // A reply to an earlier query that timed out may still arrive; its older sequence number gets
    // it skipped. The timeout applies to each message read.
    do {
      if (!simwire::readMessage(c->fd, &reply, timeoutMs > 0 ? timeoutMs : kDefaultQueryTimeoutMs))
        return DYNLOOK_ERR_TIMEOUT;
    } while (reply.sequence != seq);
  }
  if (reply.status() == simwire::StatusUnknownId) return DYNLOOK_ERR_NOT_FOUND;
  if (reply.status() != simwire::StatusOk) return DYNLOOK_ERR_ANSWER;

  // The answer is built in a local record, so the caller's record stays untouched on every error.
  DYNLOOK_DEVICE_RECORD out;
  std::memset(&out, 0, sizeof out);
  const long long port = reply.fields.number("port", 0, 1, 65535);
  if (port == 0 || !copyField(out.address, sizeof out.address, reply.fields.text("address")))
    return DYNLOOK_ERR_ANSWER;
  copyField(out.serial, sizeof out.serial, id);
  out.online = 1;
  out.port = static_cast<int32_t>(port);
  out.dataPort = static_cast<int32_t>(port);
  std::memcpy(record, &out, sizeof out);
  return DYNLOOK_OK;
}

DYNLOOK_API int32_t Dynlook_Close(int32_t handle) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_connections.find(handle);
    if (it == g_connections.end()) return DYNLOOK_ERR_HANDLE;
    c = it->second;
    // Once erased, the handle finds no connection for new queries, and a second close returns
    // DYNLOOK_ERR_HANDLE.
    g_connections.erase(it);
  }
  // A query still running on another thread keeps the connection alive until
  // it returns; wake it now.
  simwire::shutdownSocket(c->fd);
  return DYNLOOK_OK;
}
