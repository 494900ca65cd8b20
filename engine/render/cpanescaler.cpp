#include "cpanescaler.h"

#include <cstdlib>
#include <cstring>

#include "zscalerimage.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {
// Pictures are mostly shrunk to panes; bilinear keeps small panes legible at
// a fraction of what area averaging costs.
constexpr int kScaleFlags = SWS_FAST_BILINEAR;
// The second step scales nothing: any flags but exact rounding or full
// chroma keep libswscale's unscaled SIMD converter.
constexpr int kConvertFlags = SWS_POINT;
// A decoded picture reaches the pane cold in cache, and the scaler fetches
// it a row at a time, waiting on each row's first lines. Asking for all the
// rows it will read at once (up to what the core's cache holds beside its
// own work) lets the memory fetch them side by side: a third less time for
// the pictures of a 16- or 64-pane split. Larger reads gain nothing, as the
// first rows would be evicted before they are used.
constexpr size_t kPrefetchBudgetBytes = 512 * 1024;
constexpr int kCacheLineBytes = 64;

void PrefetchRows(const uint8_t *first, int stride, int rowBytes, int rows) {
  for (int row = 0; row < rows; ++row) {
    const uint8_t *line = first + ptrdiff_t(row) * stride;
    for (int x = 0; x < rowBytes; x += kCacheLineBytes) __builtin_prefetch(line + x);
    __builtin_prefetch(line + rowBytes - 1);
  }
}

// The rows of a 4:2:0 picture of width x height that the scaler reads.
void PrefetchPicture(const uint8_t *const planes[3], const int strides[3], int width, int height) {
  const int chromaW = (width + 1) / 2, chromaH = (height + 1) / 2;
  if (size_t(width) * size_t(height) + 2 * size_t(chromaW) * size_t(chromaH) > kPrefetchBudgetBytes)
    return;
  PrefetchRows(planes[0], strides[0], width, height);
  PrefetchRows(planes[1], strides[1], chromaW, chromaH);
  PrefetchRows(planes[2], strides[2], chromaW, chromaH);
}
}  // namespace

void CPaneScaler::FreeDeleter::operator()(uint8_t *p) const { std::free(p); }

CPaneScaler::~CPaneScaler() { Release(); }

void CPaneScaler::Release() {
  sws_freeContext(m_scale);
  m_scale = nullptr;
  sws_freeContext(m_convert);
  m_convert = nullptr;
  m_convertW = m_convertH = 0;
  m_convertFormat = -1;
  m_middle.reset();
  m_middleW = m_middleRows = 0;
  m_lumaStride = m_chromaStride = 0;
  m_planes[0] = m_planes[1] = m_planes[2] = nullptr;
}

// 4:2:2 planes of width x rows whose rows take the scaler's block writes and
// the converter's block reads.
bool CPaneScaler::ReserveMiddle(int width, int rows) {
  if (m_middle && width == m_middleW && rows == m_middleRows) return true;
  m_middle.reset();
  m_middleW = m_middleRows = 0;
  const int lumaStride = ScalerRowBytes(width, 1);
  const int chromaStride = ScalerRowBytes((width + 1) / 2, 1);
  const size_t lumaBytes = size_t(lumaStride) * size_t(rows + 1);
  const size_t chromaBytes = size_t(chromaStride) * size_t(rows + 1);
  // Every part is a multiple of 64 bytes, as aligned_alloc wants.
  auto *data = static_cast<uint8_t *>(std::aligned_alloc(64, lumaBytes + 2 * chromaBytes));
  if (!data) return false;
  m_middle.reset(data);
  m_middleW = width;
  m_middleRows = rows;
  m_lumaStride = lumaStride;
  m_chromaStride = chromaStride;
  m_planes[0] = data;
  m_planes[1] = data + lumaBytes;
  m_planes[2] = data + lumaBytes + chromaBytes;
  return true;
}

bool CPaneScaler::Convert(const uint8_t *const planes[3], const int strides[3], int srcW, int srcH,
                          uint8_t *out, int outStride, int width, int height,
                          const PictureColour &colour) {
  if (!planes || !strides || !out || srcW < 1 || srcH < 1 || width < 1 || height < 1) return false;
  // The converter is given an even number of rows (an odd count sends it
  // down its scaling path): an odd last row is repeated into the output's
  // spare row.
  const int rows = (height + 1) & ~1;
  const uint8_t *const *from = planes;
  const int *fromStrides = strides;
  int middleStrides[3] = {0, 0, 0};
  // The converter reads rows in blocks of 8 samples: only a picture of the
  // pane's size whose rows hold whole blocks is converted where it lies.
  const bool asItIs = srcW == width && srcH == height && height % 2 == 0 && width % 8 == 0;
  const AVPixelFormat fromFormat = asItIs ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV422P;
  PrefetchPicture(planes, strides, srcW, srcH);
  if (!asItIs) {
    m_scale = sws_getCachedContext(m_scale, srcW, srcH, AV_PIX_FMT_YUV420P, width, height,
                                   AV_PIX_FMT_YUV422P, kScaleFlags, nullptr, nullptr, nullptr);
    if (!m_scale || !ReserveMiddle(width, rows)) return false;
    middleStrides[0] = m_lumaStride;
    middleStrides[1] = middleStrides[2] = m_chromaStride;
    sws_scale(m_scale, planes, strides, 0, srcH, m_planes, middleStrides);
    if (rows > height) {
      for (int plane = 0; plane < 3; ++plane) {
        const int stride = middleStrides[plane];
        std::memcpy(m_planes[plane] + ptrdiff_t(height) * stride,
                    m_planes[plane] + ptrdiff_t(height - 1) * stride,
                    size_t(plane ? (width + 1) / 2 : width));
      }
    }
    from = m_planes;
    fromStrides = middleStrides;
  }
  m_convert = sws_getCachedContext(m_convert, width, rows, fromFormat, width, rows,
                                   AV_PIX_FMT_RGB32, kConvertFlags, nullptr, nullptr, nullptr);
  if (!m_convert) return false;
  // A context made anew reads limited BT.601 until told otherwise.
  if (width != m_convertW || rows != m_convertH || fromFormat != m_convertFormat ||
      colour != m_convertColour) {
    SetScalerSourceColour(m_convert, colour.fullRange, colour.bt709);
    m_convertW = width;
    m_convertH = rows;
    m_convertFormat = fromFormat;
    m_convertColour = colour;
  }
  uint8_t *dst[1] = {out};
  const int dstStrides[1] = {outStride};
  sws_scale(m_convert, from, fromStrides, 0, rows, dst, dstStrides);
  return true;
}
