#pragma once
// G.711 A-law expansion to 16-bit linear samples.
#include <cstdint>

namespace modelbridge {

int16_t AlawToLinear(uint8_t value);

// Decodes `count` A-law bytes into `samples`; `outputBytes` (optional) gets
// 2 * count. Always answers 1.
int G711ADecode(const uint8_t *alaw, int16_t *samples, int count, int *outputBytes);

}  // namespace modelbridge
