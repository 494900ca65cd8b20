#include "vendril_client.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "zframe.h"

namespace vendril {

using simwire::Fields;
using simwire::Message;

namespace {

thread_local int32_t t_lastError = VENDRIL_OK;

void copyText(char *dst, size_t size, const std::string &src) {
  // Cut to the field, always terminated.
  const size_t n = std::min(size - 1, src.size());
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, size - n);
}

int32_t statusToError(int status) {
  switch (status) {
    case simwire::StatusBadPassword:
      return VENDRIL_ERR_PASSWORD;
    case simwire::StatusNoChannel:
      return VENDRIL_ERR_NO_CHANNEL;
    case simwire::StatusNoStream:
      return VENDRIL_ERR_NO_CHANNEL;
    case simwire::StatusUnknownId:
      return VENDRIL_ERR_P2P_UNKNOWN;
    case simwire::StatusUnsupported:
      return VENDRIL_ERR_UNSUPPORTED;
    case simwire::StatusNotLoggedIn:
      return VENDRIL_ERR_BAD_HANDLE;
    case simwire::StatusBusy:
      return VENDRIL_ERR_BUSY;
    default:
      return VENDRIL_ERR_PROTOCOL;
  }
}

void toLongTime(int64_t seconds, VendrilLongTime *out) {
  std::memset(out, 0, sizeof *out);
  if (seconds <= 0) return;
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  // Build dates are the device's own calendar date: kept as written.
  gmtime_r(&t, &tm);
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
}

}  // namespace

void setLastError(int32_t code) { t_lastError = code; }

void directoryEndpoint(std::string *host, uint16_t *port) {
  const char *env = std::getenv("ZORV_SIMDEV_DIRECTORY");
  if (env && simwire::splitHostPort(env, host, port)) return;
  *host = "127.0.1.254";
  *port = 8888;
}
int32_t lastError() { return t_lastError; }

struct Client::Session {
  int32_t login = 0;
  int fd = -1;
  std::string address;
  uint16_t port = 0;
  std::string token;
  std::string id;  // P2P or TUTK id the login went through
  std::thread reader;
  std::mutex writeMutex;
  std::mutex replyMutex;
  std::condition_variable replyReady;
  std::map<uint32_t, Message> replies;
  uint32_t nextSequence = 1;
  bool closed = false;  // under replyMutex
  std::atomic<bool> closing{false};
  VendrilDeviceInfo info;
};

struct Client::Live {
  int32_t handle = 0;
  int32_t login = 0;
  int fd = -1;
  std::thread reader;
  std::mutex callbackMutex;  // held while the callback runs
  VendrilStreamCallback callback = nullptr;
  void *user = nullptr;
  bool awaitKey = true;  // under callbackMutex: a callback's stream starts at a key frame
  std::atomic<bool> audio{true};
};

Client &Client::instance() {
  static Client client;
  return client;
}

int Client::effectiveWait(int32_t waitMs) const {
  return waitMs > 0 ? waitMs : m_connectWaitMs.load();
}

int32_t Client::init(VendrilConnStateCallback callback, void *user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connCallback = callback;
  m_connUser = user;
  m_initialised = true;
  return 1;
}

void Client::cleanup() {
  std::vector<int32_t> logins;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &s : m_sessions) logins.push_back(s.first);
  }
  for (int32_t l : logins) logout(l);
  stopAllMedia();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_initialised = false;
  m_connCallback = nullptr;
  m_connUser = nullptr;
  m_alarmCallback = nullptr;
  m_alarmUser = nullptr;
  m_preparedIds.clear();
}

int32_t Client::setConnectTime(int32_t waitMs, int32_t tries) {
  if (waitMs <= 0 || tries <= 0) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connectWaitMs = waitMs;
  m_connectTries = std::min(tries, 10);
  return 1;
}

bool Client::resolve(const std::string &id, const std::string &kind, std::string *address,
                     uint16_t *port) {
  std::string host;
  uint16_t dport = 0;
  directoryEndpoint(&host, &dport);
  const int fd = simwire::tcpConnect(host, dport, 3000);
  if (fd < 0) return false;
  Fields f;
  f.set("id", id);
  f.set("kind", kind);
  Message reply;
  bool ok = simwire::sendMessage(fd, simwire::MsgP2PResolve, 1, f) &&
            simwire::readMessage(fd, &reply, 3000) && reply.status() == simwire::StatusOk;
  if (ok) {
    *address = reply.fields.text("address").substr(0, 63);
    const long long p = reply.fields.number("port", 0, 1, 65535);
    *port = static_cast<uint16_t>(p);
    ok = p > 0 && !address->empty();
  }
  simwire::closeSocket(fd);
  return ok;
}

int32_t Client::login(const char *address, uint16_t port, const char *user, const char *password,
                      VendrilDeviceInfo *info, int32_t flags, int32_t *error, int32_t waitMs) {
  auto fail = [&](int32_t code) {
    // A failed login gives its P2P id back.
    if ((flags & (VENDRIL_LOGIN_P2P | VENDRIL_LOGIN_TUTK | VENDRIL_LOGIN_TUTK_ALT)) && address) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_preparedIds.erase(std::string(address, strnlen(address, 64)));
    }
    setLastError(code);
    if (error) *error = code;
    return 0;
  };
  int wait = 0, tries = 1;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return fail(VENDRIL_ERR_NOT_INITIALISED);
    wait = effectiveWait(waitMs);
    tries = m_connectTries;
  }
  if (!address || !user || !password || !info) return fail(VENDRIL_ERR_ARGUMENT);
  std::string target(address, strnlen(address, 256));
  std::string via = "direct", id;
  if (flags & VENDRIL_LOGIN_P2P) {
    via = "p2p";
    id = target;
    if (!resolve(id, "p2p", &target, &port)) return fail(VENDRIL_ERR_P2P_UNKNOWN);
  } else if (flags & (VENDRIL_LOGIN_TUTK | VENDRIL_LOGIN_TUTK_ALT)) {
    via = "tutk";
    id = target;
    if (!resolve(id, "tutk", &target, &port)) return fail(VENDRIL_ERR_P2P_UNKNOWN);
  }
  int fd = -1;
  for (int i = 0; i < tries && fd < 0; ++i) fd = simwire::tcpConnect(target, port, wait);
  if (fd < 0) return fail(VENDRIL_ERR_CONNECT);
  Fields f;
  f.set("user", std::string(user, strnlen(user, 64)));
  f.set("password", std::string(password, strnlen(password, 64)));
  f.set("via", via);
  if (!id.empty()) f.set("id", id);
  Message reply;
  if (!simwire::sendMessage(fd, simwire::MsgLogin, 1, f) ||
      !simwire::readMessage(fd, &reply, wait)) {
    simwire::closeSocket(fd);
    return fail(VENDRIL_ERR_TIMEOUT);
  }
  if (reply.status() != simwire::StatusOk || !reply.fields.has("session")) {
    simwire::closeSocket(fd);
    return fail(statusToError(reply.status()));
  }
  const Fields &r = reply.fields;
  std::memset(info, 0, sizeof *info);
  copyText(info->firmwareVersion, sizeof info->firmwareVersion, r.text("firmware"));
  copyText(info->deviceName, sizeof info->deviceName, r.text("name"));
  copyText(info->model, sizeof info->model, r.text("model"));
  toLongTime(r.number("build", 0, 0, INT32_MAX), &info->buildTime);
  // Counts from the device are bounded; 255 stands for "unknown".
  info->analogChannels = static_cast<int32_t>(r.number("channels", 255, 0, 255));
  info->ipChannels = static_cast<int32_t>(r.number("ip-channels", 0, 0, 255));
  info->alarmInputs = static_cast<int32_t>(r.number("alarm-inputs", 255, 0, 255));
  info->alarmOutputs = static_cast<int32_t>(r.number("alarm-outputs", 255, 0, 255));
  info->audioChannels = static_cast<int32_t>(r.number("audio-channels", 0, 0, 255));
  info->deviceType = static_cast<int32_t>(r.number("type", 0, 0, 5));

  auto s = std::make_shared<Session>();
  s->fd = fd;
  s->address = target;
  s->port = port;
  s->token = r.text("session").substr(0, 64);
  s->id = id;
  s->info = *info;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    s->login = m_nextHandle++;
    m_sessions[s->login] = s;
  }
  s->reader = std::thread([this, s] { readSession(s); });
  if (error) *error = VENDRIL_OK;
  return s->login;
}

void Client::readSession(std::shared_ptr<Session> s) {
  Message m;
  while (simwire::readMessage(s->fd, &m)) {
    if (m.type & simwire::kReplyBit) {
      std::lock_guard<std::mutex> lock(s->replyMutex);
      if (s->replies.size() < 64) s->replies[m.sequence] = m;
      s->replyReady.notify_all();
      continue;
    }
    if (m.type == simwire::MsgAlarmEvent) {
      VendrilAlarmRecord rec;
      // The channel goes on as sent; receivers bound it to their own tables.
      rec.channel = static_cast<int32_t>(m.fields.number("channel", -1));
      rec.type = static_cast<int32_t>(m.fields.number("type", 0));
      rec.state = m.fields.number("active", 0, 0, 1) == 1 ? 0 : 1;
      VendrilAlarmCallback cb;
      void *user;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        cb = m_alarmCallback;
        user = m_alarmUser;
      }
      if (cb && rec.channel >= 0) cb(s->login, &rec, sizeof rec, user);
    }
  }
  {
    std::lock_guard<std::mutex> lock(s->replyMutex);
    s->closed = true;
    s->replyReady.notify_all();
  }
  if (!s->closing) {
    VendrilConnStateCallback cb;
    void *user;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      cb = m_connCallback;
      user = m_connUser;
    }
    if (cb) cb(s->login, VENDRIL_EVENT_DISCONNECTED, 0, user);
  }
}

bool Client::request(Session &s, uint16_t type, const Fields &fields, int waitMs, Message *reply) {
  uint32_t seq;
  {
    std::lock_guard<std::mutex> lock(s.replyMutex);
    if (s.closed) return false;
    seq = s.nextSequence++;
  }
  {
    std::lock_guard<std::mutex> w(s.writeMutex);
    if (!simwire::sendMessage(s.fd, type, seq, fields)) return false;
  }
  std::unique_lock<std::mutex> lock(s.replyMutex);
  const bool got = s.replyReady.wait_for(lock, std::chrono::milliseconds(waitMs),
                                         [&] { return s.closed || s.replies.count(seq); });
  auto it = s.replies.find(seq);
  if (!got || it == s.replies.end()) return false;
  *reply = it->second;
  s.replies.erase(it);
  return true;
}

std::shared_ptr<Client::Session> Client::session(int32_t login) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_sessions.find(login);
  return it == m_sessions.end() ? nullptr : it->second;
}

bool Client::sessionInfo(int32_t login, VendrilDeviceInfo *info) {
  auto s = session(login);
  if (!s) return false;
  *info = s->info;
  return true;
}

bool Client::sessionEndpoint(int32_t login, std::string *address, uint16_t *port,
                             std::string *token) {
  auto s = session(login);
  if (!s) return false;
  *address = s->address;
  *port = s->port;
  *token = s->token;
  return true;
}

int32_t Client::logout(int32_t login) {
  std::shared_ptr<Session> s;
  std::vector<std::shared_ptr<Live>> lives;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(login);
    if (it == m_sessions.end()) {
      setLastError(VENDRIL_ERR_BAD_HANDLE);
      return 0;
    }
    s = it->second;
    m_sessions.erase(it);
    for (auto l = m_lives.begin(); l != m_lives.end();) {
      if (l->second->login == login) {
        lives.push_back(l->second);
        l = m_lives.erase(l);
      } else {
        ++l;
      }
    }
    if (!s->id.empty()) m_preparedIds.erase(s->id);
  }
  for (auto &l : lives) stopLiveObject(l);
  s->closing = true;
  {
    std::lock_guard<std::mutex> w(s->writeMutex);
    simwire::sendMessage(s->fd, simwire::MsgLogout, 0, Fields());
  }
  simwire::shutdownSocket(s->fd);
  if (s->reader.joinable()) s->reader.join();
  simwire::closeSocket(s->fd);
  return 1;
}

int32_t Client::setAlarmCallback(VendrilAlarmCallback callback, void *user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialised) {
    setLastError(VENDRIL_ERR_NOT_INITIALISED);
    return 0;
  }
  m_alarmCallback = callback;
  m_alarmUser = user;
  return 1;
}

int32_t Client::alarmChannel(int32_t login, bool open) {
  auto s = session(login);
  if (!s) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  Message reply;
  if (!request(*s, open ? simwire::MsgAlarmSubscribe : simwire::MsgAlarmUnsubscribe, Fields(),
               effectiveWait(0), &reply)) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  if (reply.status() != simwire::StatusOk) {
    setLastError(statusToError(reply.status()));
    return 0;
  }
  return 1;
}

int32_t Client::startLive(int32_t login, const VendrilClientInfo *client, int32_t waitMs) {
  auto s = session(login);
  if (!s || !client) {
    setLastError(s ? VENDRIL_ERR_ARGUMENT : VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  const int wait = effectiveWait(waitMs);
  const int fd = simwire::tcpConnect(s->address, s->port, wait);
  if (fd < 0) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  Fields f;
  f.set("session", s->token);
  f.set("channel", client->channel);
  f.set("stream", client->stream == 1 ? 1 : 0);
  f.set("audio", 1);
  Message reply;
  if (!simwire::sendMessage(fd, simwire::MsgStreamOpen, 1, f) ||
      !simwire::readMessage(fd, &reply, wait)) {
    simwire::closeSocket(fd);
    setLastError(VENDRIL_ERR_TIMEOUT);
    return 0;
  }
  if (reply.status() != simwire::StatusOk) {
    simwire::closeSocket(fd);
    setLastError(statusToError(reply.status()));
    return 0;
  }
  auto live = std::make_shared<Live>();
  live->fd = fd;
  live->login = login;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    live->handle = m_nextHandle++;
    m_lives[live->handle] = live;
  }
  live->reader = std::thread([this, live] { readLive(live); });
  return live->handle;
}

void Client::readLive(std::shared_ptr<Live> live) {
  zframe::Parser parser;
  zframe::Parser::Frame frame;
  std::vector<char> unit;
  std::vector<uint8_t> chunk(64 * 1024);
  for (;;) {
    const ssize_t n = ::recv(live->fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    parser.feed(chunk.data(), static_cast<size_t>(n));
    while (parser.next(&frame)) {
      if (frame.header.kind == zframe::KindAudio && !live->audio) continue;
      unit.resize(sizeof frame.header + frame.payload.size());
      std::memcpy(unit.data(), &frame.header, sizeof frame.header);
      if (!frame.payload.empty())
        std::memcpy(unit.data() + sizeof frame.header, frame.payload.data(), frame.payload.size());
      VendrilFrame vf;
      vf.dataType =
          frame.header.kind == zframe::KindVideo ? VENDRIL_DATA_VIDEO : VENDRIL_DATA_AUDIO;
      vf.data = unit.data();
      vf.size = static_cast<int32_t>(unit.size());
      std::lock_guard<std::mutex> lock(live->callbackMutex);
      if (!live->callback) continue;
      // Frames may arrive before the callback is set; a decoder cannot start
      // on what follows a missed key frame, so the callback gets none of it.
      if (live->awaitKey) {
        if (frame.header.kind != zframe::KindVideo || !(frame.header.flags & zframe::FlagKeyFrame))
          continue;
        live->awaitKey = false;
      }
      live->callback(live->handle, &vf, live->user);
    }
  }
}

void Client::stopLiveObject(const std::shared_ptr<Live> &live) {
  simwire::shutdownSocket(live->fd);
  if (live->reader.joinable() && live->reader.get_id() != std::this_thread::get_id())
    live->reader.join();
  simwire::closeSocket(live->fd);
  live->fd = -1;
}

int32_t Client::stopLive(int32_t handle) {
  std::shared_ptr<Live> live;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lives.find(handle);
    if (it == m_lives.end()) {
      setLastError(VENDRIL_ERR_BAD_HANDLE);
      return 0;
    }
    live = it->second;
    m_lives.erase(it);
  }
  stopLiveObject(live);
  return 1;
}

int32_t Client::setStreamCallback(int32_t handle, VendrilStreamCallback callback, void *user) {
  std::shared_ptr<Live> live;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lives.find(handle);
    if (it != m_lives.end()) live = it->second;
  }
  if (!live || !callback) {
    setLastError(live ? VENDRIL_ERR_ARGUMENT : VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> lock(live->callbackMutex);
  live->callback = callback;
  live->user = user;
  live->awaitKey = true;
  return 1;
}

int32_t Client::clearStreamCallback(int32_t handle) {
  std::shared_ptr<Live> live;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lives.find(handle);
    if (it != m_lives.end()) live = it->second;
  }
  if (!live) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  // Taking the lock waits for a running callback: none comes after this returns.
  std::lock_guard<std::mutex> lock(live->callbackMutex);
  live->callback = nullptr;
  live->user = nullptr;
  return 1;
}

int32_t Client::makeKeyFrame(int32_t login, int32_t channel, int32_t subStream) {
  auto s = session(login);
  if (!s) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  Fields f;
  f.set("channel", channel);
  f.set("stream", subStream ? 1 : 0);
  Message reply;
  if (!request(*s, simwire::MsgKeyFrame, f, effectiveWait(0), &reply)) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  if (reply.status() != simwire::StatusOk) {
    setLastError(statusToError(reply.status()));
    return 0;
  }
  return 1;
}

int32_t Client::enableAudio(int32_t handle, int32_t enable) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_lives.find(handle);
  if (it == m_lives.end()) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  it->second->audio = enable != 0;
  return 1;
}

int32_t Client::p2pPrepare(const char *id) {
  if (!id || !*id) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return -1;
  }
  const std::string key(id, strnlen(id, 64));
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
      setLastError(VENDRIL_ERR_NOT_INITIALISED);
      return -1;
    }
    // An id still held by an earlier preparation must be released first.
    if (m_preparedIds.count(key)) return VENDRIL_P2P_RELEASE_FIRST;
  }
  std::string address;
  uint16_t port = 0;
  if (!resolve(key, "p2p", &address, &port)) {
    setLastError(VENDRIL_ERR_P2P_UNKNOWN);
    return -1;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_preparedIds.insert(key);
  return 0;
}

int32_t Client::p2pRelease(const char *id) {
  if (!id) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_preparedIds.erase(std::string(id, strnlen(id, 64))) ? 1 : 0;
}

}  // namespace vendril
