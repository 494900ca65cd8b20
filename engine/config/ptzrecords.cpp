#include "ptzrecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kPtzStatePattern = 2;  // the run state of a running pattern
}  // namespace

PTZ_POINT PresetRecord(const ModuleMessage &request) {
  PTZ_POINT point;
  std::memset(&point, 0, sizeof point);
  point.byChannel = uint8_t(request.intAt(16));
  point.byPresetNo = uint8_t(request.intAt(44));
  point.byParam1 = uint8_t(request.intAt(20));
  point.byParam2 = uint8_t(request.intAt(24));
  const char *name = reinterpret_cast<const char *>(&request) + kPresetNameOffset;
  const size_t length = strnlen(name, kModuleBodySize - kPresetNameOffset);
  std::memcpy(point.szName, name, std::min(length, sizeof point.szName - 1));
  return point;
}

ChosenCruisePoint ChosenPointOf(const ModuleMessage &request) {
  ChosenCruisePoint chosen;
  chosen.preset = request.intAt(24);
  chosen.valuesKnown = request.intAt(kDeletePointValuesOffset) != 0;
  chosen.stay = request.intAt(44);
  chosen.speed = request.intAt(48);
  chosen.listedPlace = request.intAt(52);
  return chosen;
}

int HeldPlaceOf(const std::list<PTZ_POINT> &held, const ChosenCruisePoint &chosen) {
  // Points with the same values cannot be told apart by what they hold.
  // The equal point nearest the place the list showed is the likeliest the
  // one chosen (the listed place itself when the list is not stale); of two
  // as near, the earlier, as another client's deletes move points up and
  // adds go after the last point.
  int best = -1;
  int place = 0;
  for (const PTZ_POINT &p : held) {
    const bool same = p.byPresetNo == uint8_t(chosen.preset) &&
                      (!chosen.valuesKnown ||
                       (p.byParam2 == uint8_t(chosen.stay) && p.byParam1 == uint8_t(chosen.speed)));
    if (same &&
        (best < 0 || std::abs(place - chosen.listedPlace) < std::abs(best - chosen.listedPlace)))
      best = place;
    ++place;
  }
  return best;
}

PTZ_CRUISE_POINT_REQ CruisePointRequest(int channel, int cruise) {
  PTZ_CRUISE_POINT_REQ req;
  std::memset(&req, 0, sizeof req);
  const uint16_t ch = uint16_t(channel);
  std::memcpy(req.byReserved, &ch, sizeof ch);
  req.wCruiseNo = uint16_t(cruise);
  return req;
}

PtzParam OtherCommandParam(int command, int value, bool stop) {
  PtzParam param;
  std::memset(&param, 0, sizeof param);
  switch (command) {
    case PTZ_GOTO_PRESET:
      param.speed = value;
      break;
    case PTZ_RUN_CRUISE:
      param.route = value;
      param.stop = uint8_t(stop);
      break;
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case PTZ_AUX_ON:
    case PTZ_AUX_OFF:
      param.route = value;
      break;
    default:
      break;
  }
  return param;
}

bool PtzStateAfter(int command, bool stop, int *state) {
  switch (command) {
    case PTZ_RUN_CRUISE:
      *state = stop ? 0 : 3;
      return true;
    case PTZ_AUTO_PAN_START:
      *state = 4;
      return true;
    case PTZ_AUTO_PAN_STOP:
    case PTZ_VENDOR_45:
    case PTZ_TRACK_STOP:
      *state = 0;
      return true;
    case PTZ_VENDOR_44:
      *state = 1;
      return true;
    case PTZ_TRACK_RUN:
      *state = kPtzStatePattern;
      return true;
    default:
      return false;
  }
}

int PtzStateAfterMove(int state) { return state == kPtzStatePattern ? 0 : state; }
