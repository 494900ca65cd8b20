/*
 * Runs the devices of a world together with a directory server and a line-based control port.
 * start opens the devices and both listeners, then starts two accept loops and the alarm ticker;
 * each accepted connection is served by a thread of its own. The sockets of open connections are
 * kept in a set, so that stop can shut them down, which ends the reads blocked on them, and then
 * join the threads. m_mutex guards that set, the relay mappings and the last network set-up. The
 * device list is filled by start alone, and the threads walk it without a lock.
 */
#include "simulator.h"

#include <chrono>
#include <cstring>
#include <sstream>

namespace simdev {

using simwire::Fields;
using simwire::Message;

namespace {

// The LAN that searches report: the loopback network, 127.0.0.0/8.
constexpr char kLoopbackMask[] = "255.0.0.0";
constexpr char kLoopbackGateway[] = "127.0.0.1";

int listenWithFallback(const std::string &address, uint16_t port, std::string *bound,
                       uint16_t *boundPort) {
  int fd = simwire::tcpListen(address, port, boundPort);
  *bound = address;
  if (fd < 0 && address != "127.0.0.1") {
    *bound = "127.0.0.1";
    fd = simwire::tcpListen(*bound, port, boundPort);
  }
  if (fd < 0 && port != 0) fd = simwire::tcpListen(*bound, 0, boundPort);
  return fd;
}

}  // namespace

// The directory's replies all pass through here. The mode is loaded afresh for each one, so a
// misbehave command also changes connections that are already open.
void Simulator::replyTo(int fd, const Message &request, int status, const std::string &error,
                        Fields fields) {
  sendReply(fd, m_directoryMisbehaviour.load(), request, status, error, std::move(fields),
            m_running);
}

Simulator::Simulator(const World &world) : m_world(world) {}

Simulator::~Simulator() { stop(); }

bool Simulator::start(bool ephemeral, std::string *error) {
  for (const auto &def : m_world.devices) {
    auto d = std::make_unique<Device>(def, m_world, &m_loops);
    // A device joins the list only once it has started. When one fails, stop() halts those before
    // it, and the failed one is destroyed with its unique_ptr.
    if (!d->start(ephemeral, error)) {
      stop();
      return false;
    }
    m_devices.push_back(std::move(d));
  }
  m_directoryFd =
      listenWithFallback(m_world.directoryAddress, ephemeral ? 0 : m_world.directoryPort,
                         &m_directoryAddress, &m_directoryPort);
  m_controlFd = listenWithFallback(m_world.controlAddress, ephemeral ? 0 : m_world.controlPort,
                                   &m_controlAddress, &m_controlPort);
  // One of the two may be open while the other failed, so both are closed here. stop() would not
  // do it, since it touches the listeners only when m_running was true.
  if (m_directoryFd < 0 || m_controlFd < 0) {
    if (error) *error = "cannot open the directory or control port";
    simwire::closeSocket(m_directoryFd);
    simwire::closeSocket(m_controlFd);
    m_directoryFd = m_controlFd = -1;
    stop();
    return false;
  }
  // Must be set before the threads start: the ticker would otherwise end at once and the accept
  // loops would turn connections away.
  m_running = true;
  m_threads.spawn([this] { directoryLoop(); });
  m_threads.spawn([this] { controlLoop(); });
  m_threads.spawn([this] { alarmTicker(); });
  return true;
}

// May be called repeatedly, and the destructor does call it again. The exchange lets just one call
// handle the sockets. The order matters: clear the flag, wake the blocked threads, stop the
// devices, join, and close the listeners last.
void Simulator::stop() {
  const bool wasRunning = m_running.exchange(false);
  if (wasRunning) {
    simwire::shutdownSocket(m_directoryFd);
    simwire::shutdownSocket(m_controlFd);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Shut down but not closed: the thread serving the connection still uses the descriptor and
      // closes it itself in releaseFd. The lock keeps that from happening in the middle of this
      // loop.
      for (int fd : m_fds) simwire::shutdownSocket(fd);
    }
    {
      // The ticker holds this mutex from its check of m_running until it waits. Taking it here
      // means the notification cannot fall between the two and be lost, which would cost a full
      // wait.
      std::lock_guard<std::mutex> lock(m_tickMutex);
      m_tick.notify_all();
    }
  }
  // Done even when the simulator never ran, because a failed start leaves started devices behind.
  for (auto &d : m_devices) d->stop();
  m_threads.joinAll();
  // The accept loops read these descriptors until they end, so closing has to wait for the join.
  if (wasRunning) {
    simwire::closeSocket(m_directoryFd);
    simwire::closeSocket(m_controlFd);
    m_directoryFd = m_controlFd = -1;
  }
}

void Simulator::warmLoops() {
  if (!m_running) return;
  // Running in m_threads makes stop() wait for this job. The flag is read before each stream, so
  // that wait lasts for one loop at most. Stream 0 is the main stream and 1 the sub stream, as in
  // the stall command.
  m_threads.spawn([this] {
    for (const auto &d : m_devices)
      for (int ch = 0; ch < d->def().totalChannels(); ++ch)
        for (int stream = 0; stream < 2 && m_running; ++stream) {
          std::string error;
          // Called only to fill the cache; the result and the error are dropped.
          m_loops.get(d->loopKey(ch, stream), &error);
        }
  });
}

// The simulator keeps ownership of the device; an unknown name gives nullptr.
Device *Simulator::device(const std::string &name) const {
  for (const auto &d : m_devices)
    if (d->def().name == name) return d.get();
  return nullptr;
}

std::vector<Device *> Simulator::devices() const {
  std::vector<Device *> out;
  for (const auto &d : m_devices) out.push_back(d.get());
  return out;
}

// The pair is copied while the lock is held. Its command is -1 and its block empty until a set-up
// has arrived.
std::pair<int, std::vector<uint8_t>> Simulator::lastSearchConfig() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_searchConfig;
}

int Simulator::relayMappings() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_mappings.size());
}

// Returns false when the number is already in the set; the caller then closes the socket instead
// of serving it.
bool Simulator::trackFd(int fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fds.insert(fd).second;
}

// Erasing and closing happen under one lock. Once closed, the system may give the same number to a
// new connection; if it were still in the set, trackFd would refuse that connection.
void Simulator::releaseFd(int fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fds.erase(fd);
  simwire::closeSocket(fd);
}

void Simulator::directoryLoop() {
  for (;;) {
    const int fd = simwire::tcpAccept(m_directoryFd);
    // stop() shuts the listener down, which makes the accept fail and ends the loop.
    if (fd < 0) break;
    if (!m_running || !trackFd(fd)) {
      simwire::closeSocket(fd);
      continue;
    }
    m_threads.spawn([this, fd] { serveDirectory(fd); });
  }
}

// Serves one connection until the peer leaves or the simulator stops. The relay login and the list
// of mapped ports belong to this connection alone; a second connection has to log in for itself.
void Simulator::serveDirectory(int fd) {
  bool relayLoggedIn = false;
  std::vector<uint16_t> owned;
  Message m;
  while (m_running && simwire::readMessage(fd, &m)) {
    const Fields &in = m.fields;
    switch (m.type) {
      case simwire::MsgP2PResolve: {
        const std::string id = in.text("id");
        const std::string kind = in.text("kind", "p2p");
        const Device *found = nullptr;
        for (const auto &d : m_devices) {
          // Only the kind "tutk" selects the other id; all other values are looked up as P2P ids.
          const std::string &known = kind == "tutk" ? d->def().tutkId : d->def().p2pId;
          // An empty id must not match, or it would find a device that has none set. The loop does
          // not stop at a match, so of several devices with the same id the last one wins.
          if (!id.empty() && known == id) found = d.get();
        }
        if (!found) {
          replyTo(fd, m, simwire::StatusUnknownId, "unknown id");
          break;
        }
        Fields out;
        out.set("address", found->boundAddress());
        out.set("port", found->boundPort());
        replyTo(fd, m, simwire::StatusOk, std::string(), out);
        break;
      }
      case simwire::MsgDdnsResolve: {
        const std::string serial = in.text("serial");
        const Device *found = nullptr;
        for (const auto &d : m_devices)
          if (!serial.empty() && d->def().serial == serial) found = d.get();
        // The serial lookup follows the same rules as the id lookup: empty finds nothing, the last
        // match wins.
        if (!found) {
          replyTo(fd, m, simwire::StatusUnknownId, "unknown serial number");
          break;
        }
        Fields out;
        out.set("address", found->boundAddress());
        out.set("port", found->boundPort());
        replyTo(fd, m, simwire::StatusOk, std::string(), out);
        break;
      }
      case simwire::MsgSearch: {
        // LAN search: every device of the family asked for (all without one).
        const std::string family = in.text("family");
        Fields out;
        int count = 0;
        for (const auto &d : m_devices) {
          if (!family.empty() && family != familyName(d->def().family)) continue;
          // The fields are numbered from 0 over the matching devices only. Two matches give
          // address0 and address1 with a count of 2, even if a device of another family stands
          // between them.
          const std::string k = std::to_string(count++);
          out.set("address" + k, d->boundAddress());
          out.set("port" + k, d->boundPort());
          out.set("type" + k, d->def().type);
          out.set("serial" + k, d->def().serial);
          out.set("name" + k, d->def().name);
          out.set("family" + k, familyName(d->def().family));
          // Every device sits on the loopback network.
          out.set("mask" + k, std::string(kLoopbackMask));
          out.set("gateway" + k, std::string(kLoopbackGateway));
        }
        out.set("count", count);
        replyTo(fd, m, simwire::StatusOk, std::string(), out);
        break;
      }
      case simwire::MsgSearchConfig: {
        std::vector<uint8_t> block;
        // The default of -1 makes a missing command fail the check below, together with data that
        // is not hex or is empty.
        const long long cmd = in.number("command", -1, 0, 1 << 20);
        if (cmd < 0 || !simwire::fromHex(in.text("data"), &block) || block.empty()) {
          replyTo(fd, m, simwire::StatusMalformed, "network set-up needs command and data");
          break;
        }
        {
          // The lock ends with this block, before the reply: a trickled reply can take many
          // seconds and would hold up everyone who needs m_mutex.
          std::lock_guard<std::mutex> lock(m_mutex);
          m_searchConfig = {static_cast<int>(cmd), std::move(block)};
        }
        replyTo(fd, m, simwire::StatusOk, std::string());
        break;
      }
      case simwire::MsgRelayBest: {
        Fields out;
        // The directory is its own relay, so it names the address and port it is bound to.
        out.set("address", m_directoryAddress);
        out.set("port", m_directoryPort);
        replyTo(fd, m, simwire::StatusOk, std::string(), out);
        break;
      }
      case simwire::MsgRelayLogin:
        // The password field has to be present even if the world's relay password is empty. A
        // failed attempt also ends an earlier login on this connection.
        relayLoggedIn = in.text("user") == m_world.relayUser &&
                        in.text("password") == m_world.relayPassword && in.has("password");
        replyTo(fd, m, relayLoggedIn ? simwire::StatusOk : simwire::StatusBadPassword,
                relayLoggedIn ? std::string() : "wrong relay login");
        break;
      case simwire::MsgRelayMap: {
        if (!relayLoggedIn) {
          replyTo(fd, m, simwire::StatusNotLoggedIn, "log in to the relay first");
          break;
        }
        const std::string id = in.text("id");
        Device *found = nullptr;
        for (const auto &d : m_devices)
          if (!id.empty() && d->def().p2pId == id) found = d.get();
        if (!found) {
          replyTo(fd, m, simwire::StatusUnknownId, "unknown id");
          break;
        }
        std::string error;
        const uint16_t port = found->openRelayPort(&error);
        // Port 0 means that the device could not open one; the text in error then goes to the
        // client.
        if (!port) {
          replyTo(fd, m, simwire::StatusBusy, error);
          break;
        }
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          // The shared map leads from the port to its device and gives the count for
          // relayMappings; the list in owned records that this connection made the mapping.
          m_mappings[port] = found;
        }
        owned.push_back(port);
        Fields out;
        out.set("port", port);
        replyTo(fd, m, simwire::StatusOk, std::string(), out);
        break;
      }
      case simwire::MsgRelayUnmap: {
        const uint16_t port = static_cast<uint16_t>(in.number("port", 0, 0, 65535));
        bool ok = false;
        // Only ports mapped by this connection can be unmapped by it. A port of another connection
        // gets the same answer as one that does not exist.
        for (auto it = owned.begin(); it != owned.end(); ++it)
          if (*it == port) {
            owned.erase(it);
            ok = true;
            break;
          }
        if (ok) {
          std::lock_guard<std::mutex> lock(m_mutex);
          auto it = m_mappings.find(port);
          if (it != m_mappings.end()) {
            // The device's port is closed before the entry goes, because the entry holds the only
            // link from port to device here.
            it->second->closeRelayPort(port);
            m_mappings.erase(it);
          }
        }
        replyTo(fd, m, ok ? simwire::StatusOk : simwire::StatusNoStream,
                ok ? std::string() : "no such mapping");
        break;
      }
      default:
        // An unknown request is answered and the connection stays open for the next one.
        replyTo(fd, m, simwire::StatusUnsupported, "unsupported request");
    }
  }
  // Mappings live as long as the relay connection that made them.
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ports that were unmapped on request have left owned already, so only the remaining ones are
    // closed here.
    for (uint16_t port : owned) {
      auto it = m_mappings.find(port);
      if (it != m_mappings.end()) {
        it->second->closeRelayPort(port);
        m_mappings.erase(it);
      }
    }
  }
  // Comes last, as the descriptor may belong to another connection as soon as it is closed.
  releaseFd(fd);
}

void Simulator::controlLoop() {
  for (;;) {
    const int fd = simwire::tcpAccept(m_controlFd);
    if (fd < 0) break;
    if (!m_running || !trackFd(fd)) {
      simwire::closeSocket(fd);
      continue;
    }
    m_threads.spawn([this, fd] { serveControl(fd); });
  }
}

// Reads byte by byte and answers each finished line with one call of control. Carriage returns are
// dropped, so both line endings work. Text without a final newline is never run.
void Simulator::serveControl(int fd) {
  std::string line;
  char c;
  constexpr size_t kMaxLine = 512;
  bool overlong = false;
  while (m_running && simwire::recvAll(fd, &c, 1)) {
    if (c == '\r') continue;
    if (c != '\n') {
      // A line may hold 512 characters. From the 513th on the rest is thrown away up to the
      // newline, so a long line costs little memory and gets a single error.
      if (line.size() < kMaxLine)
        line += c;
      else
        overlong = true;
      continue;
    }
    std::string answer = overlong ? std::string("ERR line too long\n") : control(line);
    line.clear();
    overlong = false;
    // control returns this text for quit alone, so it serves as the sign to close after sending.
    if (answer == "BYE\n") {
      simwire::sendAll(fd, answer.data(), answer.size());
      break;
    }
    if (!simwire::sendAll(fd, answer.data(), answer.size())) break;
  }
  releaseFd(fd);
}

// Splits the line into words and runs the command named by the first. The commands that need no
// device are handled first; after the lookup in the middle, d is a known device for the rest.
// Tests can call this directly, without the port.
std::string Simulator::control(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string word;
  while (in >> word && w.size() < 8) w.push_back(word);
  if (w.empty()) return "ERR empty command\n";
  // Six characters at most keep the number well inside an int. The output is written only on
  // success, so defaults such as -1 survive a refusal.
  auto toInt = [](const std::string &s, int min, int max, int *out) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("-0123456789") != std::string::npos)
      return false;
    const int v = std::atoi(s.c_str());
    if (v < min || v > max) return false;
    *out = v;
    return true;
  };
  const std::string &cmd = w[0];
  if (cmd == "help")
    return "OK commands: list | drop DEV | stall DEV CH|all main|sub|all on|off | "
           "alarm DEV CH TYPE on|off | alarm-replay DEV on|off | logins DEV | streams DEV | "
           "playbacks DEV | talk DEV | ptz DEV CH | cruise DEV CH N | "
           "misbehave DEV|directory " +
           misbehaviourNames() + " | decoder DEV [fail on|off] | quit\n";
  if (cmd == "quit") return "BYE\n";
  if (cmd == "list") {
    std::ostringstream out;
    // The count on the first line tells the client how many lines follow; playbacks, logins and
    // decoder do the same.
    out << "OK " << m_devices.size() << "\n";
    for (const auto &d : m_devices)
      out << d->def().name << ' ' << familyName(d->def().family) << ' ' << d->boundAddress() << ' '
          << d->boundPort() << ' ' << d->def().totalChannels() << "\n";
    return out.str();
  }
  if (w.size() < 2) return "ERR missing device name\n";
  // Stands before the device lookup because its target may be the word directory, which names no
  // device.
  if (cmd == "misbehave") {
    Misbehaviour mode;
    if (w.size() != 3 || !parseMisbehaviour(w[2], &mode))
      return "ERR usage: misbehave DEV|directory " + misbehaviourNames() + "\n";
    if (w[1] == "directory") {
      m_directoryMisbehaviour = mode;
      return "OK\n";
    }
    Device *d = device(w[1]);
    if (!d) return "ERR unknown device " + w[1].substr(0, 64) + "\n";
    d->setMisbehaviour(mode);
    return "OK\n";
  }
  Device *d = device(w[1]);
  if (!d) return "ERR unknown device " + w[1].substr(0, 64) + "\n";
  if (cmd == "drop") return "OK dropped " + std::to_string(d->dropConnections()) + "\n";
  if (cmd == "streams") return "OK " + std::to_string(d->streamCount()) + "\n";
  if (cmd == "talk") return "OK " + std::to_string(d->talkBytes()) + "\n";
  if (cmd == "playbacks") {
    const auto list = d->playbacks();
    std::ostringstream out;
    out << "OK " << list.size() << "\n";
    for (const auto &p : list)
      out << "channel=" << p.channel << " speed=" << p.speedSteps
          << " paused=" << (p.paused ? 1 : 0) << "\n";
    return out.str();
  }
  if (cmd == "logins") {
    const auto list = d->logins();
    std::ostringstream out;
    out << "OK " << list.size() << "\n";
    for (const auto &r : list)
      out << "via=" << r.via << " user=" << r.user << " id=" << r.id << " status=" << r.status
          << "\n";
    return out.str();
  }
  if (cmd == "ptz") {
    int ch = 0;
    if (w.size() != 3 || !toInt(w[2], 0, kMaxChannels - 1, &ch)) return "ERR usage: ptz DEV CH\n";
    const PtzState p = d->ptz(ch);
    std::ostringstream out;
    out << "OK pan=" << p.pan << " tilt=" << p.tilt << " zoom=" << p.zoom << " focus=" << p.focus
        << " iris=" << p.iris << " last=" << p.lastCommand << " preset=" << p.position
        << " cruising=" << (p.cruising ? 1 : 0) << " presets=";
    bool first = true;
    for (const auto &preset : p.presets) out << (first ? "" : ",") << preset.first, first = false;
    // The route last used may have no points stored; it is then reported with 0 points.
    const auto route = p.cruises.find(p.route);
    out << " route=" << p.route
        << " points=" << (route == p.cruises.end() ? 0 : route->second.size())
        << " track=" << p.track << " scanning=" << (p.scanning ? 1 : 0) << "\n";
    return out.str();
  }
  if (cmd == "cruise") {
    int ch = 0, cruise = 0;
    if (w.size() != 4 || !toInt(w[2], 0, kMaxChannels - 1, &ch) || !toInt(w[3], 1, 255, &cruise))
      return "ERR usage: cruise DEV CH N\n";
    std::ostringstream out;
    out << "OK points=";
    bool first = true;
    for (const auto &p : d->cruisePoints(ch, cruise))
      out << (first ? "" : ",") << p[0] << '/' << p[1] << '/' << p[2], first = false;
    out << "\n";
    return out.str();
  }
  if (cmd == "stall") {
    if (w.size() != 5) return "ERR usage: stall DEV CH|all main|sub|all on|off\n";
    // A value of -1 stands for all channels or both streams, and stays when the word is "all".
    int ch = -1, stream = -1;
    if (w[2] != "all" && !toInt(w[2], 0, kMaxChannels - 1, &ch)) return "ERR bad channel\n";
    if (w[3] == "main")
      stream = 0;
    else if (w[3] == "sub")
      stream = 1;
    else if (w[3] != "all")
      return "ERR bad stream\n";
    if (w[4] != "on" && w[4] != "off") return "ERR expected on or off\n";
    d->setStall(ch, stream, w[4] == "on");
    return "OK\n";
  }
  if (cmd == "decoder") return decoderAnswer(*d, w);
  if (cmd == "alarm") {
    if (w.size() != 5) return "ERR usage: alarm DEV CH TYPE on|off\n";
    int ch = 0, type = 0;
    if (!toInt(w[2], 0, kMaxChannels - 1, &ch)) return "ERR bad channel\n";
    if (!toInt(w[3], 0, 255, &type)) return "ERR bad alarm type\n";
    if (w[4] != "on" && w[4] != "off") return "ERR expected on or off\n";
    return "OK sent " + std::to_string(d->raiseAlarm(ch, type, w[4] == "on")) + "\n";
  }
  if (cmd == "alarm-replay") {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off"))
      return "ERR usage: alarm-replay DEV on|off\n";
    d->setAlarmReplay(w[2] == "on");
    return "OK\n";
  }
  return "ERR unknown command " + cmd.substr(0, 32) + "\n";
}

// Two words ask for the state, four words set the failure switch, and other forms get the usage
// text.
std::string Simulator::decoderAnswer(Device &decoder, const std::vector<std::string> &w) {
  if (decoder.def().decoderOutputs <= 0) return "ERR not a decoder\n";
  if (w.size() == 4 && w[2] == "fail" && (w[3] == "on" || w[3] == "off")) {
    decoder.setDecoderFailure(w[3] == "on");
    return "OK\n";
  }
  if (w.size() != 2) return "ERR usage: decoder DEV [fail on|off]\n";
  const std::vector<DecoderOutput> outputs = decoder.decoderOutputs();
  std::ostringstream out;
  out << "OK " << outputs.size() << " screens=" << decoder.decoderScreens() << "\n";
  for (const DecoderOutput &o : outputs) {
    out << "output=" << o.output << " enable=" << (o.enabled ? 1 : 0) << " mode=" << o.linkMode;
    if (!o.showing) {
      out << " shows=none\n";
      continue;
    }
    // The camera by the address and port it listens on, as clients reach it.
    std::string name = "unknown";
    // An output stores only an address and port. They are compared with where the devices really
    // listen, so a fallback or system-chosen port still leads to the right name; without a match
    // the name stays "unknown".
    for (const auto &d : m_devices)
      if (d->boundAddress() == o.address && d->boundPort() == o.port) name = d->def().name;
    out << " shows=" << name << ':' << o.channel << " address=" << o.address << ':' << o.port
        << "\n";
  }
  return out.str();
}

void Simulator::alarmTicker() {
  // Alarms of the world with a period are raised and cleared in turn; the
  // devices that replay their alarms to new subscribers do so.
  std::map<std::pair<Device *, size_t>, bool> state;
  // Held during a whole pass and given up only inside wait_for, which stop() relies on.
  std::unique_lock<std::mutex> lock(m_tickMutex);
  while (m_running) {
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (const auto &d : m_devices)
      for (size_t i = 0; i < d->def().alarms.size(); ++i) {
        const AlarmDef &a = d->def().alarms[i];
        if (a.periodSec <= 0) continue;
        // The phase comes from the clock, not from the start of the program. With a period of 10,
        // second 25 gives 2 and is active, second 35 gives 3 and is not. Alarms with equal periods
        // therefore switch together.
        const bool active = (now / a.periodSec) % 2 == 0;
        auto key = std::make_pair(d.get(), i);
        auto it = state.find(key);
        // The first pass finds no entry and reports the present state, even an inactive one.
        if (it == state.end() || it->second != active) {
          state[key] = active;
          d->raiseAlarm(a.channel, a.type, active);
        }
      }
    for (const auto &d : m_devices) d->replayAlarms();
    // A switch is noticed about a second late at most, and a stop ends the wait early.
    m_tick.wait_for(lock, std::chrono::seconds(1));
  }
}

}  // namespace simdev
