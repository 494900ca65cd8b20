#include "ptzrecords.h"

#include <algorithm>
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
