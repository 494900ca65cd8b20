/*
 * Holds the pad's rules as plain functions without widgets: codes by control, toggles from cached
 * state, and outcomes from results. Only PtzMoveReplies keeps state between calls.
 */
#include "ptzpadcodes.h"

#include <cstring>

#include "ptzresults.h"

namespace {

// In PadControl order; a control inserted in the enum needs its code at the same place here.
constexpr int kCodes[kPadControls] = {
    PTZ_TILT_UP,    PTZ_TILT_DOWN, PTZ_PAN_LEFT,   PTZ_PAN_RIGHT,      PTZ_UP_LEFT,
    PTZ_UP_RIGHT,   PTZ_DOWN_LEFT, PTZ_DOWN_RIGHT, PTZ_ZOOM_IN,        PTZ_ZOOM_OUT,
    PTZ_FOCUS_NEAR, PTZ_FOCUS_FAR, PTZ_IRIS_OPEN,  PTZ_IRIS_CLOSE,     PTZ_GOTO_PRESET,
    PTZ_RUN_CRUISE, kPadWiper,     kPadLight,      PTZ_AUTO_PAN_START, PTZ_VENDOR_44,
    PTZ_TRACK_RUN,
};

}  // namespace

int PadControlCode(PadControl control) { return kCodes[int(control)]; }

PadControl PadSwitchOf(int parameter) {
  return parameter == 1 ? PadControl::Wiper : PadControl::Light;
}

bool IsPadToggle(PadControl control) { return int(control) >= int(PadControl::Cruise); }

PtzRunToggles RunTogglesOf(bool hasState, int mode) {
  PtzRunToggles t;
  if (!hasState || mode == PTZ_MODE_NONE) return t;
  // Mode 7, for example, keeps the toggles, whereas no cached state clears them.
  if (mode < PTZ_MODE_NONE || mode > PTZ_MODE_AUTOPAN) {
    t.changed = false;
    return t;
  }
  t.scan = mode == PTZ_MODE_SCAN;
  t.pattern = mode == PTZ_MODE_PATTERN;
  t.cruise = mode == PTZ_MODE_CRUISE;
  t.centre = mode == PTZ_MODE_AUTOPAN;
  return t;
}

PtzSwitches SwitchesOf(const int32_t state[4]) {
  unsigned char bytes[4];
  // Copying bytes keeps the record's memory order, whatever the machine's byte order.
  std::memcpy(bytes, &state[1], sizeof bytes);
  PtzSwitches s;
  s.light = bytes[0] != 0;
  s.wiper = bytes[1] != 0;
  return s;
}

PtzEnable PtzEnableOf(bool enable, int manufacturer) {
  PtzEnable e;
  e.moves = enable;
  e.toggles = manufacturer == 1 ? false : enable;
  return e;
}

PtzOutcome PtzOutcomeOf(int result) {
  if (result == 0) return PtzOutcome::Done;
  return result == kResultDeviceOffline ? PtzOutcome::Away : PtzOutcome::Refused;
}

PtzOutcome PtzMoveReplies::Take(bool stop, int result) {
  const bool away = PtzOutcomeOf(result) == PtzOutcome::Away;
  if (!stop) {
    m_startAway = away;  // a press starts a new action
    return PtzOutcome::Done;
  }
  // Start away, then stop with result 0, still gives Away, once.
  const bool told = away || m_startAway;
  m_startAway = false;
  return told ? PtzOutcome::Away : PtzOutcome::Done;
}

QString PresetItemText(int number, const QString &name) {
  // The name is filled in last, so a "%1" inside it stays untouched.
  return name.isEmpty() ? QString::number(number) : QStringLiteral("%1-%2").arg(number).arg(name);
}
