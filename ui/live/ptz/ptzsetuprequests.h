#pragma once
// The PTZ set-up dialogs' requests 252-258 and the rule by which a reply is
// theirs. Plain functions over module-bus bodies; no widget here.
#include <QString>

#include "modulemessage.h"

enum PtzSetupCode {
  PTZ_SETUP_READ_PRESETS = 252,
  PTZ_SETUP_SET_PRESET = 253,
  PTZ_SETUP_DELETE_PRESET = 254,
  PTZ_SETUP_READ_CRUISES = 255,
  PTZ_SETUP_ADD_CRUISE_POINT = 256,
  PTZ_SETUP_DELETE_CRUISE_POINT = 257,
  PTZ_SETUP_CLEAR_CRUISE = 258,
};

// Byte offsets of the set-up requests' words.
constexpr int kSetupChannel = 16;
constexpr int kSetupWord20 = 20;  // speed (253) or cruise number (256-258)
constexpr int kSetupWord24 = 24;  // stay time (253) or preset number (256, 257)
constexpr int kSetupPointValues = 28;  // 257: 1 when 44 and 48 name the point too
constexpr int kSetupPreset = 44;       // preset number (253, 254) or stay time (256, 257)
constexpr int kSetupWord48 = 48;       // speed (256, 257)
constexpr int kSetupPointIndex = 52;
constexpr int kSetupName = 56;
constexpr int kSetupWindow = 568;
// A cached name holds 31 bytes and its terminator.
constexpr int kPresetNameBytes = 32;

// Which window, device and channel a dialog serves.
struct PtzSetupTarget {
  int window = 0;
  int device = 0;
  int channel = 0;
};

// A zeroed request with code, kind, window, device and channel filled.
ModuleMessage PtzSetupRequest(int code, const PtzSetupTarget &target);

// The name a preset request carries: the edit's text, or the number when
// it is empty; cut to the cache's field on a whole UTF-8 character.
QByteArray PresetRequestName(const QString &edited, int presetNo);
void SetPresetName(ModuleMessage *body, const QByteArray &name);
QString PresetNameOf(const ModuleMessage &body);

// A stay-time or speed edit: empty counts as 1, text that is no number as 0.
int EditNumber(const QString &text);

// True when the request was made for `target` (and, for 256-258, for the
// cruise `cruiseNo`), whatever its reply says.
bool PtzRequestIsFor(const ModuleMessage &request, const PtzSetupTarget &target, int cruiseNo);
// True when the reply succeeded and answers a request of `target` (and,
// for 256-258, of the cruise `cruiseNo`).
bool PtzReplyIsFor(const ModuleMessage &request, const ModuleMessage &reply,
                   const PtzSetupTarget &target, int cruiseNo);

// True when the reply refuses a change the operator asked of `target`
// (253, 254, 256-258): the device would not do it.
bool PtzReplyIsRefusalFor(const ModuleMessage &request, const ModuleMessage &reply,
                          const PtzSetupTarget &target);

// The language key that tells a PTZ request did not reach its device: the
// device is not connected.
extern const char kPtzDeviceAwayKey[];
// The language key of what the operator is told when a change (253, 254,
// 256-258) was not made or not known to be made: the device away, the
// device refusing (with or without its cruises read again), a point it no
// longer holds, or a delete that could not be checked.
const char *PtzChangeFailureKey(int result);
// A failed cruise change whose reply says the cruises were read again: the
// PTZ cache holds what the device holds.
bool PtzRefusalReadCruisesBack(int result);

// Whether the window still shows the target's device and channel live.
bool PtzTargetIsLive(const PtzSetupTarget &target);
