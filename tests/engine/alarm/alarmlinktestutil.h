#pragma once
// A linked target as the alarm tests file them.
#include "alarmlinkkind.h"

inline AlarmLinkTarget TestTarget(int device, int channel, int window) {
  AlarmLinkTarget t;
  t.DevID = device;
  t.Channel = int16_t(channel);
  t.window = int16_t(window);
  t.stayTime = 30;
  t.Stream = 1;
  t.DecoderChanner = -1;
  return t;
}
