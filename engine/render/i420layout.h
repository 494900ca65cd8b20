#pragma once
// Geometry of a tight YUV 4:2:0 picture as the player hands it over: Y rows
// of width bytes, then U, then V rows of (width + 1) / 2 bytes.
#include <cstddef>

struct I420Layout {
  int width = 0;
  int height = 0;

  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return (height + 1) / 2; }
  size_t lumaBytes() const { return size_t(width) * size_t(height); }
  size_t chromaBytes() const { return size_t(chromaWidth()) * size_t(chromaHeight()); }
  // Bytes a whole picture needs; 0 for an empty size.
  size_t totalBytes() const {
    return width > 0 && height > 0 ? lumaBytes() + 2 * chromaBytes() : 0;
  }
  size_t uOffset() const { return lumaBytes(); }
  size_t vOffset() const { return lumaBytes() + chromaBytes(); }
};
