// Fixture player SDK exporting part of the player interface.
#include "fixture_state.h"
#include "playapi.h"

namespace {
FixtureState g_state;
}

extern "C" {

PLAYAPI_API FixtureState *fixture_state() { return &g_state; }

bool PlayApi_InputData(int32_t, const char *, int32_t size, int32_t) {
  ++g_state.calls;
  g_state.inputBytes += size;
  return true;
}

int32_t PlayApi_GetVolume(int32_t port) { return 4000 + port; }

float PlayApi_GetPlayPos(int32_t) { return 0.25f; }

bool PlayApi_GetColor(int32_t, int32_t, int32_t *brightness, int32_t *contrast, int32_t *saturation,
                      int32_t *hue) {
  *brightness = 1;
  *contrast = 2;
  *saturation = 3;
  *hue = 4;
  return true;
}

bool PlayApi_StopSound() { return true; }

}  // extern "C"
