/*
 * Runs one simulated device on TCP sockets, with a thread for each listener and each accepted
 * connection. The first message decides whether a connection becomes a login session, a live
 * stream, a playback or a talk channel; a login registers a Session under a new token, and a live
 * stream must present such a token. m_mutex guards the tables the threads share, among them
 * sessions, descriptors, stalls and active alarms, while a session's writeMutex keeps replies and
 * alarm events from mixing on its socket. Shutting a socket down wakes the thread that uses it,
 * and that thread does the closing.
 */
#include "device.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "media.h"
#include "zframe.h"

namespace simdev {

using simwire::Fields;
using simwire::Message;

namespace {

// The position in the table is the number sent at login, so the order matters. A type not listed
// gets 0, the same as "DVR".
int deviceTypeIndex(const std::string &type) {
  static const char *kTypes[] = {"DVR", "ZUD", "IPC", "HVR", "IVR", "MVR"};
  for (int i = 0; i < 6; ++i)
    if (type == kTypes[i]) return i;
  return 0;
}

std::string newToken() {
  // Connection threads share the one generator, and drawing from it changes its state, hence the
  // lock.
  static std::mutex mutex;
  static std::mt19937_64 rng(std::random_device{}());
  std::lock_guard<std::mutex> lock(mutex);
  // Sixteen hex digits, padded with zeros, and the final NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(rng()));
  return text;
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// True when the peer closed the connection (or sent bytes we do not expect).
bool peerGone(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char b;
  return ::recv(fd, &b, 1, MSG_DONTWAIT) <= 0;
}

}  // namespace

Device::Device(const DeviceDef &def, const World &world, LoopCache *cache)
    : m_def(def), m_worldDefaults(world), m_cache(cache) {
  // The copy serves for its picture and rate defaults; the device list in it is not needed here.
  m_worldDefaults.devices.clear();
  m_records = def.records;
  // Sorted by start time; the stable sort leaves records with equal starts in the order they were
  // defined.
  std::stable_sort(m_records.begin(), m_records.end(),
                   [](const RecordDef &a, const RecordDef &b) { return a.start < b.start; });
  if (def.decoderOutputs > 0) m_config = decoderBlocks();
}

Device::~Device() { stop(); }

bool Device::start(bool ephemeral, std::string *error) {
  uint16_t bound = 0;
  const uint16_t port = ephemeral ? 0 : m_def.port;
  int fd = simwire::tcpListen(m_def.address, port, &bound);
  std::string address = m_def.address;
  if (fd < 0 && m_def.address != "127.0.0.1") {
    address = "127.0.0.1";
    fd = simwire::tcpListen(address, port, &bound);
  }
  if (fd < 0 && port != 0) fd = simwire::tcpListen(address, 0, &bound);
  if (fd < 0) {
    if (error) *error = "device " + m_def.name + ": cannot listen on " + m_def.address;
    return false;
  }
  m_boundAddress = address;
  m_boundPort = bound;
  m_listener = fd;
  // Set before the accept thread starts, since acceptLoop() turns connections away while it is
  // false.
  m_running = true;
  m_threads.spawn([this, fd] { acceptLoop(fd, "direct"); });
  return true;
}

void Device::stop() {
  // The exchange lets one caller do the work, so a stop() before the destructor's own does no
  // harm, nor does one on a device that was not started.
  if (!m_running.exchange(false)) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Shut down, not closed: the blocked accept fails, acceptLoop() ends and closes the listener
    // itself. Closing here as well could hit a descriptor number already in use again.
    simwire::shutdownSocket(m_listener);
    for (auto &r : m_relayListeners) simwire::shutdownSocket(r.second);
    m_relayListeners.clear();
  }
  // Takes m_mutex itself, so it must stay outside the block above; locking a std::mutex twice on
  // one thread would hang. It comes before the join because serving threads may be blocked on
  // their sockets.
  dropConnections();
  m_threads.joinAll();
}

void Device::acceptLoop(int listener, const std::string &via) {
  for (;;) {
    const int fd = simwire::tcpAccept(listener);
    if (fd < 0) break;
    // A connection that arrives while the device stops gets no serving thread, so it is closed
    // right here.
    if (!m_running || !trackFd(fd)) {
      simwire::closeSocket(fd);
      continue;
    }
    // From here the serving thread owns the descriptor and gives it back through releaseFd().
    m_threads.spawn([this, fd, via] { serveConnection(fd, via); });
  }
  simwire::closeSocket(listener);
}

bool Device::trackFd(int fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fds.insert(fd).second;
}

void Device::releaseFd(int fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Closed under the lock, so that a drop never shuts a reused descriptor.
  m_fds.erase(fd);
  simwire::closeSocket(fd);
}

// Shuts down the tracked connections and returns how many there were. The entries stay in m_fds
// until each serving thread notices and calls releaseFd().
int Device::dropConnections() {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int fd : m_fds) simwire::shutdownSocket(fd);
  return static_cast<int>(m_fds.size());
}

void Device::reply(int fd, const Message &request, int status, const std::string &error,
                   Fields fields) {
  // The misbehaviour is read anew for each reply, so a change also affects connections already
  // open.
  sendReply(fd, m_misbehaviour.load(), request, status, error, std::move(fields), m_running);
}

// Under the Stall misbehaviour, keeps the connection open and silent until the peer closes it or
// the device stops, then returns true so that the caller ends. Otherwise it returns false at once.
// Bytes that arrive meanwhile are read and dropped.
bool Device::holdUnanswered(int fd) {
  if (m_misbehaviour.load() != Misbehaviour::Stall) return false;
  ++m_held;
  char byte;
  while (m_running) {
    pollfd p{fd, POLLIN, 0};
    // The 100 ms limit bounds how long a stop goes unnoticed on a quiet connection.
    const int ready = ::poll(&p, 1, 100);
    if (ready > 0 && ::recv(fd, &byte, 1, 0) <= 0) break;
  }
  --m_held;
  return true;
}

// Waits up to ten seconds for the first message and hands the connection on by its type. The serve
// functions return without closing, since each path ends in the one releaseFd() below.
void Device::serveConnection(int fd, const std::string &via) {
  Message first;
  if (simwire::readMessage(fd, &first, 10000)) {
    if (first.type == simwire::MsgLogin)
      serveSession(fd, first, via);
    else if (first.type == simwire::MsgStreamOpen)
      serveStream(fd, first);
    else if (first.type == simwire::MsgPlaybackOpen)
      servePlayback(fd, first);
    else if (first.type == simwire::MsgTalkOpen)
      serveTalk(fd, first);
    else
      reply(fd, first, simwire::StatusNotLoggedIn, "log in first");
  } else {
    // Garbage or a timeout: say so once, then close.
    Message none;
    // No request could be read, so an empty message takes its place as the one being answered.
    reply(fd, none, simwire::StatusMalformed, "malformed request");
  }
  releaseFd(fd);
}

void Device::serveSession(int fd, const Message &login, const std::string &requestedVia) {
  const Fields &in = login.fields;
  // A relayed connection is relayed whatever the client says.
  const std::string via = requestedVia == "relay" ? "relay" : in.text("via", "direct");
  LoginRecord record;
  record.via = via;
  // The client chooses these texts, so they are cut before being kept in the login list.
  record.user = in.text("user").substr(0, kMaxTextBytes);
  record.id = in.text("id").substr(0, kMaxTextBytes);
  int status = simwire::StatusOk;
  std::string error;
  if (!in.has("user") || !in.has("password") ||
      (via != "direct" && via != "p2p" && via != "tutk" && via != "relay")) {
    status = simwire::StatusMalformed;
    error = "login needs user, password and a known via";
  } else if ((via == "p2p" && (m_def.p2pId.empty() || record.id != m_def.p2pId)) ||
             (via == "tutk" && (m_def.tutkId.empty() || record.id != m_def.tutkId))) {
    status = simwire::StatusUnknownId;
    error = "unknown device id";
  } else if (in.text("user") != m_def.user || in.text("password") != m_def.password) {
    status = simwire::StatusBadPassword;
    error = "wrong user name or password";
  }
  record.status = status;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Failed logins are listed too. The list stops growing at 1000 entries and keeps the earliest.
    if (m_logins.size() < 1000) m_logins.push_back(record);
  }
  if (status != simwire::StatusOk) {
    reply(fd, login, status, error);
    return;
  }
  auto session = std::make_shared<Session>();
  session->fd = fd;
  session->token = newToken();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Registered before the reply goes out, so a client that opens a stream as soon as it has the
    // token finds its session.
    m_sessions[session->token] = session;
  }
  // A size of 0 in the definition means the world's default, width and height each on their own;
  // loopKey() follows the same rule, so the sizes announced here match the stream.
  const int mw = m_def.mainWidth ? m_def.mainWidth : m_worldDefaults.mainWidth;
  const int mh = m_def.mainHeight ? m_def.mainHeight : m_worldDefaults.mainHeight;
  const int sw = m_def.subWidth ? m_def.subWidth : m_worldDefaults.subWidth;
  const int sh = m_def.subHeight ? m_def.subHeight : m_worldDefaults.subHeight;
  Fields out;
  out.set("session", session->token);
  out.set("name", m_def.name);
  out.set("family", familyName(m_def.family));
  out.set("type", deviceTypeIndex(m_def.type));
  out.set("model", m_def.model);
  out.set("serial", m_def.serial);
  out.set("firmware", m_def.firmware);
  out.set("build", m_def.buildTime);
  out.set("channels", m_def.channels);
  out.set("ip-channels", m_def.ipChannels);
  out.set("alarm-inputs", m_def.alarmInputs);
  out.set("alarm-outputs", m_def.alarmOutputs);
  out.set("audio-channels", m_def.audioChannels);
  out.set("talk-channels", m_def.talkChannels);
  out.set("main-size", std::to_string(mw) + "x" + std::to_string(mh));
  out.set("sub-size", std::to_string(sw) + "x" + std::to_string(sh));
  out.set("fps", m_worldDefaults.fps);
  {
    // Alarm events go out on this socket from other threads; the mutex keeps one message from
    // landing inside another.
    std::lock_guard<std::mutex> w(session->writeMutex);
    reply(fd, login, simwire::StatusOk, std::string(), out);
  }
  Message m;
  // With Hangup the login is still answered, then the session ends without reading a request.
  const bool hangUp = m_misbehaviour.load() == Misbehaviour::Hangup;
  while (!hangUp && m_running && simwire::readMessage(fd, &m)) {
    int st = simwire::StatusOk;
    std::string err;
    Fields extra;
    bool done = false;
    switch (m.type) {
      case simwire::MsgKeepAlive:
        break;
      case simwire::MsgLogout:
        done = true;
        break;
      case simwire::MsgAlarmSubscribe:
      case simwire::MsgAlarmUnsubscribe: {
        // replayAlarms() and raiseAlarm() read these fields from other threads under the same
        // mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        session->alarms = m.type == simwire::MsgAlarmSubscribe;
        // The delay puts the replay of active alarms some time after the subscription;
        // unsubscribing clears the pending flag, so a replay still waiting is dropped.
        session->replayAt = std::chrono::steady_clock::now() + kAlarmReplayDelay;
        session->replayPending = session->alarms && m_alarmReplay;
        break;
      }
      case simwire::MsgKeyFrame: {
        const long long ch = m.fields.number("channel", -1);
        if (ch < 0 || ch >= m_def.totalChannels()) {
          st = simwire::StatusNoChannel;
          err = "no channel " + std::to_string(ch);
        } else {
          // One counter serves the whole device: each running live stream that sees it change
          // jumps to a key frame, whichever channel was named.
          ++m_keyRequests;
        }
        break;
      }
      default:
        // Types not handled above go to handleRequest(), which fills in status, error and extra
        // fields. A false return becomes an error reply and the session goes on.
        if (!handleRequest(m, &st, &err, &extra)) {
          st = simwire::StatusUnsupported;
          err = "unsupported request " + std::to_string(m.type);
        }
    }
    {
      std::lock_guard<std::mutex> w(session->writeMutex);
      reply(fd, m, st, err, extra);
    }
    // Checked after the reply, so a logout is answered before the session ends.
    if (done) break;
  }
  {
    // Removed from the table first, so no new alarm or stream finds the session while it is taken
    // down.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.erase(session->token);
  }
  // Alarm senders that still hold the session see it closed.
  std::lock_guard<std::mutex> w(session->writeMutex);
  // Done before serveConnection() closes the descriptor. An alarm sender that still holds the
  // session then sees -1 under writeMutex instead of writing to a number the system may have given
  // to another connection.
  session->fd = -1;
}

// Returns a shared pointer, so the session stays valid for the caller even if its connection ends
// and erases it meanwhile.
std::shared_ptr<Device::Session> Device::findSession(const std::string &token) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_sessions.find(token);
  return it == m_sessions.end() ? nullptr : it->second;
}

void Device::serveStream(int fd, const Message &open) {
  const Fields &in = open.fields;
  const long long channel = in.number("channel", -1, 0, kMaxChannels);
  const long long stream = in.number("stream", -1, 0, 1);
  const bool audio = in.number("audio", 0, 0, 1) == 1 && m_def.audio;
  if (!findSession(in.text("session"))) {
    reply(fd, open, simwire::StatusNotLoggedIn, "no such session");
    return;
  }
  if (channel < 0 || channel >= m_def.totalChannels()) {
    reply(fd, open, simwire::StatusNoChannel, "no channel " + in.text("channel"));
    return;
  }
  if (stream < 0) {
    reply(fd, open, simwire::StatusNoStream, "no stream " + in.text("stream"));
    return;
  }
  const LoopKey key = loopKey(static_cast<int>(channel), static_cast<int>(stream));
  std::string error;
  // Fetched before the reply, so a picture loop that cannot be had is still reported as an error;
  // after StatusOk the connection carries frames alone.
  auto loop = m_cache->get(key, &error);
  if (!loop) {
    reply(fd, open, simwire::StatusUnsupported, error);
    return;
  }
  Fields out;
  out.set("width", key.width);
  out.set("height", key.height);
  out.set("fps", key.fps);
  reply(fd, open, simwire::StatusOk, std::string(), out);
  if (holdUnanswered(fd)) return;

  ++m_streams;
  // At 25 frames a second the period is 40000 microseconds.
  const auto period = std::chrono::microseconds(1000000 / key.fps);
  const std::vector<uint8_t> &tone = toneLoop();
  // One audio block goes with each video frame. G.711 takes one byte a sample, so samples per
  // frame is also the block's size in bytes.
  const size_t audioBlock = static_cast<size_t>(kAudioRate / key.fps);
  size_t audioPos = 0;
  uint32_t videoSeq = 0, audioSeq = 0;
  size_t index = 0;
  // Starts from the present count, so requests made before this stream opened cause no jump.
  int seenKeyRequests = m_keyRequests.load();
  auto next = std::chrono::steady_clock::now();
  std::vector<uint8_t> out8;
  while (m_running) {
    if (isStalled(static_cast<int>(channel), static_cast<int>(stream))) {
      // Nothing is sent during a stall, so no failing send would reveal that the client has left;
      // the socket has to be asked.
      if (peerGone(fd)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Restarts the schedule at the present time. Otherwise the frames missed during the stall
      // would go out in one burst afterwards.
      next = std::chrono::steady_clock::now();
      continue;
    }
    const int requests = m_keyRequests.load();
    if (requests != seenKeyRequests) {
      // Jump to the next key frame of the loop.
      seenKeyRequests = requests;
      const size_t gop = static_cast<size_t>(key.gop);
      // Rounds up to a multiple of the key frame distance: with a gop of 50, index 61 becomes 100,
      // and index 100 stays. The index may pass the loop's end, as the modulo below wraps it.
      index = ((index + gop - 1) / gop) * gop;
    }
    const EncodedFrame &f = loop->frames[index % loop->frames.size()];
    out8.clear();
    zframe::Header h = zframe::makeHeader(zframe::KindVideo, zframe::CodecH264,
                                          static_cast<uint32_t>(f.data.size()));
    h.flags = f.key ? zframe::FlagKeyFrame : 0;
    h.width = static_cast<uint16_t>(key.width);
    h.height = static_cast<uint16_t>(key.height);
    h.sequence = videoSeq++;
    h.timestampMs = nowMs();
    // For video frames this header field carries the frame rate.
    h.sampleRate = static_cast<uint16_t>(key.fps);
    zframe::append(out8, h, f.data.data());
    if (audio) {
      std::vector<uint8_t> block(audioBlock);
      for (size_t i = 0; i < audioBlock; ++i) block[i] = tone[(audioPos + i) % tone.size()];
      // The position carries over to the next block, so the tone goes on where it left off instead
      // of starting again with each frame.
      audioPos = (audioPos + audioBlock) % tone.size();
      zframe::Header a = zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A,
                                            static_cast<uint32_t>(block.size()));
      a.sequence = audioSeq++;
      a.timestampMs = h.timestampMs;
      a.sampleRate = kAudioRate;
      zframe::append(out8, a, block.data());
    }
    // A frame and its audio leave in one send; a failure, such as a client that closed, ends the
    // stream.
    if (!simwire::sendAll(fd, out8.data(), out8.size())) break;
    ++m_liveFramesSent;
    ++index;
    // The due time advances by a fixed step, so time spent encoding headers and sending does not
    // add up to a slower frame rate.
    next += period;
    std::this_thread::sleep_until(next);
  }
  --m_streams;
}

LoopKey Device::loopKey(int channel, int stream) const {
  const World &w = m_worldDefaults;
  LoopKey key;
  key.width = stream == 0 ? (m_def.mainWidth ? m_def.mainWidth : w.mainWidth)
                          : (m_def.subWidth ? m_def.subWidth : w.subWidth);
  key.height = stream == 0 ? (m_def.mainHeight ? m_def.mainHeight : w.mainHeight)
                           : (m_def.subHeight ? m_def.subHeight : w.subHeight);
  key.fps = w.fps;
  key.gop = w.gop;
  // The label is part of the cache key. With channel pictures, channel 0 of a device named "Gate"
  // gets "Gate CH1"; without them the label is the same for all channels and does not set their
  // loops apart.
  key.label = w.channelPictures ? m_def.name + " CH" + std::to_string(channel + 1) : "SIMDEV";
  key.camera = w.cameraPictures;
  return key;
}

bool Device::isStalled(int channel, int stream) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // -1 in a stored pair matches any value, so {-1, 1} stalls stream 1 of all channels and {3, -1}
  // both streams of channel 3.
  return m_stalls.count({channel, stream}) || m_stalls.count({-1, stream}) ||
         m_stalls.count({channel, -1}) || m_stalls.count({-1, -1});
}

// Switching off removes just the same pair that was switched on: clearing {3, 0} does not lift a
// stall set as {-1, 0}. The pair {-1, -1} clears all stalls at once.
void Device::setStall(int channel, int stream, bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (on)
    m_stalls.insert({channel, stream});
  else if (channel == -1 && stream == -1)
    m_stalls.clear();
  else
    m_stalls.erase({channel, stream});
}

// Records the alarm's state for later replays, then tells the subscribed sessions and returns how
// many were reached. A channel outside the range gives -1 and changes nothing. The targets are
// copied first and sent to after m_mutex is released, so a slow client does not hold up the rest
// of the device.
int Device::raiseAlarm(int channel, int type, bool active) {
  if (channel < 0 || channel >= kMaxChannels) return -1;
  std::vector<std::shared_ptr<Session>> targets;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (active)
      m_alarmsOn.insert({channel, type});
    else
      m_alarmsOn.erase({channel, type});
    for (auto &s : m_sessions)
      if (s.second->alarms) targets.push_back(s.second);
  }
  int reached = 0;
  for (auto &s : targets)
    if (sendAlarm(*s, channel, type, active)) ++reached;
  return reached;
}

// Sends the alarms active now to sessions whose replay delay has passed. The delay does not fire
// by itself: a replay falls due here on the first call after replayAt.
void Device::replayAlarms() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<Session>> due;
  std::vector<std::pair<int, int>> on;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &s : m_sessions) {
      Session &session = *s.second;
      if (!session.alarms || !session.replayPending || session.replayAt > now) continue;
      // Cleared under the lock, so one subscription gets its replay once even if two calls
      // overlap.
      session.replayPending = false;
      due.push_back(s.second);
    }
    on.assign(m_alarmsOn.begin(), m_alarmsOn.end());
  }
  for (auto &s : due)
    for (const auto &alarm : on) sendAlarm(*s, alarm.first, alarm.second, true);
}

bool Device::sendAlarm(Session &session, int channel, int type, bool active) {
  Fields f;
  f.set("channel", channel);
  f.set("type", type);
  f.set("active", active ? 1 : 0);
  std::lock_guard<std::mutex> w(session.writeMutex);
  // The descriptor is tested under writeMutex because serveSession() sets it to -1 under the same
  // lock when the connection ends.
  return session.fd >= 0 && simwire::sendMessage(session.fd, simwire::MsgAlarmEvent, 0, f);
}

std::vector<LoginRecord> Device::logins() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_logins;
}

int Device::sessionCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_sessions.size());
}

// Opens a further listener on a port the system picks and returns that port, or 0 on failure.
// Logins that arrive through it count as "relay" whatever they claim.
uint16_t Device::openRelayPort(std::string *error) {
  uint16_t port = 0;
  const int fd = simwire::tcpListen("127.0.0.1", 0, &port);
  if (fd < 0) {
    if (error) *error = "cannot open a relay port";
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entered in the table before its thread starts, so closeRelayPort() and stop() can find the
    // listener.
    m_relayListeners[port] = fd;
  }
  m_threads.spawn([this, fd] { acceptLoop(fd, "relay"); });
  return port;
}

bool Device::closeRelayPort(uint16_t port) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_relayListeners.find(port);
  if (it == m_relayListeners.end()) return false;
  // Ends the accept loop, which closes the listener. Connections already accepted through the port
  // are tracked in m_fds and keep running.
  simwire::shutdownSocket(it->second);
  m_relayListeners.erase(it);
  return true;
}

}  // namespace simdev
