#pragma once
// Vendril configuration calls shared by the configuration reads and writes.
#include <cstdint>

#include "vendril.h"

namespace netbridge {

constexpr int32_t kChannelSetupOldBytes = 268;
constexpr int32_t kChannelSetupNewBytes = 332;
constexpr int32_t kFeatureSliceOffset = 64;
constexpr int32_t kFeatureSliceBytes = 128;

// True when Vendril read or wrote the block (it returned above 0).
bool ReadConfig(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size,
                int32_t waitMs);
bool WriteConfig(int32_t login, int32_t command, int32_t channel, const void *buffer, int32_t size,
                 int32_t waitMs);
bool ReadDeviceInfo(int32_t login, int32_t waitMs, VendrilDeviceInfo *info);
// The size of code 118's block: the larger one on devices built after
// 2017-10-10, the smaller one otherwise and when the date cannot be read.
int32_t ChannelSetupSize(int32_t login, int32_t waitMs);

}  // namespace netbridge
