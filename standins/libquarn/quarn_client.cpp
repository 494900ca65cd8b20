// Sessions, configuration blocks, file searches and the LAN search of the
// libquarn stand-in.
#include "quarn_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "simrequests.h"

namespace quarn {

using simwire::Fields;
using simwire::Message;

namespace {

// Keeps the logins, file searches and alarm states of the library and turns its calls into
// requests to simulated devices. A login opens a session, registers it under a new handle and then
// subscribes to alarms; later requests look the session up by that handle and go through one
// function that maps failures to error codes. Replies arrive as named fields and are repacked into
// the fixed C structures. One mutex guards the shared maps, callbacks and settings, and it is
// released before callbacks run or requests are sent.
thread_local int32_t t_lastError = QUARN_ERR_NONE;

constexpr int kRecordPage = 64;           // the device's largest record-find page
// With pages of 64 records, the cap is reached after 64 full pages.
constexpr size_t kMaxFindEntries = 4096;  // a search never keeps more
constexpr int kDefaultWaitMs = 5000;

// Zero and negative waits mean the default, so a wait of 0 never becomes an immediate timeout.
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

// The message type of a simulator alarm type; 0 for types this library
// does not report.
int32_t messageTypeOf(long long simType) {
  switch (simType) {
    case 1:
      return QUARN_MSG_ALARM_INPUT;
    case 4:
      return QUARN_MSG_MOTION;
    case 5:
      return QUARN_MSG_VIDEO_LOSS;
    case 6:
      return QUARN_MSG_TAMPERING;
    case 12:
      return QUARN_MSG_DISK_FULL;
    case 11:
    case 15:
    case 16:
      return QUARN_MSG_DISK_ERROR;
    default:
      return 0;
  }
}

// Clears the whole field and copies at most size - 1 bytes, so the text always ends in a zero: a
// 48-byte serial holds up to 47 characters. The size must be at least 1, or the subtraction wraps
// around.
void copyText(char *dst, size_t size, const std::string &text) {
  std::memset(dst, 0, size);
  std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// The code is stored per thread, so a failure on one thread does not overwrite what another is
// about to read. Successful calls generally leave the old code in place, so it means something
// only after a failure.
void setLastError(int32_t code) { t_lastError = code; }
int32_t lastError() { return t_lastError; }

QuarnTime toQuarnTime(int64_t seconds) {
  const simclient::CivilTime c = simclient::localTime(seconds);
  return QuarnTime{c.year, c.month, c.day, c.hour, c.minute, c.second};
}

// Reads the six fields as local time; toQuarnTime is the conversion back.
int64_t fromQuarnTime(const QuarnTime &q) {
  return simclient::secondsOfLocal({q.year, q.month, q.day, q.hour, q.minute, q.second});
}

// Commands from 0 to 0x7FFFF pass unchanged. Others keep only their low 16 bits and gain the
// 0x80000 bit, so 0x100029 becomes 0x80029.
int32_t deviceCommand(int32_t command) {
  if (command >= 0 && command < 0x80000) return command;
  return 0x80000 | (command & 0xFFFF);
}

Client &Client::instance() {
  // A function-local static is built on first use, and the language makes that initialization
  // happen once even when several threads arrive together.
  static Client client;
  return client;
}

void Client::cleanup() {
  // Handles are copied under the lock and closed after it is released, because logout takes the
  // same non-recursive mutex. Closing while iterating would also change the maps being walked.
  std::vector<int32_t> media, logins, pictures;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &m : m_media) media.push_back(m.first);
    for (const auto &p : m_pictures) pictures.push_back(p.first);
    for (const auto &s : m_sessions) logins.push_back(s.first);
  }
  // Media and picture downloads are stopped before the logins they were opened on are closed.
  for (int32_t h : media) stopMedia(h, Live, true);
  for (int32_t h : pictures) stopPicture(h);
  for (int32_t l : logins) logout(l);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_finds.clear();
  m_stateCallback = nullptr;
  m_messageCallback = nullptr;
}

void Client::setStateCallback(QuarnStateCallback callback, void *user) {
  // The function and its user pointer change under one lock, so reportState cannot pair a new
  // callback with an old user pointer.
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
    // Only the wait is taken under the lock; connecting can last that long and must not block the
    // other calls.
    connectWait = waitOf(m_settings.values[0]);
  }
  Fields f;
  f.set("user", user ? user : "");
  f.set("password", password ? password : "");
  auto s = std::make_shared<Session>();
  Message reply;
  if (s->login(address, port, f, connectWait, 1, &reply) != simclient::Outcome::Ok) {
    // A refused password is told apart by the reply's status; other failures count as connection
    // errors.
    setLastError(reply.status() == simwire::StatusBadPassword ? QUARN_ERR_PASSWORD
                                                              : QUARN_ERR_CONNECT);
    return 0;
  }
  const Fields &r = reply.fields;
  // Fields the reply does not supply, such as the disk count, stay 0 for the caller.
  std::memset(info, 0, sizeof *info);
  copyText(info->serial, sizeof info->serial, r.text("serial"));
  // The range passed with each number keeps it within the single byte it is cast to.
  info->alarmInputs = static_cast<uint8_t>(r.number("alarm-inputs", 0, 0, 254));
  info->alarmOutputs = static_cast<uint8_t>(r.number("alarm-outputs", 0, 0, 254));
  info->deviceType = deviceTypeByte(r.number("type", 0, 0, 5));
  info->channels = static_cast<uint8_t>(r.number("channels", 0, 0, 254));
  int32_t handle;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logins and file searches draw from the same counter, so a search handle does not repeat a
    // login handle.
    handle = m_nextHandle++;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The session has to be in the map before start, because onEvent and onClosed ignore a login
    // they cannot find there, and the subscription below looks it up by handle too.
    m_sessions[handle] = s;
  }
  s->start([this, handle](const Message &m) { onEvent(handle, m); },
           [this, handle] { onClosed(handle); }, s);
  // Alarms come on the session; a device that refuses them still serves.
  Message subscribed;
  if (!call(handle, simwire::MsgAlarmSubscribe, Fields(), 0, &subscribed))
    setLastError(QUARN_ERR_NONE);
  if (!s->confirm()) {
    // Lost before the caller could know the handle: a failed login.
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Removed from the map before the close, so the close is not reported as a disconnect of a
      // handle the caller never received.
      m_sessions.erase(handle);
      m_alarms.erase(handle);
    }
    s->close();
    setLastError(QUARN_ERR_CONNECT);
    return 0;
  }
  return handle;
}

void Client::onEvent(int32_t login, const Message &m) {
  if (m.type != simwire::MsgAlarmEvent) return;
  const int32_t type = messageTypeOf(m.fields.number("type", 0));
  const long long channel = m.fields.number("channel", -1, 0, QUARN_ALARM_CHANNELS - 1);
  // Alarm types without a message, and events without a usable channel, are dropped before any
  // state is touched.
  if (type == 0 || channel < 0) return;
  AlarmChannels state;
  QuarnMessageCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked before the alarm map is indexed, since indexing creates entries: a late event after
    // logout would otherwise leave state behind for a dead login.
    if (!m_sessions.count(login)) return;
    AlarmChannels &channels = m_alarms[login][type];
    channels[static_cast<size_t>(channel)] = m.fields.number("active", 0, 0, 1) == 1 ? 1 : 0;
    // The device reports one channel at a time, but the callback gets all 32 bytes. If channel 3
    // became active earlier and channel 5 does now, the copy holds 1 at both positions.
    state = channels;
    cb = m_messageCallback;
    user = m_messageUser;
  }
  // Runs on the copy with the mutex released, so the callback may call back into the library
  // without deadlocking.
  if (cb) cb(type, login, state.data(), QUARN_ALARM_CHANNELS, 0, 0, user);
}

void Client::onClosed(int32_t login) { reportState(login, QUARN_STATE_DISCONNECTED, 0); }

void Client::reportState(int32_t login, int32_t event, int32_t parameter) {
  QuarnStateCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logout takes the session out of the map before closing it, so a connection the caller ended
    // is not reported as lost.
    if (!m_sessions.count(login)) return;
    cb = m_stateCallback;
    user = m_stateUser;
  }
  if (cb) cb(login, event, parameter, user);
}

// Returns a shared pointer, which keeps the session alive for a caller in mid-request even if
// another thread logs out; null means an unknown login.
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
    // Lookup and removal happen under one lock, so of two simultaneous logouts only one gets the
    // session and the other fails as not logged in.
    s = simclient::take(m_sessions, login, [](const Session &) { return true; });
    m_alarms.erase(login);
  }
  if (!s) {
    setLastError(QUARN_ERR_NOT_LOGGED_IN);
    return 0;
  }
  s->close();
  return 1;
}

// Waits for the answer and returns true only for an OK status. An unknown login, no answer, a
// missing channel and any other refusal each set their own error code. The reply pointer must not
// be null, as its status is read here.
bool Client::call(int32_t login, uint16_t type, const Fields &fields, int32_t waitMs,
                  Message *reply) {
  std::shared_ptr<Session> s = session(login);
  if (!s) {
    setLastError(QUARN_ERR_NOT_LOGGED_IN);
    return false;
  }
  if (s->request(type, fields, waitOf(waitMs), reply) != Session::Request::Answered) {
    setLastError(QUARN_ERR_CONNECT);
    return false;
  }
  if (reply->status() == simwire::StatusOk) return true;
  setLastError(reply->status() == simwire::StatusNoChannel ? QUARN_ERR_CHANNEL : QUARN_ERR_DEVICE);
  return false;
}

int32_t Client::readConfig(int32_t login, int32_t command, int32_t channel, void *buffer,
                           int32_t size, int32_t *returned, int32_t waitMs, const void *condition,
                           int32_t conditionSize) {
  // The sign is tested before the cast, since a negative size would turn into a huge unsigned
  // number.
  if (!buffer || size <= 0 || static_cast<size_t>(size) > simwire::kMaxBlockBytes) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  // Handled before the command is mapped, because deviceCommand would turn this code into 0x8003D
  // and send it as an ordinary block read.
  if (command == QUARN_PICTURE_FIND) {
    if (!condition || conditionSize < static_cast<int32_t>(sizeof(QuarnPictureCond))) {
      setLastError(QUARN_ERR_ARGUMENT);
      return 0;
    }
    QuarnPictureCond cond;
    // The condition comes as an untyped pointer, so it is copied into a properly typed local;
    // bytes beyond the structure are ignored.
    std::memcpy(&cond, condition, sizeof cond);
    return findPictures(login, channel, buffer, size, returned, waitMs, cond);
  }
  Fields f;
  f.set("command", deviceCommand(command));
  // Channels below -1 are folded into -1, the value for no channel.
  f.set("channel", channel < -1 ? -1 : channel);
  f.set("size", size);
  Message reply;
  if (!call(login, simwire::MsgConfigGet, f, waitMs, &reply)) return 0;
  std::vector<uint8_t> block;
  // A block larger than the buffer is refused whole; a shorter one is
  // copied and its own length reported, for the caller to judge.
  if (!simwire::fromHex(reply.fields.text("data"), &block) ||
      block.size() > static_cast<size_t>(size)) {
    setLastError(QUARN_ERR_DEVICE);
    return 0;
  }
  std::memcpy(buffer, block.data(), block.size());
  if (returned) *returned = static_cast<int32_t>(block.size());
  return 1;
}

int32_t Client::writeConfig(int32_t login, int32_t command, int32_t channel, const void *buffer,
                            int32_t size, int32_t waitMs) {
  if (!buffer || size <= 0 || static_cast<size_t>(size) > simwire::kMaxBlockBytes) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  Message reply;
  PtzRequest p;
  std::string name;
  // Preset commands arrive as configuration writes but are sent as camera control requests. The
  // classification decides between that, a rejected record and a plain block write, which
  // continues below the switch.
  switch (ptzOfConfig(command, buffer, size, &p, &name)) {
    case ConfigWrite::BadRecord:
      setLastError(QUARN_ERR_ARGUMENT);
      return 0;
    case ConfigWrite::Ptz:
      return call(login, simwire::MsgPtz,
                  simclient::ptzFields(channel, p.command, p.value1, p.value2, p.value3, p.stop,
                                       name),
                  waitMs, &reply)
                 ? 1
                 : 0;
    case ConfigWrite::Block:
      break;
  }
  Fields f;
  f.set("command", deviceCommand(command));
  f.set("channel", channel < -1 ? -1 : channel);
  f.set("data", simwire::toHex(buffer, static_cast<size_t>(size)));
  return call(login, simwire::MsgConfigSet, f, waitMs, &reply) ? 1 : 0;
}

int32_t Client::findPictures(int32_t login, int32_t channel, void *buffer, int32_t size,
                             int32_t *returned, int32_t waitMs, const QuarnPictureCond &c) {
  // Whole records only, 16 at most: a buffer of 1000 bytes has room for 6 records of 164 bytes.
  const int32_t room = std::min<int32_t>(QUARN_PICTURE_PAGE,
                                         size / static_cast<int32_t>(sizeof(QuarnPictureRecord)));
  const QuarnTime start{c.startYear, c.startMonth,  c.startDay,
                        c.startHour, c.startMinute, c.startSecond};
  const QuarnTime end{c.endYear, c.endMonth, c.endDay, c.endHour, c.endMinute, c.endSecond};
  const Fields f =
      simclient::recordFindFields(channel >= 0 ? channel : c.channel, c.recordType,
                                  fromQuarnTime(start), fromQuarnTime(end), std::max(room, 1));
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
    // Start and end are both the picture's single time, and the position in the reply is the first
    // value after them. Entry 3 of type 1 with 5000 bytes ends in _3_0_0_0_0_1_5000.
    std::snprintf(name, sizeof name, "%d_%d-%d-%d-%d-%d-%d_%d-%d-%d-%d-%d-%d_%d_%d_%d_%d_0_%d_%d",
                  p.channel, t.year, t.month, t.day, t.hour, t.minute, t.second, t.year, t.month,
                  t.day, t.hour, t.minute, t.second, i, 0, 0, 0, p.recordType, p.sizeBytes);
    copyText(p.name, sizeof p.name, name);
  }
  if (returned) *returned = count * static_cast<int32_t>(sizeof(QuarnPictureRecord));
  return 1;
}

// Collects the complete result before returning, so nextFile needs no further requests. If any
// page fails, the whole search fails and the pages already read are dropped. A search that finds
// nothing still gets a handle, which the caller has to close.
int32_t Client::findFiles(int32_t login, int32_t channel, int32_t fileType, int64_t start,
                          int64_t end, int32_t waitMs) {
  std::vector<QuarnFileRecord> entries;
  int64_t from = start;
  // The device answers a page at a time; later pages start after the last
  // recording seen.
  for (;;) {
    const Fields f = simclient::recordFindFields(channel, fileType, from, end, kRecordPage);
    Message reply;
    if (!call(login, simwire::MsgRecordFind, f, waitMs, &reply)) return 0;
    const Fields &r = reply.fields;
    const int count = static_cast<int>(r.number("count", 0, 0, kRecordPage));
    int added = 0;
    int64_t lastStart = from;
    for (int i = 0; i < count && entries.size() < kMaxFindEntries; ++i) {
      const std::string k = std::to_string(i);
      const int64_t s = r.number("start" + k, 0, 0);
      // The first page is exempt, so a recording that began before the requested start is still
      // listed. On later pages such an entry has been seen already.
      if (!entries.empty() && s < from) continue;  // already listed by the previous page
      QuarnFileRecord rec;
      std::memset(&rec, 0, sizeof rec);
      rec.index = static_cast<int32_t>(r.number("index" + k, 0, 0));
      copyText(rec.fileName, sizeof rec.fileName, r.text("name" + k));
      // The reply counts bytes and the record counts KB, rounded down: 1500000 bytes become 1464.
      rec.sizeKb = static_cast<int32_t>(r.number("size" + k, 0, 0) / 1024);
      rec.start = toQuarnTime(s);
      rec.end = toQuarnTime(r.number("end" + k, 0, 0));
      rec.recordType = static_cast<uint8_t>(r.number("type" + k, 0, 0, 255));
      entries.push_back(rec);
      lastStart = s;
      ++added;
    }
    // A short page is the last one. A page that added nothing must also end the loop, because the
    // start time would not move forward and the same request would repeat forever.
    if (count < kRecordPage || added == 0 || entries.size() >= kMaxFindEntries) break;
    // One second past the last start, so the next page does not list that recording again.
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
  // Each record is handed out once and removed, so the list doubles as the read position.
  it->second.erase(it->second.begin());
  return 1;
}

// Drops any records not yet read; an unknown handle gives 0.
int32_t Client::closeFind(int32_t find) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_finds.erase(find) ? 1 : 0;
}

int32_t Client::searchDevices(void *buffer, int32_t size, int32_t *returned, int32_t waitMs) {
  if (!buffer || size < static_cast<int32_t>(sizeof(QuarnSearchEntry))) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("family", "Modelbridge");
  Message reply;
  // The question goes to the simulator's directory rather than to a device, which is why no login
  // is involved.
  if (simclient::askDirectory(simwire::MsgSearch, f, waitOf(waitMs), &reply) !=
      simclient::Outcome::Ok) {
    setLastError(QUARN_ERR_CONNECT);
    return 0;
  }
  // Entries that do not fit are left out: 1600 bytes have room for 10 entries of 156 bytes, and
  // the last 40 bytes are not written.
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
  // The length is given in bytes, so the caller divides by the entry size to get the number of
  // devices; 0 means none were found.
  if (returned) *returned = count * static_cast<int32_t>(sizeof(QuarnSearchEntry));
  return 1;
}

}  // namespace quarn
