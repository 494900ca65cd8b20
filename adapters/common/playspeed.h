#pragma once
// Playback speed asked by the engine as an absolute pair (direction, steps
// from normal): (1, n) is n doublings, (0, n) n halvings, (1, 0) normal.
// Some vendor libraries only step one faster or slower from where a playback
// stands; such an adapter keeps each playback's steps (0, normal, at its
// start) and sends as many single steps as the asked speed lies away.
#include <cstdint>
#include <cstdlib>

namespace adaptercommon {

// Beyond 16 times faster or slower no device plays.
constexpr int32_t kMaxSpeedSteps = 4;

// Steps from normal of the engine's pair (+ faster, - slower); false for a
// step count below 0 or beyond kMaxSpeedSteps.
inline bool SpeedStepsOf(int32_t direction, int32_t steps, int32_t *out) {
  if (steps < 0 || steps > kMaxSpeedSteps) return false;
  *out = direction == 1 ? steps : -steps;
  return true;
}

// Brings a playback from `*current` steps to the engine's pair with
// `step(faster)`, one single step at a time; `*current` follows every step
// the library took. False for a pair out of range (nothing sent) or when a
// step failed (the rest not sent).
template <class Step>
bool StepToSpeed(int32_t *current, int32_t direction, int32_t steps, Step step) {
  int32_t target = 0;
  if (!SpeedStepsOf(direction, steps, &target)) return false;
  while (*current != target) {
    const bool faster = target > *current;
    if (!step(faster)) return false;
    *current += faster ? 1 : -1;
  }
  return true;
}

}  // namespace adaptercommon
