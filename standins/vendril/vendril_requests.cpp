// Vendril operations that are one request on a login session (PTZ, record
// search, configuration, device control) and the LAN search.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "simrequests.h"
#include "vendril_client.h"

namespace vendril {

using simwire::Fields;
using simwire::Message;

namespace {

// Configuration command of the device information block.
constexpr int32_t kDeviceInfoCommand = 17;
// Dedicated reads are configuration blocks of their own on the device.
constexpr int32_t kMaxSearchRecords = 100;

// Reads the fields as local time, matching toLocalLongTime, so the range searched and the times
// returned are in the same zone.
int64_t fromShortTime(const VendrilShortTime &t) {
  return simclient::secondsOfLocal({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

void toLocalLongTime(int64_t seconds, VendrilLongTime *out) {
  std::memset(out, 0, sizeof *out);
  const simclient::CivilTime c = simclient::localTime(seconds);
  out->year = c.year;
  out->month = c.month;
  out->day = c.day;
  out->hour = c.hour;
  out->minute = c.minute;
  out->second = c.second;
}

// Wait for directory requests, which do not go through effectiveWait: 0 or less gives 5000 ms, 300
// stays 300, and 20000 is cut to 10000.
int directoryWait(int32_t waitMs) { return waitMs > 0 ? std::min(waitMs, 10000) : 5000; }

// The position in the table is the value stored in the search record, so the order matters, and
// the loop bound must match the table's length. An unknown type gives 0, the same as the first
// entry.
int deviceTypeIndex(const std::string &type) {
  static const char *kTypes[] = {"DVR", "ZUD", "IPC", "HVR", "IVR", "MVR"};
  for (int i = 0; i < 6; ++i)
    if (type == kTypes[i]) return i;
  return 0;
}

// The result is always terminated and the rest of the field zeroed: ten characters into a field of
// 8 leave seven and one zero. The size must be at least 1, since size - 1 would wrap around at 0.
void copyText(char *dst, size_t size, const std::string &src) {
  const size_t n = std::min(size - 1, src.size());
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, size - n);
}

}  // namespace

// Common path of the session requests: find the session, send, wait, then check the status. True
// means the device answered with StatusOk and the reply's fields can be read; on false the last
// error is already set, so callers only return their own failure value. The reply pointer must not
// be null.
bool Client::call(int32_t login, uint16_t type, const Fields &fields, int32_t waitMs,
                  Message *reply) {
  auto s = session(login);
  if (!s) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return false;
  }
  // Every result other than an answer is reported as a timeout, a lost connection included. The
  // status is read only after this test.
  if (s->wire.request(type, fields, effectiveWait(waitMs), reply) !=
      simclient::Session::Request::Answered) {
    setLastError(VENDRIL_ERR_TIMEOUT);
    return false;
  }
  if (reply->status() != simwire::StatusOk) {
    setLastError(reply->status() == simwire::StatusNoChannel     ? VENDRIL_ERR_NO_CHANNEL
                 : reply->status() == simwire::StatusUnsupported ? VENDRIL_ERR_UNSUPPORTED
                                                                 : VENDRIL_ERR_PROTOCOL);
    return false;
  }
  return true;
}

int32_t Client::ptzControl(int32_t login, int32_t channel, int32_t command, int32_t v1, int32_t v2,
                           int32_t v3, uint8_t stop) {
  Message reply;
  return call(login, simwire::MsgPtz, simclient::ptzFields(channel, command, v1, v2, v3, stop != 0),
              0, &reply)
             ? 1
             : 0;
}

// Returns the number of entries written, so 0 is a successful search that found nothing and
// failure has to be -1.
int32_t Client::findRecord(int32_t login, const VendrilTimeCond *condition,
                           VendrilRecordEntry *page, int32_t pageSize, int32_t *count,
                           int32_t waitMs) {
  if (!condition || !page || pageSize < int32_t(sizeof(VendrilRecordEntry))) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return -1;
  }
  // The page size is in bytes. Room for 100 entries still asks for 64, and the check above
  // guarantees at least one.
  const int capacity = std::min<int>(64, pageSize / int32_t(sizeof(VendrilRecordEntry)));
  const Fields f = simclient::recordFindFields(condition->channel, condition->recordType,
                                               fromShortTime(condition->start),
                                               fromShortTime(condition->end), capacity);
  Message reply;
  if (!call(login, simwire::MsgRecordFind, f, waitMs, &reply)) return -1;
  // The capacity is also the upper limit for the device's count, which keeps the loop inside the
  // caller's page.
  const int n = static_cast<int>(reply.fields.number("count", 0, 0, capacity));
  for (int i = 0; i < n; ++i) {
    // The entries come as flat fields with the index appended: name0, start0 and end0, then name1
    // and so on.
    const std::string k = std::to_string(i);
    VendrilRecordEntry &e = page[i];
    std::memset(&e, 0, sizeof e);
    e.index = static_cast<int32_t>(reply.fields.number("index" + k, 0, 0, INT32_MAX));
    e.size = static_cast<int32_t>(reply.fields.number("size" + k, 0, 0, INT32_MAX));
    e.recordType = static_cast<int32_t>(reply.fields.number("type" + k, 0, 0, 255));
    copyText(e.name, sizeof e.name, reply.fields.text("name" + k));
    toLocalLongTime(reply.fields.number("start" + k, 0, 0, INT32_MAX), &e.start);
    toLocalLongTime(reply.fields.number("end" + k, 0, 0, INT32_MAX), &e.end);
  }
  if (count) *count = n;
  return n;
}

int32_t Client::getConfig(int32_t login, int32_t command, int32_t channel, void *buffer,
                          int32_t size, int32_t *returned, int32_t waitMs) {
  if (!buffer || size <= 0 || size_t(size) > simwire::kMaxBlockBytes) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  // Answered from the session's stored login data without a request to the device. A smaller
  // buffer gets the leading bytes, and the result is the number copied.
  if (command == kDeviceInfoCommand) {
    // The device information the login returned.
    VendrilDeviceInfo info;
    if (!sessionInfo(login, &info)) {
      setLastError(VENDRIL_ERR_BAD_HANDLE);
      return 0;
    }
    const int32_t n = std::min<int32_t>(size, sizeof info);
    std::memcpy(buffer, &info, static_cast<size_t>(n));
    if (returned) *returned = n;
    return n;
  }
  Fields f;
  f.set("command", command);
  // All negative channels are sent as -1.
  f.set("channel", channel < 0 ? -1 : channel);
  f.set("size", size);
  Message reply;
  if (!call(login, simwire::MsgConfigGet, f, waitMs, &reply)) return 0;
  std::vector<uint8_t> block;
  // The block must have exactly the size asked for. Otherwise the call fails with the caller's
  // buffer untouched, rather than filling part of it.
  if (!simwire::fromHex(reply.fields.text("data"), &block) || block.size() != size_t(size)) {
    setLastError(VENDRIL_ERR_PROTOCOL);
    return 0;
  }
  std::memcpy(buffer, block.data(), block.size());
  if (returned) *returned = size;
  return size;
}

// Success returns the size written, which the argument check keeps above 0, so 0 can only mean
// failure. The block travels as hexadecimal text, two characters per byte.
int32_t Client::setConfig(int32_t login, int32_t command, int32_t channel, const void *buffer,
                          int32_t size, int32_t waitMs) {
  if (!buffer || size <= 0 || size_t(size) > simwire::kMaxBlockBytes) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("command", command);
  f.set("channel", channel < 0 ? -1 : channel);
  f.set("data", simwire::toHex(buffer, static_cast<size_t>(size)));
  Message reply;
  return call(login, simwire::MsgConfigSet, f, waitMs, &reply) ? size : 0;
}

int32_t Client::deviceControl(int32_t login, int32_t action, int32_t waitMs) {
  Fields f;
  f.set("action", action);
  Message reply;
  return call(login, simwire::MsgDeviceControl, f, waitMs, &reply) ? 1 : 0;
}

int32_t Client::click(int32_t login, const VendrilClickPoint *point) {
  if (!point) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("action", point->action);
  f.set("x", point->x);
  f.set("y", point->y);
  Message reply;
  return call(login, simwire::MsgClick, f, 0, &reply) ? 1 : 0;
}

// Goes to the directory instead of a login session, so no handle is needed. The channel is
// accepted but not sent.
int32_t Client::setConfigOverNet(int32_t command, int32_t, const void *buffer, int32_t size,
                                 int32_t waitMs) {
  if (!buffer || size <= 0 || size_t(size) > simwire::kMaxBlockBytes) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("command", command);
  f.set("data", simwire::toHex(buffer, static_cast<size_t>(size)));
  Message reply;
  const simclient::Outcome outcome =
      simclient::askDirectory(simwire::MsgSearchConfig, f, directoryWait(waitMs), &reply);
  if (outcome == simclient::Outcome::Ok) return 1;
  setLastError(outcome == simclient::Outcome::NoConnection ? VENDRIL_ERR_CONNECT
                                                           : VENDRIL_ERR_PROTOCOL);
  return 0;
}

int32_t Client::searchDevice(void *buffer, int32_t size, int32_t *bytes, int32_t waitMs) {
  if (!buffer || !bytes || size < int32_t(sizeof(VendrilSearchRecord))) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("family", "Netbridge");
  Message reply;
  const simclient::Outcome outcome =
      simclient::askDirectory(simwire::MsgSearch, f, directoryWait(waitMs), &reply);
  if (outcome != simclient::Outcome::Ok) {
    setLastError(outcome == simclient::Outcome::NoConnection ? VENDRIL_ERR_CONNECT
                                                             : VENDRIL_ERR_TIMEOUT);
    return 0;
  }
  // Capacity comes from the caller's buffer and is separate from the count in the reply: the loop
  // stops at whichever ends first, so surplus devices are dropped.
  const int capacity =
      std::min<int>(kMaxSearchRecords, size / int32_t(sizeof(VendrilSearchRecord)));
  const int n = static_cast<int>(reply.fields.number("count", 0, 0, kMaxSearchRecords));
  auto *records = static_cast<VendrilSearchRecord *>(buffer);
  int filled = 0;
  // The index follows the reply while filled follows the output. If the second of three devices
  // has an unreadable address, the first and third land in records 0 and 1, and the byte count
  // covers two records.
  for (int i = 0; i < n && filled < capacity; ++i) {
    const std::string k = std::to_string(i);
    in_addr_t address = 0;
    const std::string text = reply.fields.text("address" + k);
    // inet_pton accepts only numeric addresses, so this name is handled apart. htonl gives the
    // same network byte order that inet_pton writes.
    if (text == "localhost")
      address = htonl(INADDR_LOOPBACK);
    else if (inet_pton(AF_INET, text.c_str(), &address) != 1)
      continue;
    VendrilSearchRecord &r = records[filled++];
    // Has to come before the fields are filled: the netmask and gateway conversions below go
    // unchecked and rely on these zeros when they fail.
    std::memset(&r, 0, sizeof r);
    copyText(r.deviceName, sizeof r.deviceName, reply.fields.text("name" + k));
    r.address = address;  // network byte order
    r.port = static_cast<int32_t>(reply.fields.number("port" + k, 0, 0, 65535));
    copyText(r.serial, sizeof r.serial, reply.fields.text("serial" + k));
    // Four bytes each in network order: first octet first. A missing or
    // malformed text leaves zeros.
    inet_pton(AF_INET, reply.fields.text("mask" + k).c_str(), r.netmask);
    inet_pton(AF_INET, reply.fields.text("gateway" + k).c_str(), r.gateway);
    r.deviceType = deviceTypeIndex(reply.fields.text("type" + k));
  }
  *bytes = filled * int32_t(sizeof(VendrilSearchRecord));
  return 1;
}

}  // namespace vendril
