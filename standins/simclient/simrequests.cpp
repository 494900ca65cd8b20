#include "simrequests.h"

#include <cstdlib>
#include <ctime>

namespace simclient {

void directoryEndpoint(std::string *host, uint16_t *port) {
  const char *env = std::getenv("ZORV_SIMDEV_DIRECTORY");
  // A value that splitHostPort() turns down falls through to the built-in endpoint, just as an
  // unset variable does.
  if (env && simwire::splitHostPort(env, host, port)) return;
  *host = "127.0.1.254";
  *port = 8888;
}

Outcome askDirectory(uint16_t type, const simwire::Fields &fields, int waitMs,
                     simwire::Message *reply) {
  std::string host;
  uint16_t port = 0;
  directoryEndpoint(&host, &port);
  Outcome outcome;
  const int fd = openConnection(host, port, type, fields, waitMs, reply, &outcome);
  // On failure openConnection() has closed the socket itself and returned -1, so a descriptor is
  // left to close just after a success.
  if (fd >= 0) simwire::closeSocket(fd);
  return outcome;
}

simwire::Fields ptzFields(int32_t channel, int32_t command, int32_t value1, int32_t value2,
                          int32_t value3, bool stop, const std::string &name) {
  simwire::Fields f;
  f.set("channel", channel);
  f.set("command", command);
  f.set("value1", value1);
  f.set("value2", value2);
  f.set("value3", value3);
  f.set("stop", stop ? 1 : 0);
  if (!name.empty()) f.set("name", name);
  return f;
}

std::string fieldText(const char *bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size && bytes[i] != '\0'; ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x20 && bytes[i] != 0x7F) text += bytes[i];
  // A lead byte at the end whose continuation bytes the field had no room for.
  size_t tail = 0;
  while (tail < text.size() && tail < 4 &&
         (static_cast<unsigned char>(text[text.size() - 1 - tail]) & 0xC0) == 0x80)
    ++tail;
  if (tail < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[text.size() - 1 - tail]);
    // Continuation bytes the lead calls for. Text ending in E2 82 has tail 1 but needs 2, so both
    // bytes go; E2 82 AC has tail 2 and stays whole.
    const size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (need > tail) text.resize(text.size() - 1 - tail);
  }
  return text;
}

simwire::Fields recordFindFields(int32_t channel, int32_t type, long long start, long long end,
                                 int32_t max) {
  simwire::Fields f;
  f.set("channel", channel);
  f.set("type", type);
  f.set("start", start);
  f.set("end", end);
  f.set("max", max);
  return f;
}

CivilTime localTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t secondsOfLocal(const CivilTime &c) {
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  // A negative value makes mktime work out from the zone whether daylight saving applies; 0 would
  // force standard time.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

}  // namespace simclient
