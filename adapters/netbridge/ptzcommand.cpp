/*
 * Looks an engine PTZ command up in a constant table and fills in the Vendril command with its
 * three values. The row found also names a value layout, which decides the order of speed and
 * route and whether the speed is converted to Vendril's steps. The lookup keeps no state between
 * calls, so it needs no lock.
 */
#include "ptzcommand.h"

namespace netbridge {

namespace {

// Which of the PtzParam fields travel as the three values, in order.
enum class Values { SpeedRouteDwell, SpeedSpeedDwell, Param4Route8, Route4Dwell };

struct PtzEntry {
  int32_t command;
  int32_t vendril;
  Values values;
};

// The first matching row wins, so a command may stand here only once. The Vendril numbers do not
// follow the row order (up-right is 6, down-left 5) and cannot be worked out from a row's place.
constexpr PtzEntry kPtzTable[] = {
    {PTZ_TILT_UP, 0, Values::SpeedRouteDwell},
    {PTZ_TILT_DOWN, 1, Values::SpeedRouteDwell},
    {PTZ_PAN_LEFT, 2, Values::SpeedRouteDwell},
    {PTZ_PAN_RIGHT, 3, Values::SpeedRouteDwell},
    {PTZ_UP_LEFT, 4, Values::SpeedSpeedDwell},
    {PTZ_UP_RIGHT, 6, Values::SpeedSpeedDwell},
    {PTZ_DOWN_LEFT, 5, Values::SpeedSpeedDwell},
    {PTZ_DOWN_RIGHT, 7, Values::SpeedSpeedDwell},
    {PTZ_ZOOM_IN, 9, Values::Param4Route8},
    {PTZ_ZOOM_OUT, 8, Values::Param4Route8},
    {PTZ_FOCUS_NEAR, 11, Values::Param4Route8},
    {PTZ_FOCUS_FAR, 10, Values::Param4Route8},
    {PTZ_IRIS_OPEN, 12, Values::Param4Route8},
    {PTZ_IRIS_CLOSE, 13, Values::Param4Route8},
    {PTZ_GOTO_PRESET, 19, Values::Param4Route8},
    {PTZ_SET_PRESET, 17, Values::Param4Route8},
    {PTZ_CLEAR_PRESET, 18, Values::Param4Route8},
    {PTZ_RUN_CRUISE, 28, Values::Route4Dwell},
    {PTZ_ADD_CRUISE_POINT, 26, Values::Route4Dwell},
    {PTZ_DEL_CRUISE_POINT, 27, Values::Route4Dwell},
    {PTZ_CLEAR_CRUISE, 30, Values::Route4Dwell},
    {PTZ_AUTO_PAN_START, 20, Values::Param4Route8},
    {PTZ_AUTO_PAN_STOP, 21, Values::Param4Route8},
    {PTZ_VENDOR_42, 22, Values::Param4Route8},
    {PTZ_VENDOR_43, 23, Values::Param4Route8},
    {PTZ_VENDOR_44, 24, Values::Param4Route8},
    {PTZ_VENDOR_45, 25, Values::Param4Route8},
};

// The stop byte turns "run cruise" into "stop cruise".
constexpr int32_t kVendrilStopCruise = 29;

}  // namespace

bool TranslatePtzCommand(int32_t command, const PtzParam &p, VendrilPtzCall *call) {
  for (const PtzEntry &e : kPtzTable) {
    if (e.command != command) continue;
    call->command = e.vendril;
    switch (e.values) {
      // Speeds of single directions are converted: an engine speed of 7 becomes 7 / 2 + 1 = 4, and
      // 0 becomes 1.
      case Values::SpeedRouteDwell:
        *call = {e.vendril, VendrilPtzSpeed(p.speed), p.route, p.dwellTime};
        break;
      // A diagonal move has two axes, and both get the same converted speed.
      case Values::SpeedSpeedDwell:
        *call = {e.vendril, VendrilPtzSpeed(p.speed), VendrilPtzSpeed(p.speed), p.dwellTime};
        break;
      // The speed field goes out unconverted here.
      case Values::Param4Route8:
        *call = {e.vendril, p.speed, p.route, p.dwellTime};
        break;
      // Cruise commands take the route first and the unconverted speed field second.
      case Values::Route4Dwell:
        *call = {e.vendril, p.route, p.speed, p.dwellTime};
        break;
    }
    // This has to follow the switch, whose cases rewrite the whole call, command included. Only a
    // stop of exactly 1 changes 28 into 29.
    if (command == PTZ_RUN_CRUISE && p.stop == 1) call->command = kVendrilStopCruise;
    return true;
  }
  // With no matching row the caller's call record stays untouched.
  return false;
}

}  // namespace netbridge
