// Fixture player SDK exporting part of the player interface.
#include "fixture_state.h"
#include "playapi.h"

namespace {
FixtureState g_state;
}

PLAYAPI_EXPORT FixtureState *fixture_state() { return &g_state; }

PLAYAPI_EXPORT BOOL PlayApi_InputData(LONG, const char *, DWORD size, LONG) {
  ++g_state.calls;
  // Bytes add up over calls whatever the port: 100 and then 50 leave 150.
  g_state.inputBytes += static_cast<int>(size);
  return TRUE;
}

// The port is folded into the answer, 4003 for port 3, so a test can tell that it arrived.
PLAYAPI_EXPORT WORD PlayApi_GetVolume(LONG port) { return static_cast<WORD>(4000 + port); }

PLAYAPI_EXPORT float PlayApi_GetPlayPos(LONG) { return 0.25f; }

// Four different values make swapped output pointers show; each pointer must be valid.
PLAYAPI_EXPORT BOOL PlayApi_GetColor(LONG, DWORD, LONG *brightness, LONG *contrast,
                                     LONG *saturation, LONG *hue) {
  *brightness = 1;
  *contrast = 2;
  *saturation = 3;
  *hue = 4;
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_StopSound() { return TRUE; }
