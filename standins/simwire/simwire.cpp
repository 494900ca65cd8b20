/*
 * Turns key=value lists into length-prefixed messages and moves them over IPv4 TCP sockets.
 * sendMessage encodes a Fields list, puts a header before it and hands both to sendAll.
 * readMessage runs the other way: it reads the header, checks it, reads exactly the declared body
 * and lets Fields::decode parse it under the size limits. Connections come from tcpConnect or from
 * tcpListen followed by tcpAccept, and the caller owns each descriptor until closeSocket. Failures
 * show only as false or -1, and the functions share no state beyond the descriptors and objects
 * passed in.
 */
#include "simwire.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace simwire {

// Replaces the value in place, so a key keeps its first position in the encoded body; a new key
// goes to the end.
void Fields::set(const std::string &key, const std::string &value) {
  for (auto &item : m_items)
    if (item.first == key) {
      item.second = value;
      return;
    }
  m_items.emplace_back(key, value);
}

bool Fields::has(const std::string &key) const {
  for (const auto &item : m_items)
    if (item.first == key) return true;
  return false;
}

std::string Fields::text(const std::string &key, const std::string &fallback) const {
  for (const auto &item : m_items)
    if (item.first == key) return item.second;
  return fallback;
}

// The fallback stands in for every failure: absent key, empty text, trailing characters, overflow
// or a value outside min to max. A caller who must tell these apart needs has() or text().
long long Fields::number(const std::string &key, long long fallback, long long min,
                         long long max) const {
  if (!has(key)) return fallback;
  const std::string v = text(key);
  // Twenty characters hold the longest 64-bit value, a sign and 19 digits. Empty text needs its
  // own test because strtoll would stop at the terminator and yield 0 as if it were a number.
  if (v.empty() || v.size() > 20) return fallback;
  char *end = nullptr;
  errno = 0;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < min || n > max) return fallback;
  return n;
}

std::string Fields::encode() const {
  std::string out;
  for (const auto &item : m_items) {
    out += item.first;
    out += '=';
    // Values are one line each: line breaks would split the field.
    for (char c : item.second) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
  }
  return out;
}

// Clears the list first, so after a failure it holds just the fields parsed before the bad line. A
// repeated key is stored twice, and lookups return the first.
bool Fields::decode(const char *data, size_t size) {
  m_items.clear();
  size_t pos = 0;
  while (pos < size) {
    const void *nl = std::memchr(data + pos, '\n', size - pos);
    // A last line without a line break runs to the end of the data; pos then becomes size + 1,
    // which ends the loop.
    const size_t end = nl ? static_cast<size_t>(static_cast<const char *>(nl) - data) : size;
    const std::string line(data + pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    // The first '=' splits the line, so a value may contain more of them: "a=b=c" gives key "a"
    // and value "b=c". An empty key is refused.
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq > kMaxKeyBytes) return false;
    if (line.size() - eq - 1 > kMaxValueBytes) return false;
    if (line.find('\0') != std::string::npos) return false;
    if (m_items.size() >= kMaxFields) return false;
    m_items.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return true;
}

std::string toHex(const void *data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  const auto *p = static_cast<const uint8_t *>(data);
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kDigits[p[i] >> 4];
    out[2 * i + 1] = kDigits[p[i] & 15];
  }
  return out;
}

// Each digit pair makes one byte: "3f" gives 3 << 4 | 15 = 63. The size is checked before the
// output is resized. A bad digit stops the loop and leaves the output partly filled, so use it
// only after true.
bool fromHex(const std::string &text, std::vector<uint8_t> *out) {
  if (text.size() % 2 || text.size() / 2 > kMaxBlockBytes) return false;
  auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out->resize(text.size() / 2);
  for (size_t i = 0; i < out->size(); ++i) {
    const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    (*out)[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

// Accepts dotted IPv4 text and the one name "localhost"; no name lookup takes place, so any other
// host name fails here.
static bool toAddr(const std::string &address, uint16_t port, sockaddr_in *sa) {
  std::memset(sa, 0, sizeof *sa);
  sa->sin_family = AF_INET;
  sa->sin_port = htons(port);
  const std::string host = address == "localhost" ? std::string("127.0.0.1") : address;
  return inet_pton(AF_INET, host.c_str(), &sa->sin_addr) == 1;
}

int tcpListen(const std::string &address, uint16_t port, uint16_t *boundPort) {
  sockaddr_in sa;
  if (!toAddr(address, port, &sa)) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  if (boundPort) {
    // With port 0 the system picks the port at bind, so the number has to be read back from the
    // socket.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    *boundPort = ntohs(sa.sin_port);
  }
  return fd;
}

int tcpConnect(const std::string &address, uint16_t port, int timeoutMs) {
  sockaddr_in sa;
  if (!toAddr(address, port, &sa)) return -1;
  // Non-blocking during the connect only, so that poll can bound the wait; a blocking connect
  // would follow the system's own timeout.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    rc = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    int err = 0;
    socklen_t len = sizeof err;
    // A writable socket only means the attempt has ended. SO_ERROR tells whether it succeeded, for
    // example 0 against ECONNREFUSED. A poll timeout (0) or error (-1) counts as failure too.
    if (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
      rc = 0;
    else
      rc = -1;
  }
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

int tcpAccept(int listener) {
  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    // A signal or a peer that gave up before being accepted says nothing about the listener, so
    // the loop carries on; other errors end it.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return -1;
  }
}

bool sendAll(int fd, const void *data, size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
    // process. send may take only part of the data, hence the loop.
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

using Clock = std::chrono::steady_clock;

// Reads exactly `size` bytes before `deadline` (none: wait for ever). A peer
// that sends one byte at a time cannot stretch the wait.
bool recvUntil(int fd, char *p, size_t size, const Clock::time_point *deadline) {
  while (size > 0) {
    if (deadline) {
      // The remaining time is worked out anew on each pass, so partial reads and interrupted polls
      // use up the same budget. With 5000 ms allowed and 4900 gone, the next poll waits at most
      // 100.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd pfd{fd, POLLIN, 0};
      const int rc = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, INT32_MAX)));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) return false;
    }
    const ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed the connection, which is a failure here because bytes are still
    // owed.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool recvAll(int fd, void *data, size_t size, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  return recvUntil(fd, static_cast<char *>(data), size, timeoutMs >= 0 ? &deadline : nullptr);
}

uint32_t maxBodyOf(uint16_t type) {
  // Dropping the reply bit gives a request and its reply one limit: 0x8001 becomes 0x0001, the
  // login type. Unlisted types get the largest limit.
  switch (type & ~kReplyBit) {
    case MsgConfigGet:
    case MsgConfigSet:
    case MsgSearchConfig:
    case MsgPictureGet:
      return kMaxBodyBytes;
    case MsgRecordFind:
    case MsgPictureFind:
    case MsgSearch:
    case MsgHcCruiseSet:
    case MsgHcCruiseGet:
    case MsgHcTrack:
      return kMaxListBodyBytes;
    case MsgLogin:
    case MsgLogout:
    case MsgKeepAlive:
    case MsgAlarmSubscribe:
    case MsgAlarmUnsubscribe:
    case MsgAlarmEvent:
    case MsgStreamOpen:
    case MsgKeyFrame:
    case MsgAudioEnable:
    case MsgPtz:
    case MsgClick:
    case MsgPlaybackOpen:
    case MsgPlaybackControl:
    case MsgDeviceControl:
    case MsgTalkOpen:
    case MsgP2PResolve:
    case MsgRelayBest:
    case MsgRelayLogin:
    case MsgRelayMap:
    case MsgRelayUnmap:
    case MsgDdnsResolve:
      return kMaxSmallBodyBytes;
    default:
      return kMaxBodyBytes;
  }
}

void closeSocket(int fd) {
  if (fd >= 0) ::close(fd);
}

void shutdownSocket(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// Header and body go out from one buffer through one sendAll call. The header fields are copied in
// host byte order, and readMessage does no conversion either.
bool sendMessage(int fd, uint16_t type, uint32_t sequence, const Fields &fields) {
  const std::string body = fields.encode();
  if (body.size() > kMaxBodyBytes) return false;
  MsgHeader h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.type = type;
  h.flags = 0;
  h.sequence = sequence;
  h.length = static_cast<uint32_t>(body.size());
  std::string out(reinterpret_cast<const char *>(&h), sizeof h);
  out += body;
  return sendAll(fd, out.data(), out.size());
}

// After false the stream may stand in the middle of a message, so the next read could not find a
// header reliably. The type and sequence are already set when only the field parsing fails.
bool readMessage(int fd, Message *message, int timeoutMs) {
  // One deadline for the whole message, header and body.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const Clock::time_point *until = timeoutMs >= 0 ? &deadline : nullptr;
  MsgHeader h;
  if (!recvUntil(fd, reinterpret_cast<char *>(&h), sizeof h, until)) return false;
  // The declared length is checked before the body is allocated, so a peer cannot demand memory
  // beyond the limit for its message type.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.length > maxBodyOf(h.type))
    return false;
  std::string body(h.length, '\0');
  if (h.length && !recvUntil(fd, &body[0], h.length, until)) return false;
  message->type = h.type;
  message->sequence = h.sequence;
  return message->fields.decode(body.data(), body.size());
}

// Splits at the last colon and writes the outputs only on success. The host part is not checked
// beyond being non-empty.
bool splitHostPort(const std::string &text, std::string *host, uint16_t *port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string p = text.substr(colon + 1);
  // Five digits at most keep strtol far from overflow; 99999 passes here and is refused by the
  // range test below.
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long n = std::strtol(p.c_str(), nullptr, 10);
  if (n <= 0 || n > 65535) return false;
  *host = text.substr(0, colon);
  *port = static_cast<uint16_t>(n);
  return true;
}

}  // namespace simwire
