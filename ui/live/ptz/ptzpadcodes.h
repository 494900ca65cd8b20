#pragma once
// The PTZ command codes the pad's buttons carry, the rules that turn the
// channel's cached PTZ state into the pad's toggles, and what a PTZ reply's
// result tells the operator. The one place that knows which control sends
// which code.
#include <QString>
#include <cstdint>

#include "kvarapi.h"

// The codes of CRealPlayHandle::SendPtzCommand are the adapters' PtzCommand;
// the light and wiper toggles carry two of the pad's own, which the live
// handle turns into the auxiliary switch 53/54.
constexpr int kPadWiper = 15;
constexpr int kPadLight = 16;

// The pad's controls that send a code.
enum class PadControl {
  Up,
  Down,
  Left,
  Right,
  UpLeft,
  UpRight,
  DownLeft,
  DownRight,
  ZoomAdd,
  ZoomDec,
  FocusAdd,
  FocusDec,
  IrisAdd,
  IrisDec,
  PresetCall,
  Cruise,
  Wiper,
  Light,
  Centre,
  Scan,
  Pattern,
};
constexpr int kPadControls = int(PadControl::Pattern) + 1;

int PadControlCode(PadControl control);
// The light or wiper toggle a switch request's parameter (1 wiper, 2 light)
// names.
PadControl PadSwitchOf(int parameter);
// Toggles report only their release, with the state the click left.
bool IsPadToggle(PadControl control);

// The run mode of a channel's cached PTZ state: 0 nothing, 1 scan,
// 2 pattern, 3 cruise, 4 auto-pan.
enum PtzRunMode {
  PTZ_MODE_NONE = 0,
  PTZ_MODE_SCAN,
  PTZ_MODE_PATTERN,
  PTZ_MODE_CRUISE,
  PTZ_MODE_AUTOPAN
};

// Which of the four run toggles a cached state checks.
struct PtzRunToggles {
  bool scan = false;
  bool pattern = false;
  bool cruise = false;
  bool centre = false;
  bool changed = true;  // false: leave the toggles as they are (unknown mode)
};
// `hasState` false: no state cached, every toggle off.
PtzRunToggles RunTogglesOf(bool hasState, int mode);

// Light and wiper flags of a cached state (bytes 4 and 5 of its record).
struct PtzSwitches {
  bool light = false;
  bool wiper = false;
};
PtzSwitches SwitchesOf(const int32_t state[4]);

// Which controls a window's device allows.
struct PtzEnable {
  bool moves = true;    // pad, lens, preset call, set-up
  bool toggles = true;  // cruise, scan, pattern, light, wiper
};
// Manufacturer 1 has no cruise, scan, pattern, light or wiper.
PtzEnable PtzEnableOf(bool enable, int manufacturer);

// What the reply to a PTZ request (252-261) says became of it.
enum class PtzOutcome {
  Done,
  Away,     // the device is not connected: the camera never saw it
  Refused,  // the camera refused it, or has no such function
};
PtzOutcome PtzOutcomeOf(int result);

// A held direction or lens button is one action, sent as a start and a
// stop: the replies of both are told once, when the stop's reply comes
// (after the release, so no prompt opens while the button is held). Only
// an away device is told: a refused move is not.
class PtzMoveReplies {
 public:
  // The outcome to tell of a 259 or 260 reply (Done: tell nothing).
  PtzOutcome Take(bool stop, int result);

 private:
  bool m_startAway = false;  // the start of the action now held found the device away
};

// "7-Door", or "7" for a preset without a name.
QString PresetItemText(int number, const QString &name);
