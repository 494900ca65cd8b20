/*
 * Edits decoder blocks in memory and never contacts a device. The caller reads a block, has it
 * changed here and writes it back, so fields not set here keep what the device sent.
 */
#include "decoderblocks.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kModeOffset = 4;
constexpr int kMaskOffset = 8;
constexpr int kChannelOffset = 12;
constexpr int kByte16Offset = 16;
constexpr int kSingleChannelMode = 1;
constexpr int32_t kModeAlone = 0;
constexpr int32_t kModeAll = 2;
constexpr size_t kLinkTextBytes = 32;
}  // namespace

bool ApplyDivision(uint8_t *block, int mode, int channel, int total) {
  int32_t division = kModeAll;
  uint32_t mask = 0;
  uint8_t channelByte = 0;
  if (mode == kSingleChannelMode) {
    if (!IsDecoderChannel(channel)) return false;
    division = kModeAlone;
    mask = 1u << channel;
    channelByte = uint8_t(channel);
  } else {
    if (total < 0 || total > kDecoderChannels) return false;
    // Shifting a 32-bit value by 32 is undefined, so a full decoder gets its mask directly. A
    // total of 4 gives 0xF, and 0 gives an empty mask.
    mask = total == kDecoderChannels ? 0xFFFFFFFFu : (1u << total) - 1u;
  }
  std::memcpy(block + kModeOffset, &division, sizeof division);
  std::memcpy(block + kMaskOffset, &mask, sizeof mask);
  block[kChannelOffset] = channelByte;
  block[kByte16Offset] = 0;
  return true;
}

void LinkCameraToTour(DigiChTour *tour, const LinkedCamera &camera) {
  tour->value0 = 1;   // enabled
  tour->value8 = 0;   // link mode
  tour->value16 = 0;  // configuration number
  DigiChRemoteChannel &remote = tour->remote[0];
  remote.used = 1;
  std::memset(remote.address, 0, sizeof remote.address);
  std::memcpy(remote.address, camera.address,
              std::min<size_t>(size_t(camera.addressWidth), sizeof remote.address - 1));
  remote.port = camera.port;
  // Exactly 32 bytes are copied whatever the text's length, so both pointers need 32 readable
  // bytes.
  std::memcpy(remote.user, camera.user, kLinkTextBytes);
  std::memcpy(remote.password, camera.password, kLinkTextBytes);
  remote.deviceType = 0;
  remote.remoteChannel = camera.channel;
  remote.stream = 0;  // main stream
}
