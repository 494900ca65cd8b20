// Sessions, configuration blocks, file searches and the LAN search of the
// libquarn stand-in.
#include "quarn_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace quarn {

using simwire::Fields;
using simwire::Message;

namespace {

thread_local int32_t t_lastError = QUARN_ERR_NONE;

constexpr int kRecordPage = 64;           // the device's largest record-find page
constexpr size_t kMaxFindEntries = 4096;  // a search never keeps more
constexpr int kDefaultWaitMs = 5000;

int waitOf(int32_t waitMs) { return waitMs > 0 ? waitMs : kDefaultWaitMs; }

// Device type byte of the login reply from the simulator's type index
// (0 DVR, 1 ZUD, 2 IPC, 3 HVR, 4 IVR, 5 MVR).
uint8_t deviceTypeByte(long long index) {
  switch (index) {
    case 1:
    case 3:
      return 103;
    case 2:
      return 101;
    case 4:
      return 104;
    case 5:
      return 105;
    default:
      return 100;
  }
}

// The LAN search's type text: 0 camera, 1 recorder, 2 hybrid recorder
// (from the directory's type names).
const char *searchTypeText(const std::string &type) {
  if (type == "IPC") return "0";
  if (type == "ZUD" || type == "HVR") return "2";
  return "1";
}

void copyText(char *dst, size_t size, const std::string &text) {
  std::memset(dst, 0, size);
  std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

void directoryEndpoint(std::string *host, uint16_t *port) {
  const char *env = std::getenv("ZORV_SIMDEV_DIRECTORY");
  if (!env || !simwire::splitHostPort(env, host, port)) {
    *host = "127.0.1.254";
    *port = 8888;
  }
}

}  // namespace

void setLastError(int32_t code) { t_lastError = code; }
int32_t lastError() { return t_lastError; }

QuarnTime toQuarnTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return QuarnTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t fromQuarnTime(const QuarnTime &q) {
  std::tm tm{};
  tm.tm_year = q.year - 1900;
  tm.tm_mon = q.month - 1;
  tm.tm_mday = q.day;
  tm.tm_hour = q.hour;
  tm.tm_min = q.minute;
  tm.tm_sec = q.second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

int32_t deviceCommand(int32_t command) {
  if (command >= 0 && command < 0x80000) return command;
  return 0x80000 | (command & 0xFFFF);
}

Client &Client::instance() {
  static Client client;
  return client;
}

void Client::cleanup() {
  std::vector<int32_t> media, logins;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &m : m_media) media.push_back(m.first);
    for (const auto &s : m_sessions) logins.push_back(s.first);
  }
  for (int32_t h : media) stopMedia(h, Live, true);
  for (int32_t l : logins) logout(l);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_finds.clear();
  m_stateCallback = nullptr;
  m_messageCallback = nullptr;
}

void Client::setStateCallback(QuarnStateCallback callback, void *user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_stateCallback = callback;
  m_stateUser = user;
}

void Client::setMessageCallback(QuarnMessageCallback callback, void *user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messageCallback = callback;
  m_messageUser = user;
}

void Client::setSettings(const QuarnSettings &settings) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_settings = settings;
}

int32_t Client::login(const char *address, uint16_t port, const char *user, const char *password,
                      QuarnDeviceInfo *info) {
  if (!address || !info) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  int connectWait;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    connectWait = waitOf(m_settings.values[0]);
  }
  const int fd = simwire::tcpConnect(address, port, connectWait);
  if (fd < 0) {
    setLastError(QUARN_ERR_CONNECT);
    return 0;
  }
  Fields f;
  f.set("user", user ? user : "");
  f.set("password", password ? password : "");
  Message reply;
  if (!simwire::sendMessage(fd, simwire::MsgLogin, 1, f) ||
      !simwire::readMessage(fd, &reply, connectWait) ||
      reply.type != (simwire::MsgLogin | simwire::kReplyBit) ||
      reply.status() != simwire::StatusOk) {
    setLastError(reply.status() == simwire::StatusBadPassword ? QUARN_ERR_PASSWORD
                                                              : QUARN_ERR_CONNECT);
    simwire::closeSocket(fd);
    return 0;
  }
  const Fields &r = reply.fields;
  std::memset(info, 0, sizeof *info);
  copyText(info->serial, sizeof info->serial, r.text("serial"));
  info->alarmInputs = static_cast<uint8_t>(r.number("alarm-inputs", 0, 0, 254));
  info->alarmOutputs = static_cast<uint8_t>(r.number("alarm-outputs", 0, 0, 254));
  info->deviceType = deviceTypeByte(r.number("type", 0, 0, 5));
  info->channels = static_cast<uint8_t>(r.number("channels", 0, 0, 254));
  auto s = std::make_shared<Session>();
  s->fd = fd;
  s->token = r.text("session");
  s->address = address;
  s->port = port;
  s->sequence = 2;
  std::lock_guard<std::mutex> lock(m_mutex);
  const int32_t handle = m_nextHandle++;
  m_sessions[handle] = s;
  return handle;
}

std::shared_ptr<Client::Session> Client::session(int32_t login) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_sessions.find(login);
  return it == m_sessions.end() ? nullptr : it->second;
}

bool Client::known(int32_t login) { return session(login) != nullptr; }

int32_t Client::logout(int32_t login) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(login);
    if (it == m_sessions.end()) {
      setLastError(QUARN_ERR_NOT_LOGGED_IN);
      return 0;
    }
    s = it->second;
    m_sessions.erase(it);
  }
  std::lock_guard<std::mutex> io(s->io);
  simwire::sendMessage(s->fd, simwire::MsgLogout, s->sequence++, Fields());
  simwire::closeSocket(s->fd);
  return 1;
}

bool Client::call(int32_t login, uint16_t type, const Fields &fields, int32_t waitMs,
                  Message *reply) {
  std::shared_ptr<Session> s = session(login);
  if (!s) {
    setLastError(QUARN_ERR_NOT_LOGGED_IN);
    return false;
  }
  std::lock_guard<std::mutex> io(s->io);
  const uint32_t seq = s->sequence++;
  if (!simwire::sendMessage(s->fd, type, seq, fields)) {
    setLastError(QUARN_ERR_CONNECT);
    return false;
  }
  // Anything that is not our reply (a late answer of a timed-out request) is
  // passed over.
  for (int skipped = 0; skipped < 64; ++skipped) {
    if (!simwire::readMessage(s->fd, reply, waitOf(waitMs))) {
      setLastError(QUARN_ERR_CONNECT);
      return false;
    }
    if (reply->type == (type | simwire::kReplyBit) && reply->sequence == seq) {
      if (reply->status() == simwire::StatusOk) return true;
      setLastError(reply->status() == simwire::StatusNoChannel ? QUARN_ERR_CHANNEL
                                                               : QUARN_ERR_DEVICE);
      return false;
    }
  }
  setLastError(QUARN_ERR_DEVICE);
  return false;
}

int32_t Client::readConfig(int32_t login, int32_t command, int32_t channel, void *buffer,
                           int32_t size, int32_t *returned, int32_t waitMs, const void *condition,
                           int32_t conditionSize) {
  if (!buffer || size <= 0 || static_cast<size_t>(size) > simwire::kMaxBlockBytes) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  if (command == QUARN_PICTURE_FIND) {
    if (!condition || conditionSize < static_cast<int32_t>(sizeof(QuarnPictureCond))) {
      setLastError(QUARN_ERR_ARGUMENT);
      return 0;
    }
    QuarnPictureCond cond;
    std::memcpy(&cond, condition, sizeof cond);
    return findPictures(login, channel, buffer, size, returned, waitMs, cond);
  }
  Fields f;
  f.set("command", deviceCommand(command));
  f.set("channel", channel < -1 ? -1 : channel);
  f.set("size", size);
  Message reply;
  if (!call(login, simwire::MsgConfigGet, f, waitMs, &reply)) return 0;
  std::vector<uint8_t> block;
  if (!simwire::fromHex(reply.fields.text("data"), &block)) {
    setLastError(QUARN_ERR_DEVICE);
    return 0;
  }
  block.resize(static_cast<size_t>(size), 0);
  std::memcpy(buffer, block.data(), block.size());
  if (returned) *returned = size;
  return 1;
}

int32_t Client::writeConfig(int32_t login, int32_t command, int32_t channel, const void *buffer,
                            int32_t size, int32_t waitMs) {
  if (!buffer || size <= 0 || static_cast<size_t>(size) > simwire::kMaxBlockBytes) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("command", deviceCommand(command));
  f.set("channel", channel < -1 ? -1 : channel);
  f.set("data", simwire::toHex(buffer, static_cast<size_t>(size)));
  Message reply;
  return call(login, simwire::MsgConfigSet, f, waitMs, &reply) ? 1 : 0;
}

int32_t Client::findPictures(int32_t login, int32_t channel, void *buffer, int32_t size,
                             int32_t *returned, int32_t waitMs, const QuarnPictureCond &c) {
  const int32_t room = std::min<int32_t>(QUARN_PICTURE_PAGE,
                                         size / static_cast<int32_t>(sizeof(QuarnPictureRecord)));
  const QuarnTime start{c.startYear, c.startMonth,  c.startDay,
                        c.startHour, c.startMinute, c.startSecond};
  const QuarnTime end{c.endYear, c.endMonth, c.endDay, c.endHour, c.endMinute, c.endSecond};
  Fields f;
  f.set("channel", channel >= 0 ? channel : c.channel);
  f.set("type", c.recordType);
  f.set("start", fromQuarnTime(start));
  f.set("end", fromQuarnTime(end));
  f.set("max", std::max(room, 1));
  Message reply;
  if (!call(login, simwire::MsgPictureFind, f, waitMs, &reply)) return 0;
  const int count = static_cast<int>(reply.fields.number("count", 0, 0, room));
  auto *out = static_cast<QuarnPictureRecord *>(buffer);
  std::memset(buffer, 0, static_cast<size_t>(size));
  for (int i = 0; i < count; ++i) {
    const std::string k = std::to_string(i);
    QuarnPictureRecord &p = out[i];
    p.channel = static_cast<int32_t>(reply.fields.number("channel" + k, 0, 0, 255));
    p.recordType = static_cast<int32_t>(reply.fields.number("type" + k, 0, 0, 255));
    p.sizeBytes = static_cast<int32_t>(reply.fields.number("size" + k, 0, 0));
    p.time = toQuarnTime(reply.fields.number("time" + k, 0, 0));
    const QuarnTime &t = p.time;
    char name[96];
    std::snprintf(name, sizeof name, "%d_%d-%d-%d-%d-%d-%d_%d-%d-%d-%d-%d-%d_%d_%d_%d_%d_0_%d_%d",
                  p.channel, t.year, t.month, t.day, t.hour, t.minute, t.second, t.year, t.month,
                  t.day, t.hour, t.minute, t.second, i, 0, 0, 0, p.recordType, p.sizeBytes);
    copyText(p.name, sizeof p.name, name);
  }
  if (returned) *returned = count * static_cast<int32_t>(sizeof(QuarnPictureRecord));
  return 1;
}

int32_t Client::findFiles(int32_t login, int32_t channel, int32_t fileType, int64_t start,
                          int64_t end, int32_t waitMs) {
  std::vector<QuarnFileRecord> entries;
  int64_t from = start;
  // The device answers a page at a time; later pages start after the last
  // recording seen.
  for (;;) {
    Fields f;
    f.set("channel", channel);
    f.set("type", fileType);
    f.set("start", from);
    f.set("end", end);
    f.set("max", kRecordPage);
    Message reply;
    if (!call(login, simwire::MsgRecordFind, f, waitMs, &reply)) return 0;
    const Fields &r = reply.fields;
    const int count = static_cast<int>(r.number("count", 0, 0, kRecordPage));
    int added = 0;
    int64_t lastStart = from;
    for (int i = 0; i < count && entries.size() < kMaxFindEntries; ++i) {
      const std::string k = std::to_string(i);
      const int64_t s = r.number("start" + k, 0, 0);
      if (!entries.empty() && s < from) continue;  // already listed by the previous page
      QuarnFileRecord rec;
      std::memset(&rec, 0, sizeof rec);
      rec.index = static_cast<int32_t>(r.number("index" + k, 0, 0));
      copyText(rec.fileName, sizeof rec.fileName, r.text("name" + k));
      rec.sizeKb = static_cast<int32_t>(r.number("size" + k, 0, 0) / 1024);
      rec.start = toQuarnTime(s);
      rec.end = toQuarnTime(r.number("end" + k, 0, 0));
      rec.recordType = static_cast<uint8_t>(r.number("type" + k, 0, 0, 255));
      entries.push_back(rec);
      lastStart = s;
      ++added;
    }
    if (count < kRecordPage || added == 0 || entries.size() >= kMaxFindEntries) break;
    from = lastStart + 1;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  const int32_t handle = m_nextHandle++;
  m_finds[handle] = std::move(entries);
  return handle;
}

int32_t Client::nextFile(int32_t find, QuarnFileRecord *record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_finds.find(find);
  if (it == m_finds.end() || !record) {
    setLastError(QUARN_ERR_ARGUMENT);
    return -1;
  }
  if (it->second.empty()) return 0;
  *record = it->second.front();
  it->second.erase(it->second.begin());
  return 1;
}

int32_t Client::closeFind(int32_t find) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_finds.erase(find) ? 1 : 0;
}

int32_t Client::searchDevices(void *buffer, int32_t size, int32_t *returned, int32_t waitMs) {
  if (!buffer || size < static_cast<int32_t>(sizeof(QuarnSearchEntry))) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  std::string host;
  uint16_t port = 0;
  directoryEndpoint(&host, &port);
  const int fd = simwire::tcpConnect(host, port, waitOf(waitMs));
  if (fd < 0) {
    setLastError(QUARN_ERR_CONNECT);
    return 0;
  }
  Fields f;
  f.set("family", "Modelbridge");
  Message reply;
  const bool ok = simwire::sendMessage(fd, simwire::MsgSearch, 1, f) &&
                  simwire::readMessage(fd, &reply, waitOf(waitMs)) &&
                  reply.status() == simwire::StatusOk;
  simwire::closeSocket(fd);
  if (!ok) {
    setLastError(QUARN_ERR_CONNECT);
    return 0;
  }
  const int room = size / static_cast<int>(sizeof(QuarnSearchEntry));
  const int count = static_cast<int>(reply.fields.number("count", 0, 0, room));
  auto *out = static_cast<QuarnSearchEntry *>(buffer);
  for (int i = 0; i < count; ++i) {
    const std::string k = std::to_string(i);
    QuarnSearchEntry &e = out[i];
    std::memset(&e, 0, sizeof e);
    copyText(e.address, sizeof e.address, reply.fields.text("address" + k));
    e.port = static_cast<int32_t>(reply.fields.number("port" + k, 0, 0, 65535));
    copyText(e.name, sizeof e.name, reply.fields.text("name" + k));
    copyText(e.serial, sizeof e.serial, reply.fields.text("serial" + k));
    copyText(e.typeText, sizeof e.typeText, searchTypeText(reply.fields.text("type" + k)));
  }
  if (returned) *returned = count * static_cast<int32_t>(sizeof(QuarnSearchEntry));
  return 1;
}

}  // namespace quarn
