#pragma once
// Converts a YUV 4:2:0 picture into RGB32 of another size in two steps with
// libswscale: the planes are scaled first (its SIMD filters), then the small
// result is converted to RGB32 without scaling (its SIMD converter). Scaled
// straight to RGB32, its packed output stage alone costs more than the whole
// second step, and at large sizes more than the two steps together. The
// scaled planes keep chroma for every row (4:2:2), as the straight
// conversion does, so colour edges stay as sharp as they were.
#include <cstdint>
#include <memory>

#include "videorender.h"

struct SwsContext;

class CPaneScaler {
 public:
  CPaneScaler() = default;
  CPaneScaler(const CPaneScaler &) = delete;
  CPaneScaler &operator=(const CPaneScaler &) = delete;
  ~CPaneScaler();

  // Scales the picture in `planes` (srcW x srcH, 4:2:0) to width x height
  // and writes it as RGB32 rows of `outStride` bytes from `out`. The output
  // must take libswscale's block writes: rows of ScalerRowBytes(width, 4)
  // and one spare row (ScalerImage). Reads nothing outside the picture's
  // rows of srcW samples. False when libswscale refuses the sizes.
  bool Convert(const uint8_t *const planes[3], const int strides[3], int srcW, int srcH,
               uint8_t *out, int outStride, int width, int height, const PictureColour &colour);
  void Release();

 private:
  SwsContext *m_scale = nullptr;    // 4:2:0 to 4:2:2 at the pane's size
  SwsContext *m_convert = nullptr;  // 4:2:0 to RGB32, same size
  // What m_convert was made and told the colour for (a context made anew
  // reads limited BT.601 until told otherwise).
  int m_convertW = 0, m_convertH = 0;
  int m_convertFormat = -1;
  PictureColour m_convertColour;
};
