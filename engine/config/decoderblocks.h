#pragma once
// The TV-wall decoder blocks the configuration module changes, as small
// functions checked without a device. Decoder channels are bounded by the
// 32 records of the tour block and the 32 bits of the division mask.
#include <cstdint>

#include "kvarapi.h"

constexpr int kDecoderChannels = 32;
constexpr int kDivisionBlockBytes = 2624;

inline bool IsDecoderChannel(int channel) { return channel >= 0 && channel < kDecoderChannels; }

// Request 271's change of a read division block: mode 1 shows `channel`
// alone, any other mode every channel below `total`. False (block
// unchanged) when the channel or count lies outside the decoder's 32.
bool ApplyDivision(uint8_t *block, int mode, int channel, int total);

// Request 269: the decoder channel's tour becomes the one remote camera.
struct LinkedCamera {
  const char *address;  // 256 bytes at most, not always terminated
  int addressWidth;
  int port;
  const char *user;
  const char *password;
  int channel;
};
void LinkCameraToTour(DigiChTour *tour, const LinkedCamera &camera);
