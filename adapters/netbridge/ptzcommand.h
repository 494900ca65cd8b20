#pragma once
// The engine's PTZ commands as Vendril PTZ calls: the Vendril command and the
// order of the three values that go with it.
#include <cstdint>

#include "kvarapi.h"

namespace netbridge {

struct VendrilPtzCall {
  int32_t command;
  int32_t value1, value2, value3;
};

// False for a command the device cannot carry out (no Vendril call is made).
bool TranslatePtzCommand(int32_t command, const PtzParam &param, VendrilPtzCall *call);

// Vendril's speed steps: the engine's speed halved, plus one.
inline int32_t VendrilPtzSpeed(int32_t speed) { return speed / 2 + 1; }

}  // namespace netbridge
