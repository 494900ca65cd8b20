#pragma once
// The PTZ records the configuration module builds from request bodies, as
// small functions the tests check without a device.
#include <list>

#include "cptzcache.h"
#include "kvarapi.h"
#include "modulemessage.h"

// Where request 253 carries the preset name.
constexpr int kPresetNameOffset = 56;

// The preset record of request 253: channel, preset number, the two values
// at bytes 20 and 24, and the name cut to the record's 31 characters (a
// longer name would overrun the record).
PTZ_POINT PresetRecord(const ModuleMessage &request);

// Request 257 names the point to delete by its preset (byte 24) and the
// place (from 0) the operator's list showed it at (byte 52); when the word
// at this byte is not 0, also by its stay time (44) and speed (48).
constexpr int kDeletePointValuesOffset = 28;

// The cruise point a delete asks for, as the operator's list showed it.
struct ChosenCruisePoint {
  int preset = 0;
  bool valuesKnown = false;  // stay and speed name the point too
  int stay = 0;
  int speed = 0;
  int listedPlace = 0;
};
ChosenCruisePoint ChosenPointOf(const ModuleMessage &request);

// Where (from 0) a cruise the camera holds as `held` keeps the chosen point
// now; -1 when it holds no such point.
int HeldPlaceOf(const std::list<PTZ_POINT> &held, const ChosenCruisePoint &chosen);

// The head of a cruise-point change: the channel and the cruise number.
PTZ_CRUISE_POINT_REQ CruisePointRequest(int channel, int cruise);

// The parameters of request 261 by command.
PtzParam OtherCommandParam(int command, int value, bool stop);

// The PTZ run state a command leaves; false for commands that leave it.
bool PtzStateAfter(int command, bool stop, int *state);

// The PTZ run state an accepted movement or lens command (259, 260), its
// start or its stop, leaves of `state`: the camera ends a pattern that runs
// (it stays recorded); a cruise, scan or auto-pan goes on.
int PtzStateAfterMove(int state);
