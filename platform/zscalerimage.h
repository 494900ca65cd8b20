#pragma once
// What our pictures need of libswscale. Its converters write whole blocks of
// pixels: a row whose width is
// not a multiple of the block is written past its last pixel, and the last
// row past the end of a buffer sized to the picture (or, where the row
// cannot hold the block, its last pixels are left unwritten). Pictures it
// writes into get rows with room for a whole block and a spare row below.
#include <QtGui/QImage>
#include <cstdlib>

extern "C" {
#include <libswscale/swscale.h>
}

// Bytes of a row of `width` pixels that libswscale may write: the width
// rounded up to 32 pixels plus 64 bytes, a multiple of 64.
inline int ScalerRowBytes(int width, int bytesPerPixel) {
  const int blockWidth = (width + 31) & ~31;
  return (blockWidth * bytesPerPixel + 64 + 63) & ~63;
}

// An image libswscale may write into whole: rows of ScalerRowBytes and one
// spare row. Null when the size is empty or memory is short. Writing into a
// copy that shares its data would detach it into an unpadded picture: check
// isDetached() before handing bits() to the scaler.
inline QImage ScalerImage(int width, int height, QImage::Format format) {
  const int bytesPerPixel = QImage::toPixelFormat(format).bitsPerPixel() / 8;
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return QImage();
  const int rowBytes = ScalerRowBytes(width, bytesPerPixel);
  const size_t bytes = size_t(rowBytes) * size_t(height + 1);
  auto *data = static_cast<uchar *>(std::aligned_alloc(64, bytes));
  if (!data) return QImage();
  return QImage(
      data, width, height, rowBytes, format, [](void *p) { std::free(p); }, data);
}

// Makes a YUV-to-RGB scaler read its source as the picture says: full-range
// samples or limited ones, the BT.709 matrix or BT.601.
inline void SetScalerSourceColour(SwsContext *scaler, bool fullRange, bool bt709) {
  if (!scaler) return;
  sws_setColorspaceDetails(scaler, sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601),
                           fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                           1 << 16);
}
