#pragma once
// The simulator's wire protocol (PROTOCOL.md in standins/simdev): a 16-byte
// message header followed by a body of "key=value" lines. Shared by the
// simulator and the device SDK stand-ins; no Qt, no FFmpeg.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace simwire {

constexpr char kMagic[4] = {'Z', 'S', 'I', 'M'};
// Bounds applied to everything read from a peer.
// Configuration blocks travel as hexadecimal values, the largest ~460 KB.
constexpr uint32_t kMaxBodyBytes = 2 * 1024 * 1024;
constexpr size_t kMaxFields = 2048;
constexpr size_t kMaxKeyBytes = 32;
constexpr size_t kMaxValueBytes = 1024 * 1024 + 64;
// Largest binary block (configuration) a message carries.
constexpr size_t kMaxBlockBytes = 512 * 1024;
// Most messages are a few fields; lists (records, searches) a page of them.
constexpr uint32_t kMaxSmallBodyBytes = 64 * 1024;
constexpr uint32_t kMaxListBodyBytes = 256 * 1024;

#pragma pack(push, 1)
struct MsgHeader {
  char magic[4];      // "ZSIM"
  uint16_t type;      // MsgType; replies carry the request's type | kReplyBit
  uint16_t flags;     // 0
  uint32_t sequence;  // chosen by the requester, echoed in the reply
  uint32_t length;    // body bytes that follow
};
#pragma pack(pop)
static_assert(sizeof(MsgHeader) == 16, "message header is 16 bytes");

constexpr uint16_t kReplyBit = 0x8000;

enum MsgType : uint16_t {
  // Device sessions.
  MsgLogin = 0x0001,
  MsgLogout = 0x0002,
  MsgKeepAlive = 0x0003,
  MsgAlarmSubscribe = 0x0010,
  MsgAlarmUnsubscribe = 0x0011,
  MsgAlarmEvent = 0x0012,  // device -> client, no reply
  MsgStreamOpen = 0x0020,  // on a connection of its own; then framed units follow
  MsgKeyFrame = 0x0021,
  MsgAudioEnable = 0x0022,
  MsgPtz = 0x0030,
  MsgClick = 0x0031,
  MsgRecordFind = 0x0040,
  MsgPlaybackOpen = 0x0041,     // on a connection of its own; then framed units follow
  MsgPlaybackControl = 0x0042,  // client -> device on that connection, no reply
  MsgConfigGet = 0x0050,
  MsgConfigSet = 0x0051,
  MsgDeviceControl = 0x0052,
  MsgTalkOpen = 0x0060,  // on a connection of its own; framed audio both ways
  // Directory: LAN search answers.
  MsgSearch = 0x0070,
  MsgSearchConfig = 0x0071,
  // Directory: P2P ids and the port-mapping relay.
  MsgP2PResolve = 0x0100,
  MsgRelayBest = 0x0101,
  MsgRelayLogin = 0x0102,
  MsgRelayMap = 0x0103,
  MsgRelayUnmap = 0x0104,
  MsgDdnsResolve = 0x0105,  // serial number -> address and port
  // Device sessions, Hcbridge family: cruise points and PTZ tracks.
  MsgHcCruiseSet = 0x0300,
  MsgHcCruiseGet = 0x0301,
  MsgHcTrack = 0x0302,
  // Modelbridge-family devices.
  MsgPictureFind = 0x0400,  // pictures held on the device, a page at a time
  MsgPictureGet = 0x0401,   // one held picture as a JPEG block
};

// Status codes of replies ("status" field); text in "error".
enum Status : int {
  StatusOk = 0,
  StatusMalformed = 1,
  StatusBadPassword = 2,
  StatusNotLoggedIn = 3,
  StatusNoChannel = 4,
  StatusNoStream = 5,
  StatusUnknownId = 6,
  StatusUnsupported = 7,
  StatusBusy = 8,
};

// An ordered list of key=value fields.
class Fields {
 public:
  void set(const std::string &key, const std::string &value);
  void set(const std::string &key, long long value) { set(key, std::to_string(value)); }
  bool has(const std::string &key) const;
  std::string text(const std::string &key, const std::string &fallback = std::string()) const;
  // Integer value of `key`; `fallback` when absent or not a number in range.
  long long number(const std::string &key, long long fallback = 0, long long min = INT32_MIN,
                   long long max = INT32_MAX) const;
  const std::vector<std::pair<std::string, std::string>> &items() const { return m_items; }

  std::string encode() const;
  // False on a body that breaks the bounds or the line syntax.
  bool decode(const char *data, size_t size);

 private:
  std::vector<std::pair<std::string, std::string>> m_items;
};

struct Message {
  uint16_t type = 0;
  uint32_t sequence = 0;
  Fields fields;
  int status() const { return static_cast<int>(fields.number("status", -1)); }
};

// Hexadecimal text of a block, and back (false on bad text or a block
// larger than kMaxBlockBytes).
std::string toHex(const void *data, size_t size);
bool fromHex(const std::string &text, std::vector<uint8_t> *out);

// Socket helpers (blocking, loopback only). File descriptors; -1 = none.
// Listens on address:port (port 0 = ephemeral); `boundPort` gets the port.
int tcpListen(const std::string &address, uint16_t port, uint16_t *boundPort);
// Connects within `timeoutMs`; -1 on failure.
int tcpConnect(const std::string &address, uint16_t port, int timeoutMs);
// Accepts one connection; -1 when the listener was shut down.
int tcpAccept(int listener);
bool sendAll(int fd, const void *data, size_t size);
// Reads exactly `size` bytes within `timeoutMs` for all of them; below 0
// waits for ever.
bool recvAll(int fd, void *data, size_t size, int timeoutMs = -1);
void closeSocket(int fd);
// Wakes every thread blocked on `fd` without releasing the descriptor.
void shutdownSocket(int fd);

bool sendMessage(int fd, uint16_t type, uint32_t sequence, const Fields &fields);
// The largest body a message of `type` (request or reply) may declare.
uint32_t maxBodyOf(uint16_t type);
// False on a closed connection, a timeout (for the whole message), a body
// longer than its kind allows, or a malformed message.
bool readMessage(int fd, Message *message, int timeoutMs = -1);

// Parses "a.b.c.d:port".
bool splitHostPort(const std::string &text, std::string *host, uint16_t *port);

}  // namespace simwire
