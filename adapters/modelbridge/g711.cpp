#include "g711.h"

namespace modelbridge {

int16_t AlawToLinear(uint8_t value) {
  // Even bits are inverted on the line; the segment doubles the step size.
  const uint8_t a = value ^ 0x55;
  int magnitude = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  if (segment == 0)
    magnitude += 8;
  else
    magnitude = (magnitude + 0x108) << (segment - 1);
  return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

int G711ADecode(const uint8_t *alaw, int16_t *samples, int count, int *outputBytes) {
  int n = 0;
  if (alaw && samples && count > 0) {
    for (; n < count; ++n) samples[n] = AlawToLinear(alaw[n]);
  }
  if (outputBytes) *outputBytes = 2 * n;
  return 1;
}

}  // namespace modelbridge
