/*
 * Keeps the client's logins and live streams in maps keyed by integer handles and turns calls on
 * them into requests to the device. A login yields a session, on which commands are sent and live
 * streams are opened; stream units then pass through onLiveUnit, which holds them until a callback
 * is set. m_mutex guards the maps, the prepared ids and the client-wide callbacks, while each
 * stream's own callback is guarded by its link's lock. Client-wide callbacks are copied under
 * m_mutex and called after it is released, so they may call back into the client. Login needs a
 * prior init, and cleanup undoes both.
 */
#include "vendril_client.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "simrequests.h"
#include "zframe.h"

namespace vendril {

using simwire::Fields;
using simwire::Message;

namespace {

// Each thread has its own code, so a failure on one does not overwrite what another is about to
// read. Methods such as command set it on failure and leave it alone on success, so it means
// something just after a failed call.
thread_local int32_t t_lastError = VENDRIL_OK;

// size must be at least 1, because size - 1 would wrap around at zero. With an 8-byte field and a
// 10-character text, 7 characters are copied and the last byte becomes zero. Clearing the whole
// rest leaves no old bytes behind a short text.
void copyText(char *dst, size_t size, const std::string &src) {
  // Cut to the field, always terminated.
  const size_t n = std::min(size - 1, src.size());
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, size - n);
}

void toLongTime(int64_t seconds, VendrilLongTime *out) {
  std::memset(out, 0, sizeof *out);
  // Zero or a negative value means no date and leaves every field zero, which cannot be confused
  // with a real date since months and days start at 1.
  if (seconds <= 0) return;
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  // Build dates are the device's own calendar date: kept as written.
  gmtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0. For 86400 seconds it holds 70, 0 and 2, which
  // become 1970, 1 and 2.
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
}

}  // namespace

void setLastError(int32_t code) { t_lastError = code; }
int32_t lastError() { return t_lastError; }

// Meant for refusals: a status without a case of its own, StatusOk included, comes out as a
// protocol error. A missing channel and a missing stream share one code, so callers cannot tell
// them apart.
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

// One running live stream. The handle and the login are set before the link is started and are not
// changed afterwards, so the link's callbacks read them without a lock.
struct Client::Live {
  int32_t handle = 0;
  int32_t login = 0;
  // Under the link's callback lock.
  VendrilStreamCallback callback = nullptr;
  void *user = nullptr;
  bool awaitKey = true;  // a callback's stream starts at a key frame
  // Without a callback: the units since the last key frame, handed to the
  // callback once it is set.
  simclient::KeyFrameHold held;
  // Atomic because enableAudio writes it under m_mutex while deliverLiveUnit reads it without that
  // lock.
  std::atomic<bool> audio{true};
  simclient::MediaLink link;
};

// Built on first use; the language makes that construction happen once even if several threads
// arrive together.
Client &Client::instance() {
  static Client client;
  return client;
}

// A wait of zero or less selects the stored one: with 5000 stored, 0 gives 5000 and 800 stays 800.
// The stored value is atomic, so this may be called with or without m_mutex.
int Client::effectiveWait(int32_t waitMs) const {
  return waitMs > 0 ? waitMs : m_connectWaitMs.load();
}

// A repeated call replaces the callback and leaves existing logins alone.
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
    // The handles are copied out because logout takes m_mutex itself and removes entries from the
    // map being walked here.
    for (auto &s : m_sessions) logins.push_back(s.first);
  }
  for (int32_t l : logins) logout(l);
  stopAllMedia();
  std::lock_guard<std::mutex> lock(m_mutex);
  // Reset last, after logins and media are gone, so events raised during the teardown can still
  // find their callbacks.
  m_initialised = false;
  m_connCallback = nullptr;
  m_connUser = nullptr;
  m_alarmCallback = nullptr;
  m_alarmUser = nullptr;
  m_preparedIds.clear();
}

// Both values must be positive. Tries above 10 are cut, so 25 becomes 10, while the wait has no
// upper limit. The wait also serves later commands and is the silence after which a live stream is
// reported as stalled.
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

// Asks the directory for the address behind an id. The wait is fixed here, so setConnectTime has
// no influence on it.
bool Client::resolve(const std::string &id, const std::string &kind, std::string *address,
                     uint16_t *port) {
  Fields f;
  f.set("id", id);
  f.set("kind", kind);
  Message reply;
  if (simclient::askDirectory(simwire::MsgP2PResolve, f, 3000, &reply) != simclient::Outcome::Ok)
    return false;
  *address = reply.fields.text("address").substr(0, 63);
  const long long p = reply.fields.number("port", 0, 1, 65535);
  *port = static_cast<uint16_t>(p);
  // Both outputs have been written by now, so they are usable just when this returns true.
  return p > 0 && !address->empty();
}

int32_t Client::login(const char *address, uint16_t port, const char *user, const char *password,
                      VendrilDeviceInfo *info, int32_t flags, int32_t *error, int32_t waitMs) {
  auto fail = [&](int32_t code) {
    // A failed login gives its P2P id back.
    if ((flags & (VENDRIL_LOGIN_P2P | VENDRIL_LOGIN_TUTK | VENDRIL_LOGIN_TUTK_ALT)) && address) {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Cut at 64 characters as in p2pPrepare, so both arrive at the same key.
      m_preparedIds.erase(std::string(address, strnlen(address, 64)));
    }
    setLastError(code);
    if (error) *error = code;
    return 0;
  };
  int wait = 0, tries = 1;
  {
    // The settings are copied out so that the lock is not held during the slow network steps
    // below.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return fail(VENDRIL_ERR_NOT_INITIALISED);
    wait = effectiveWait(waitMs);
    tries = m_connectTries;
  }
  if (!address || !user || !password || !info) return fail(VENDRIL_ERR_ARGUMENT);
  std::string target(address, strnlen(address, 256));
  std::string via = "direct", id;
  // With several of these flags set, P2P wins over TUTK.
  if (flags & VENDRIL_LOGIN_P2P) {
    via = "p2p";
    // Kept apart because resolve overwrites target with the address it found, while the id itself
    // is still sent to the device and stored in the session.
    id = target;
    if (!resolve(id, "p2p", &target, &port)) return fail(VENDRIL_ERR_P2P_UNKNOWN);
  } else if (flags & (VENDRIL_LOGIN_TUTK | VENDRIL_LOGIN_TUTK_ALT)) {
    via = "tutk";
    id = target;
    if (!resolve(id, "tutk", &target, &port)) return fail(VENDRIL_ERR_P2P_UNKNOWN);
  }
  Fields f;
  f.set("user", std::string(user, strnlen(user, 64)));
  f.set("password", std::string(password, strnlen(password, 64)));
  f.set("via", via);
  if (!id.empty()) f.set("id", id);
  auto s = std::make_shared<Session>();
  Message reply;
  switch (s->wire.login(target, port, f, wait, tries, &reply)) {
    case simclient::Outcome::Ok:
      break;
    case simclient::Outcome::NoConnection:
      return fail(VENDRIL_ERR_CONNECT);
    case simclient::Outcome::NoReply:
      return fail(VENDRIL_ERR_TIMEOUT);
    case simclient::Outcome::Refused:
      // The reply carries a usable status in this case; the two above have no answer to read one
      // from.
      return fail(statusToError(reply.status()));
  }
  const Fields &r = reply.fields;
  // Reached once the device has accepted, so a refusal or timeout leaves the caller's struct as it
  // was. Clearing it first gives fields not filled below a defined value.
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
  // The vendor keeps the device's talk channel count here.
  info->value304 = static_cast<int32_t>(r.number("talk-channels", 0, 0, 255));
  info->deviceType = static_cast<int32_t>(r.number("type", 0, 0, 5));

  // Remembered so that logout can release the prepared id; it is empty for a direct login.
  s->id = id;
  // Must be stored before the session enters the map, because sessionInfo reads it without holding
  // m_mutex.
  s->info = *info;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Live streams draw from the same counter, so a login handle and a stream handle do not
    // coincide.
    s->login = m_nextHandle++;
    m_sessions[s->login] = s;
  }
  const int32_t handle = s->login;
  // Started after the session is in the map, so a callback that uses the handle straight away
  // finds it.
  s->wire.start([this, handle](const Message &m) { onAlarm(handle, m); },
                [this, handle] { onDisconnected(handle); }, s);
  if (!s->wire.confirm()) {
    // Lost before the caller could know the handle: a failed login.
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_sessions.erase(handle);
    }
    // Closed after the lock is released and the handle is already gone from the map.
    s->wire.close();
    return fail(VENDRIL_ERR_CONNECT);
  }
  if (error) *error = VENDRIL_OK;
  return handle;
}

void Client::onAlarm(int32_t login, const Message &m) {
  if (m.type != simwire::MsgAlarmEvent) return;
  VendrilAlarmRecord rec;
  // The channel goes on as sent; receivers bound it to their own tables.
  rec.channel = static_cast<int32_t>(m.fields.number("channel", -1));
  rec.type = static_cast<int32_t>(m.fields.number("type", 0));
  // The sense is turned round: an active alarm, sent as 1, is reported as state 0, and an ended
  // one as state 1.
  rec.state = m.fields.number("active", 0, 0, 1) == 1 ? 0 : 1;
  VendrilAlarmCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    cb = m_alarmCallback;
    user = m_alarmUser;
  }
  // A negative channel, such as the -1 used as the fallback above, is not reported. The lock is
  // free by now, so the callback may itself call setAlarmCallback.
  if (cb && rec.channel >= 0) cb(login, &rec, sizeof rec, user);
}

// Reports the loss and leaves the session in the map, so the handle still has to be logged out.
void Client::onDisconnected(int32_t login) {
  VendrilConnStateCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    cb = m_connCallback;
    user = m_connUser;
  }
  if (cb) cb(login, VENDRIL_EVENT_DISCONNECTED, 0, user);
}

// The shared pointer keeps the session alive for the caller even if another thread logs out
// meanwhile. An unknown handle gives null, and setting the error is left to the caller.
std::shared_ptr<Client::Session> Client::session(int32_t login) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_sessions.find(login);
  return it == m_sessions.end() ? nullptr : it->second;
}

// Copies what login stored, without asking the device again. On an unknown handle info stays
// untouched and no error code is set.
bool Client::sessionInfo(int32_t login, VendrilDeviceInfo *info) {
  auto s = session(login);
  if (!s) return false;
  *info = s->info;
  return true;
}

int32_t Client::logout(int32_t login) {
  std::shared_ptr<Session> s;
  std::vector<std::shared_ptr<Live>> lives;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    s = simclient::take(m_sessions, login, [](const Session &) { return true; });
    if (!s) {
      setLastError(VENDRIL_ERR_BAD_HANDLE);
      return 0;
    }
    // The login's streams leave the map in the same locked step as the session, so no other call
    // can find them by handle while they are being stopped.
    for (auto l = m_lives.begin(); l != m_lives.end();) {
      if (l->second->login == login) {
        lives.push_back(l->second);
        // erase returns the next valid iterator, so the loop must not advance again in this
        // branch.
        l = m_lives.erase(l);
      } else {
        ++l;
      }
    }
    if (!s->id.empty()) m_preparedIds.erase(s->id);
  }
  // Done without m_mutex, because a callback still running, such as onLiveStalled, may need it.
  // The streams stop before their session is closed.
  for (auto &l : lives) l->link.stop();
  s->wire.close();
  return 1;
}

// Shared path for requests that need just a yes or no. An unknown handle, a missing answer and a
// refusal each give 0 with their own code; unlike login, a timeout is not told apart from a lost
// connection.
int32_t Client::command(int32_t login, uint16_t type, const Fields &fields) {
  auto s = session(login);
  if (!s) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  Message reply;
  if (s->wire.request(type, fields, effectiveWait(0), &reply) !=
      simclient::Session::Request::Answered) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  if (reply.status() != simwire::StatusOk) {
    setLastError(statusToError(reply.status()));
    return 0;
  }
  return 1;
}

// One callback serves all logins, which it tells apart by the handle it is given. Null is accepted
// and turns reporting off. Subscribing at the device is a separate step, done by alarmChannel.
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
  return command(login, open ? simwire::MsgAlarmSubscribe : simwire::MsgAlarmUnsubscribe, Fields());
}

int32_t Client::startLive(int32_t login, const VendrilClientInfo *client, int32_t waitMs) {
  auto s = session(login);
  if (!s || !client) {
    setLastError(s ? VENDRIL_ERR_ARGUMENT : VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  Fields f;
  f.set("channel", client->channel);
  // Exactly 1 selects stream 1; another value, such as 2, falls back to stream 0.
  f.set("stream", client->stream == 1 ? 1 : 0);
  // Audio is requested in every case, and enableAudio later decides locally whether it is passed
  // on.
  f.set("audio", 1);
  Message reply;
  simclient::Outcome outcome;
  const int fd =
      s->wire.openChannel(simwire::MsgStreamOpen, f, effectiveWait(waitMs), &reply, &outcome);
  if (fd < 0) {
    setLastError(outcome == simclient::Outcome::NoConnection ? VENDRIL_ERR_CONNECT
                 : outcome == simclient::Outcome::NoReply    ? VENDRIL_ERR_TIMEOUT
                                                             : statusToError(reply.status()));
    return 0;
  }
  auto live = std::make_shared<Live>();
  live->link.adopt(fd);
  live->login = login;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    live->handle = m_nextHandle++;
    // Entered before the link starts, so the handle already works in a callback that arrives at
    // once.
    m_lives[live->handle] = live;
  }
  // The handlers get a plain pointer, since a shared one stored inside live's own link could keep
  // live from ever being freed.
  Live *raw = live.get();
  // A stream that stays silent for the connection wait is reported.
  live->link.start([this, raw](const zframe::Header &h, const char *unit,
                               size_t size) { onLiveUnit(raw, h, unit, size); },
                   nullptr, live, [this, raw] { onLiveStalled(raw); }, effectiveWait(0));
  return live->handle;
}

// Carries the stream's handle as well as the login, where onDisconnected passes 0, so the caller
// can tell which stream fell silent. The stream itself is not stopped.
void Client::onLiveStalled(Live *live) {
  VendrilConnStateCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    cb = m_connCallback;
    user = m_connUser;
  }
  if (cb) cb(live->login, VENDRIL_EVENT_STREAM_STALLED, live->handle, user);
}

// Expects the callback to be set and the link's callback lock to be held, since it reads and
// changes awaitKey.
void Client::deliverLiveUnit(Live *live, const char *unit, size_t size) {
  zframe::Header header;
  // Copied out because the unit's bytes need not be aligned for a Header.
  std::memcpy(&header, unit, sizeof header);
  if (header.kind == zframe::KindAudio && !live->audio) return;
  // A decoder cannot start on what follows a missed key frame, so the
  // callback gets none of it.
  if (live->awaitKey) {
    // Audio is dropped here too, so the first unit a waiting callback sees is a video key frame.
    if (header.kind != zframe::KindVideo || !(header.flags & zframe::FlagKeyFrame)) return;
    live->awaitKey = false;
  }
  VendrilFrame vf;
  vf.dataType = header.kind == zframe::KindVideo ? VENDRIL_DATA_VIDEO : VENDRIL_DATA_AUDIO;
  // Points at the unit itself, header included, without a copy. vf lives just for this call, so a
  // callback must not keep its address.
  vf.data = unit;
  vf.size = static_cast<int32_t>(size);
  live->callback(live->handle, &vf, live->user);
}

// Units held earlier are passed on when the next unit arrives, not at the moment the callback is
// set, so the callback runs from here and not inside setStreamCallback.
void Client::onLiveUnit(Live *live, const zframe::Header &header, const char *unit, size_t size) {
  if (!live->callback) {
    live->held.keep(header, unit, size);
    return;
  }
  // What came before the callback was set goes first, in order.
  live->held.handOver([live](const zframe::Header &, const char *u, size_t n) {
    if (live->callback) deliverLiveUnit(live, u, n);  // a callback may clear itself
  });
  // Tested again because the callback may have been cleared while the held units were handed over.
  if (live->callback) deliverLiveUnit(live, unit, size);
}

int32_t Client::stopLive(int32_t handle) {
  // The condition accepts every entry, as m_lives contains nothing but live streams.
  if (simclient::stopEntry(m_mutex, m_lives, handle, [](const Live &) { return true; })) return 1;
  setLastError(VENDRIL_ERR_BAD_HANDLE);
  return 0;
}

int32_t Client::setStreamCallback(int32_t handle, VendrilStreamCallback callback, void *user) {
  std::shared_ptr<Live> live;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lives.find(handle);
    if (it != m_lives.end()) live = it->second;
  }
  // A null callback is an error here; removing one is the task of clearStreamCallback.
  if (!live || !callback) {
    setLastError(live ? VENDRIL_ERR_ARGUMENT : VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  // Keeps onLiveUnit from seeing a new callback with the old user pointer. m_mutex has been
  // released first, because a stream callback running under this lock may itself wait for m_mutex.
  auto lock = live->link.lockCallbacks();
  // The units held since a key frame start the new callback's stream;
  // without them it waits for the next key frame.
  live->awaitKey = live->held.empty();
  live->callback = callback;
  live->user = user;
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
  auto lock = live->link.lockCallbacks();
  live->callback = nullptr;
  live->user = nullptr;
  // Drops units not yet handed over, so a callback set later does not begin with old pictures.
  live->held.clear();
  return 1;
}

// Takes a login handle, not a stream handle. Any nonzero subStream counts as stream 1, so 2 gives
// 1 here, while startLive turns 2 into 0.
int32_t Client::makeKeyFrame(int32_t login, int32_t channel, int32_t subStream) {
  Fields f;
  f.set("channel", channel);
  f.set("stream", subStream ? 1 : 0);
  return command(login, simwire::MsgKeyFrame, f);
}

// Takes a stream handle and sends nothing to the device. The switch is read at delivery, so it
// also covers audio units that are still held.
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

// Returns 0 on success, -1 on an error with the code set, and VENDRIL_P2P_RELEASE_FIRST for an id
// already prepared.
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
  // Runs without m_mutex so that a slow directory does not hold up other calls. The address found
  // is used just as proof that the id exists; login resolves it again.
  if (!resolve(key, "p2p", &address, &port)) {
    setLastError(VENDRIL_ERR_P2P_UNKNOWN);
    return -1;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Inserted after the lookup has succeeded, so a failed preparation leaves nothing to release.
  m_preparedIds.insert(key);
  return 0;
}

// Returns 1 if the id was held, and 0 without an error code if it was null or not prepared. The
// cut at 64 matches p2pPrepare: a 70-character id is found by its first 64 characters.
int32_t Client::p2pRelease(const char *id) {
  if (!id) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_preparedIds.erase(std::string(id, strnlen(id, 64))) ? 1 : 0;
}

}  // namespace vendril
