#pragma once
// What the device SDK stand-ins ask alike: the simulator's directory (P2P
// ids, LAN search), the fields of PTZ and record-search requests, and the
// local calendar times their records carry.
#include <cstdint>
#include <string>

#include "simsession.h"
#include "simwire.h"

namespace simclient {

// The simulator's directory: 127.0.1.254:8888 unless ZORV_SIMDEV_DIRECTORY
// ("address:port") says otherwise.
void directoryEndpoint(std::string *host, uint16_t *port);
// One question to the directory on a connection of its own, closed after
// the answer; Ok when the directory answered with success.
Outcome askDirectory(uint16_t type, const simwire::Fields &fields, int waitMs,
                     simwire::Message *reply);

// `name`, when not empty, names the preset a "set" command keeps.
simwire::Fields ptzFields(int32_t channel, int32_t command, int32_t value1, int32_t value2,
                          int32_t value3, bool stop, const std::string &name = std::string());
// The text of an SDK record's fixed field, fit for a field value: up to its
// first NUL, without control characters (a line break would end the field)
// and without a UTF-8 character cut at the field's end.
std::string fieldText(const char *bytes, size_t size);
simwire::Fields recordFindFields(int32_t channel, int32_t type, long long start, long long end,
                                 int32_t max);

// A calendar time of the machine's zone.
struct CivilTime {
  int year, month, day, hour, minute, second;
};
CivilTime localTime(int64_t seconds);
// Seconds since 1970 of a local time (daylight saving as the zone has it).
int64_t secondsOfLocal(const CivilTime &time);

}  // namespace simclient
