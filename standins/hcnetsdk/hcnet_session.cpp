// Login sessions of the HCNetSDK stand-in: login and logout, the alarm
// channel, requests with replies, and record searches.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "fixedtext.h"
#include "hcnet_client.h"
#include "simrequests.h"
#include "vendortime.h"
#include "zcrashdump.h"

namespace hcnet {

using simwire::Fields;
using simwire::Message;

namespace {

// The error code is kept per thread, so a failed call must be followed by lastError on the same
// thread; a successful call does not reset it to HCNET_ERR_OK.
thread_local uint32_t t_lastError = HCNET_ERR_OK;

constexpr int kMaxFindEntries = 64;
// Devices up to this many channels report alarms in the 16-channel record.
constexpr int kShortAlarmChannels = 16;

// Statuses without a case of their own all become HCNET_ERR_RECEIVE, so callers get a non-zero
// error for whatever the device refuses.
int32_t statusToError(int status) {
  switch (status) {
    case simwire::StatusBadPassword:
      return HCNET_ERR_PASSWORD;
    case simwire::StatusNoChannel:
      return HCNET_ERR_CHANNEL;
    case simwire::StatusUnsupported:
      return HCNET_ERR_UNSUPPORTED;
    case simwire::StatusNotLoggedIn:
      return HCNET_ERR_HANDLE;
    default:
      return HCNET_ERR_RECEIVE;
  }
}

// The simulator's alarm types as this SDK's alarm types.
int32_t vendorAlarmType(int simType) {
  // The mapping loses detail: 11, 15 and 16 all become HCNET_ALARM_DISK_ERROR, and a number
  // without a case becomes 7, so the simulator's type cannot be recovered from the result.
  switch (simType) {
    case 1:
      return HCNET_ALARM_INPUT;
    case 4:
      return HCNET_ALARM_MOTION;
    case 5:
      return HCNET_ALARM_VIDEO_LOSS;
    case 6:
      return HCNET_ALARM_TAMPERING;
    case 12:
      return HCNET_ALARM_DISK_FULL;
    case 11:
    case 15:
    case 16:
      return HCNET_ALARM_DISK_ERROR;
    default:
      return 7;  // exception of another kind
  }
}

void toHcTime(long long seconds, HcTime *out) {
  const adaptercommon::VendorShortDateTime d = adaptercommon::TimeToShortDateTime(seconds);
  *out = HcTime{d.year, d.month, d.day, d.hour, d.minute, d.second};
}

}  // namespace

void setLastError(int32_t code) { t_lastError = static_cast<uint32_t>(code); }
uint32_t lastError() { return t_lastError; }

uint8_t DeviceTypeByte(int simType) {
  // DVR, ZUD, IPC, HVR, IVR, MVR
  static const uint8_t kTypes[] = {1, 20, 30, 8, 9, 10};
  // The index is checked before the table is read: 2 gives 30, while -1 or 6 falls back to 1, the
  // same byte as type 0.
  return simType >= 0 && simType < 6 ? kTypes[simType] : 1;
}

// State shared by the worker of findFile and the callers of findNext. The worker fills it once and
// sets done; after that only next moves. The thread must be joined before the last reference goes,
// because destroying a joinable std::thread ends the process; findClose does this.
struct Client::Find {
  std::thread worker;
  std::mutex mutex;
  bool done = false;  // under mutex
  bool ok = false;
  std::vector<HcFindData> entries;
  size_t next = 0;
};

Client &Client::instance() {
  static Client client;
  return client;
}

// Logins, alarm channels and searches draw from this one counter, so a handle of one kind is not
// also a valid handle of another.
int32_t Client::newHandle() {
  // Under m_mutex. Handle 0 is never given out, so a slot that was never
  // filled cannot reach a stream.
  return m_nextHandle++;
}

// Calls are not counted: one cleanup undoes any number of inits.
int32_t Client::init() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_initialised = true;
  return 1;
}

int32_t Client::cleanup() {
  // The handles are copied first because findClose and logout lock m_mutex themselves, and
  // std::mutex cannot be locked twice by one thread.
  std::vector<int32_t> logins, media, finds;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &s : m_sessions) logins.push_back(s.first);
    for (auto &m : m_media) media.push_back(m.first);
    for (auto &f : m_finds) finds.push_back(f.first);
  }
  // Media and searches end before the logins they run on. findClose waits for its worker, which
  // may still be inside a request on the session.
  for (int32_t h : media) stopMedia(h, -1);
  for (int32_t h : finds) findClose(h);
  for (int32_t l : logins) logout(l);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_initialised = false;
  m_message = nullptr;
  m_messageUser = nullptr;
  m_exception = nullptr;
  m_exceptionUser = nullptr;
  return 1;
}

// Runs in three stages: the device accepts the user, the session enters m_sessions under a new
// handle, and then its event delivery starts and is confirmed. A failure at any stage returns -1
// with the last error set and leaves no session registered.
int32_t Client::login(const char *address, uint16_t port, const char *user, const char *password,
                      HcLoginReply *out) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
      setLastError(HCNET_ERR_NOT_INITIALISED);
      return -1;
    }
  }
  if (!address || !user || !password || !out) {
    setLastError(HCNET_ERR_PARAMETER);
    return -1;
  }
  // strnlen bounds how far each string is read; a longer value is cut, not rejected.
  const std::string target(address, strnlen(address, 128));
  Fields f;
  f.set("user", std::string(user, strnlen(user, 64)));
  f.set("password", std::string(password, strnlen(password, 64)));
  auto s = std::make_shared<Session>();
  Message reply;
  switch (s->wire.login(target, port, f, m_waitMs, 1, &reply)) {
    case simclient::Outcome::Ok:
      break;
    case simclient::Outcome::NoConnection:
      setLastError(HCNET_ERR_CONNECT);
      return -1;
    case simclient::Outcome::NoReply:
      setLastError(HCNET_ERR_TIMEOUT);
      return -1;
    case simclient::Outcome::Refused:
      setLastError(statusToError(reply.status()));
      return -1;
  }
  const Fields &r = reply.fields;
  // Counts from the device are bounded to what the reply's bytes hold.
  s->analog = static_cast<int>(r.number("channels", 0, 0, 32));
  s->ip = static_cast<int>(r.number("ip-channels", 0, 0, 64));
  // Clearing the whole record leaves the fields not set below, such as disks and the reserved
  // bytes, at 0.
  std::memset(out, 0, sizeof *out);
  adaptercommon::CopyText(out->serial, r.text("serial").c_str());
  out->alarmInputs = static_cast<uint8_t>(r.number("alarm-inputs", 0, 0, 255));
  out->alarmOutputs = static_cast<uint8_t>(r.number("alarm-outputs", 0, 0, 255));
  out->deviceType = DeviceTypeByte(static_cast<int>(r.number("type", 0, 0, 5)));
  out->analogCount = static_cast<uint8_t>(s->analog);
  out->firstAnalog = kFirstAnalog;
  out->audioChannels = static_cast<uint8_t>(r.number("audio-channels", 0, 0, 255));
  out->ipCount = static_cast<uint8_t>(s->ip);
  out->firstIp = kFirstIp;
  {
    // The session is registered before its callbacks start, because sendException drops reports
    // for a login that is not in m_sessions.
    std::lock_guard<std::mutex> lock(m_mutex);
    s->login = newHandle();
    m_sessions[s->login] = s;
  }
  Session *raw = s.get();
  const int32_t handle = s->login;
  s->wire.start([this, raw](const Message &m) { onEvent(raw, m); },
                [this, handle] { onSessionLost(handle); }, s);
  if (!s->wire.confirm()) {
    // Lost before the caller could know the handle: a failed login.
    {
      // Once the entry is erased, a loss report for this handle finds no session and does not
      // reach the exception callback.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_sessions.erase(handle);
    }
    s->wire.close();
    setLastError(HCNET_ERR_CONNECT);
    return -1;
  }
  return handle;
}

// Also drops every alarm handle that belongs to this login, so a later closeAlarm on one of them
// fails with HCNET_ERR_HANDLE.
int32_t Client::logout(int32_t login) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    s = simclient::take(m_sessions, login, [](const Session &) { return true; });
    for (auto a = m_alarms.begin(); a != m_alarms.end();)
      a = a->second == login ? m_alarms.erase(a) : std::next(a);
  }
  if (!s) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  // Closed after m_mutex is released, because the session's event callbacks take that mutex too.
  // With the entry already gone, sendException stays silent about a session that was logged out.
  s->wire.close();
  return 1;
}

void Client::setMessageCallback(HcMessageCallback callback, void *user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_message = callback;
  m_messageUser = user;
}

// The returned shared_ptr keeps the session alive for the caller even if another thread logs out
// meanwhile.
std::shared_ptr<Client::Session> Client::session(int32_t login) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_sessions.find(login);
  return it == m_sessions.end() ? nullptr : it->second;
}

// Turns a vendor channel number into the simulator's zero-based one, where IP channels follow the
// analog ones. With 4 analog and 8 IP channels, kFirstAnalog + 2 gives 2 and kFirstIp + 2 gives 6.
// An unknown login or a number outside both ranges gives -1, without setting the last error.
int Client::simChannel(int32_t login, int32_t vendor) {
  auto s = session(login);
  if (!s) return -1;
  if (vendor >= kFirstAnalog && vendor < kFirstAnalog + s->analog) return vendor - kFirstAnalog;
  if (vendor >= kFirstIp && vendor < kFirstIp + s->ip) return vendor - kFirstIp + s->analog;
  return -1;
}

void Client::onEvent(Session *s, const Message &m) {
  // Only the start of an alarm is passed on; an event whose active field is not 1 is dropped.
  if (m.type != simwire::MsgAlarmEvent || m.fields.number("active", 0, 0, 1) != 1) return;
  const int total = s->analog + s->ip;
  const long long channel = m.fields.number("channel", -1, 0, 63);
  const int32_t type = vendorAlarmType(static_cast<int>(m.fields.number("type", 0)));
  HcMessageCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Events that arrive before setupAlarm has succeeded, or after closeAlarm has cleared the
    // flag, end here.
    if (!s->alarms) return;
    cb = m_message;
    user = m_messageUser;
  }
  if (!cb) return;
  // The channel total picks the record: 4 analog and 8 IP channels make 12 and use HcAlarmInfo,
  // while 4 and 16 make 20 and use HcAlarmInfoV30.
  if (total <= kShortAlarmChannels) {
    HcAlarmInfo a;
    std::memset(&a, 0, sizeof a);
    a.alarmType = type;
    // The event's channel can be as high as 63, but this record has 16 slots, so the upper bound
    // protects the array.
    if (channel >= 0 && channel < 16) {
      a.alarmInput = static_cast<int32_t>(channel);
      a.channel[channel] = 1;
    }
    // The callback runs without m_mutex, so it may call back into the client. The record lives on
    // this stack frame, so the buffer is valid only until the callback returns.
    cb(HCNET_COMM_ALARM, s->wire.address().c_str(), reinterpret_cast<const char *>(&a), sizeof a,
       user);
  } else {
    HcAlarmInfoV30 a;
    std::memset(&a, 0, sizeof a);
    a.alarmType = type;
    if (channel >= 0) {
      a.alarmInput = static_cast<int32_t>(channel);
      a.channel[channel] = 1;
    }
    cb(HCNET_COMM_ALARM_V30, s->wire.address().c_str(), reinterpret_cast<const char *>(&a),
       sizeof a, user);
  }
}

void Client::setExceptionCallback(HcExceptionCallback callback, void *user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_exception = callback;
  m_exceptionUser = user;
}

// Callback and user pointer are copied together under the mutex so that they match, and then used
// unlocked. A callback replaced in that moment can still be called once more.
void Client::sendException(int32_t login, uint32_t type, int32_t handle) {
  HcExceptionCallback cb;
  void *user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_sessions.count(login)) return;
    cb = m_exception;
    user = m_exceptionUser;
  }
  if (cb) cb(type, login, handle, user);
}

void Client::onSessionLost(int32_t login) { sendException(login, HCNET_EXCEPTION_SESSION_LOST, 0); }

// Sends one request and waits up to m_waitMs for its answer, without holding m_mutex. It succeeds
// only if the device answered with StatusOk; otherwise the last error is set on the calling
// thread. The reply pointer must not be null.
bool Client::call(int32_t login, uint16_t type, const Fields &fields, Message *reply) {
  auto s = session(login);
  if (!s) {
    setLastError(HCNET_ERR_HANDLE);
    return false;
  }
  switch (s->wire.request(type, fields, m_waitMs, reply)) {
    case simclient::Session::Request::Answered:
      break;
    case simclient::Session::Request::NotSent:
      setLastError(HCNET_ERR_SEND);
      return false;
    case simclient::Session::Request::NoReply:
      setLastError(HCNET_ERR_TIMEOUT);
      return false;
  }
  if (reply->status() != simwire::StatusOk) {
    setLastError(statusToError(reply->status()));
    return false;
  }
  return true;
}

int32_t Client::setupAlarm(int32_t login) {
  Message reply;
  if (!call(login, simwire::MsgAlarmSubscribe, Fields(), &reply)) return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  // The login is looked up again because a logout may have run while the request waited; without
  // this check m_alarms would gain an entry for a dead login.
  auto it = m_sessions.find(login);
  if (it == m_sessions.end()) {
    setLastError(HCNET_ERR_HANDLE);
    return -1;
  }
  it->second->alarms = true;
  const int32_t handle = newHandle();
  m_alarms[handle] = login;
  return handle;
}

int32_t Client::closeAlarm(int32_t alarmHandle) {
  int32_t login;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_alarms.find(alarmHandle);
    if (it == m_alarms.end()) {
      setLastError(HCNET_ERR_HANDLE);
      return 0;
    }
    login = it->second;
    // The handle and the flag go before the device is asked, so alarms stop at once. If the
    // request then fails, the result is 0 but the handle is gone all the same.
    m_alarms.erase(it);
    auto s = m_sessions.find(login);
    if (s != m_sessions.end()) s->second->alarms = false;
  }
  Message reply;
  return call(login, simwire::MsgAlarmUnsubscribe, Fields(), &reply) ? 1 : 0;
}

// Starts the search and returns at once; results are polled with findNext. An unknown login fails
// here, while a request that fails later shows up as HCNET_FILE_EXCEPTION. Each handle must go to
// findClose, which joins the thread.
int32_t Client::findFile(int32_t login, int channel, int simType, long long start, long long end) {
  if (!session(login)) {
    setLastError(HCNET_ERR_HANDLE);
    return -1;
  }
  auto find = std::make_shared<Find>();
  const Fields f = simclient::recordFindFields(channel, simType, start, end, kMaxFindEntries);
  // The lambda holds its own reference to the Find, so the worker can store its results even after
  // findClose has removed the map entry.
  find->worker = std::thread([this, find, login, f] {
    const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
    Message reply;
    std::vector<HcFindData> entries;
    const bool ok = call(login, simwire::MsgRecordFind, f, &reply);
    // A failed request counts as zero entries. The count is held to the number asked for, so a
    // reply cannot make the loop run longer than that.
    const int count =
        ok ? static_cast<int>(reply.fields.number("count", 0, 0, kMaxFindEntries)) : 0;
    for (int i = 0; i < count; ++i) {
      // Entry fields carry their index as a suffix: the first file is name0, start0, end0, size0
      // and type0.
      const std::string k = std::to_string(i);
      HcFindData d;
      std::memset(&d, 0, sizeof d);
      adaptercommon::CopyText(d.fileName, reply.fields.text("name" + k).c_str());
      toHcTime(reply.fields.number("start" + k, 0, 0, INT32_MAX), &d.start);
      toHcTime(reply.fields.number("end" + k, 0, 0, INT32_MAX), &d.stop);
      d.fileSize = static_cast<uint32_t>(reply.fields.number("size" + k, 0, 0, INT32_MAX));
      switch (reply.fields.number("type" + k, 0)) {
        case 2:
          d.fileType = HCNET_FILE_MANUAL;
          break;
        case 3:
          d.fileType = HCNET_FILE_ALARM;
          break;
        case 4:
          d.fileType = HCNET_FILE_MOTION;
          break;
        default:
          d.fileType = HCNET_FILE_NORMAL;
          break;
      }
      entries.push_back(d);
    }
    // The list is built outside the lock and swapped in whole, so findNext never waits for the
    // request and never sees a partial list.
    std::lock_guard<std::mutex> lock(find->mutex);
    find->entries.swap(entries);
    find->ok = ok;
    find->done = true;
  });
  std::lock_guard<std::mutex> lock(m_mutex);
  const int32_t handle = newHandle();
  m_finds[handle] = find;
  return handle;
}

int32_t Client::findNext(int32_t handle, HcFindData *data) {
  std::shared_ptr<Find> find;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_finds.find(handle);
    if (it != m_finds.end()) find = it->second;
  }
  if (!find || !data) {
    setLastError(HCNET_ERR_HANDLE);
    return -1;
  }
  std::lock_guard<std::mutex> lock(find->mutex);
  // The order of these checks matters: an unfinished or failed search also has an empty list and
  // would otherwise pass for one without matches. With two files, successive calls give success,
  // success and then HCNET_NOMOREFILE on each further call.
  if (!find->done) return HCNET_ISFINDING;
  if (!find->ok) return HCNET_FILE_EXCEPTION;
  if (find->entries.empty()) return HCNET_FILE_NOFIND;
  if (find->next >= find->entries.size()) return HCNET_NOMOREFILE;
  *data = find->entries[find->next++];
  return HCNET_FILE_SUCCESS;
}

int32_t Client::findClose(int32_t handle) {
  std::shared_ptr<Find> find;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_finds.find(handle);
    if (it == m_finds.end()) {
      setLastError(HCNET_ERR_HANDLE);
      return 0;
    }
    find = it->second;
    m_finds.erase(it);
  }
  // Joined without m_mutex, since the worker's call needs that mutex to find its session. Closing
  // an unfinished search therefore blocks until its request is answered or times out.
  if (find->worker.joinable()) find->worker.join();
  return 1;
}

}  // namespace hcnet
