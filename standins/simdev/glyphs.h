#pragma once
// A 5x7 bitmap font for the texts drawn into simulated pictures (digits,
// capital letters and a few signs; other characters draw as blanks).
#include <cstdint>
#include <string>

namespace simdev {

// Draws `text` into an 8-bit plane at (x, y), each font dot `scale` pixels
// wide, with the value `luma`. Clips at the plane's edges.
void drawText(uint8_t *plane, int stride, int width, int height, int x, int y, int scale,
              uint8_t luma, const std::string &text);
// Width in pixels of `text` drawn at `scale`.
int textWidth(const std::string &text, int scale);

}  // namespace simdev
