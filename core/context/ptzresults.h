#pragma once
// Results of the PTZ requests (252-261) beside 0 (done) and -1 (the device
// did not do it), so that the operator is told what happened: the
// configuration module answers with them, the live page tells them.
#include <cstdint>

// The device is not logged in (never, or its connection was lost): the
// request did not reach it. The value the live video's open uses for it.
constexpr int32_t kResultDeviceOffline = -3;
// 256-258: the device did not do it, and its cruises were read again: the
// PTZ cache holds what the device holds.
constexpr int32_t kResultRefusedReadBack = -2;
// 257: the device no longer holds the point asked for, so nothing was
// deleted; its cruises were read: the PTZ cache holds what it holds.
constexpr int32_t kResultPointNotHeld = -4;
// 257: the device's cruises were read before but could not be read now:
// where the chosen point is held now is not known, so nothing was sent.
constexpr int32_t kResultCruisesUnread = -5;
// 257: the delete was sent to a camera that cannot list its cruises, and
// the point is none that this client knows the cruise to hold: whether the
// camera held it, and so deleted anything, is not known.
constexpr int32_t kResultPointUnconfirmed = -6;
