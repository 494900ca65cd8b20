#include "cpanescaler.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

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

// The scaled planes are needed only through one conversion: panes borrow
// them from one shelf, so a grid holds about as many as there are pictures
// converted at the same moment (a few), not one set for each of 64 panes.
class MiddleShelf {
 public:
  struct Block {
    uint8_t *data = nullptr;
    size_t bytes = 0;
  };
  static MiddleShelf &Instance() {
    // Never destroyed: a decode thread may still convert while the
    // program's statics are torn down.
    static MiddleShelf *shelf = new MiddleShelf;
    return *shelf;
  }
  // A block of at least `bytes` (a multiple of 64), null when none can be had.
  Block Take(size_t bytes) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        // Not a 4K pane's block for a small pane: it would stay idle there.
        if (it->bytes >= bytes && it->bytes / 2 <= bytes) {
          const Block block = *it;
          m_free.erase(it);
          return block;
        }
      }
    }
    return Block{static_cast<uint8_t *>(std::aligned_alloc(64, bytes)), bytes};
  }
  void Give(const Block &block) {
    if (!block.data) return;
    uint8_t *drop = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_free.size() >= kKept) {
        drop = m_free.front().data;
        m_free.erase(m_free.begin());
      }
      m_free.push_back(block);
    }
    std::free(drop);
  }

 private:
  static constexpr size_t kKept = 16;
  std::mutex m_lock;
  std::vector<Block> m_free;
};

// A borrowed block, given back however the conversion ends.
struct BorrowedMiddle {
  MiddleShelf::Block block;
  ~BorrowedMiddle() { MiddleShelf::Instance().Give(block); }
};
}  // namespace

CPaneScaler::~CPaneScaler() { Release(); }

void CPaneScaler::Release() {
  sws_freeContext(m_scale);
  m_scale = nullptr;
  sws_freeContext(m_convert);
  m_convert = nullptr;
  m_convertW = m_convertH = 0;
  m_convertFormat = -1;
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
  BorrowedMiddle middle;
  uint8_t *middlePlanes[3] = {nullptr, nullptr, nullptr};
  if (!asItIs) {
    m_scale = sws_getCachedContext(m_scale, srcW, srcH, AV_PIX_FMT_YUV420P, width, height,
                                   AV_PIX_FMT_YUV422P, kScaleFlags, nullptr, nullptr, nullptr);
    if (!m_scale) return false;
    // 4:2:2 planes of width x rows whose rows take the scaler's block writes
    // and the converter's block reads, with a spare row each; every part is
    // a multiple of 64 bytes, as aligned_alloc wants.
    middleStrides[0] = ScalerRowBytes(width, 1);
    middleStrides[1] = middleStrides[2] = ScalerRowBytes((width + 1) / 2, 1);
    const size_t lumaBytes = size_t(middleStrides[0]) * size_t(rows + 1);
    const size_t chromaBytes = size_t(middleStrides[1]) * size_t(rows + 1);
    middle.block = MiddleShelf::Instance().Take(lumaBytes + 2 * chromaBytes);
    if (!middle.block.data) return false;
    middlePlanes[0] = middle.block.data;
    middlePlanes[1] = middlePlanes[0] + lumaBytes;
    middlePlanes[2] = middlePlanes[1] + chromaBytes;
    sws_scale(m_scale, planes, strides, 0, srcH, middlePlanes, middleStrides);
    if (rows > height) {
      for (int plane = 0; plane < 3; ++plane) {
        const int stride = middleStrides[plane];
        std::memcpy(middlePlanes[plane] + ptrdiff_t(height) * stride,
                    middlePlanes[plane] + ptrdiff_t(height - 1) * stride,
                    size_t(plane ? (width + 1) / 2 : width));
      }
    }
    from = middlePlanes;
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
