#include "pxtightpool.h"

#include <sys/mman.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
}

namespace pixmill {

namespace {
// Past the V plane of a tight block: two luma rows (chroma motion
// compensation reads a row too many) and a vector or two.
constexpr size_t kTailVectors = 128;
// Planes of a padded block start on this boundary and keep as much slack
// after them as FFmpeg's own pool gives them.
constexpr size_t kPlaneAlign = 64;
constexpr size_t kPlaneSlack = 16 + kPlaneAlign;

bool isH264Planar420(AVCodecContext *context, const AVFrame *frame) {
  if (!context || !frame || !context->codec) return false;
  if (context->codec_id != AV_CODEC_ID_H264 || context->lowres != 0) return false;
  if (!(context->codec->capabilities & AV_CODEC_CAP_DR1)) return false;
  return frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
}

size_t alignUp(size_t value, size_t align) { return (value + align - 1) / align * align; }

void unmapBlock(void *opaque, uint8_t *data) { munmap(data, reinterpret_cast<size_t>(opaque)); }

AVBufferRef *mapBlock(void *, size_t bytes) {
  void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return nullptr;
  AVBufferRef *block = av_buffer_create(static_cast<uint8_t *>(data), bytes, unmapBlock,
                                        reinterpret_cast<void *>(bytes), 0);
  if (!block) munmap(data, bytes);
  return block;
}

}  // namespace

bool TightFits(AVCodecContext *context, const AVFrame *frame) {
  if (!isH264Planar420(context, frame)) return false;
  const int w = frame->width, h = frame->height;
  // The coded size is the picture: nothing is cropped, so no plane starts
  // inside the buffer and no row is decoded past the picture's last.
  if (w <= 0 || h <= 0 || w != context->width || h != context->height) return false;
  if (w % 16 != 0 || h % 16 != 0) return false;
  int alignedW = w, alignedH = h;
  int lineAlign[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(context, &alignedW, &alignedH, lineAlign);
  for (int i = 0; i < 3; ++i) {
    const int width = i == 0 ? w : w / 2;
    if (lineAlign[i] <= 0 || width % lineAlign[i] != 0) return false;
  }
  return true;
}

size_t TightBlockBytes(int width, int height) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  return w * h + 2 * (w / 2) * (h / 2) + 2 * w + kTailVectors;
}

bool BlockLayoutFor(AVCodecContext *context, const AVFrame *frame, BlockLayout *layout) {
  if (!isH264Planar420(context, frame)) return false;
  const int w = frame->width, h = frame->height;
  if (av_image_check_size2(static_cast<unsigned>(w), static_cast<unsigned>(h), context->max_pixels,
                           static_cast<AVPixelFormat>(frame->format), 0, context) < 0)
    return false;
  if (TightFits(context, frame)) {
    const size_t luma = static_cast<size_t>(w) * h;
    layout->lineSizes[0] = w;
    layout->lineSizes[1] = layout->lineSizes[2] = w / 2;
    layout->offsets[0] = 0;
    layout->offsets[1] = luma;
    layout->offsets[2] = luma + static_cast<size_t>(w / 2) * (h / 2);
    layout->bytes = TightBlockBytes(w, h);
    return true;
  }
  // FFmpeg's own padding: the codec's aligned size, rows widened until every
  // line size meets the stride alignment.
  int alignedW = w, alignedH = h;
  int lineAlign[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(context, &alignedW, &alignedH, lineAlign);
  int lines[4] = {};
  for (;;) {
    if (av_image_fill_linesizes(lines, static_cast<AVPixelFormat>(frame->format), alignedW) < 0)
      return false;
    bool aligned = true;
    for (int i = 0; i < 3; ++i)
      if (lineAlign[i] <= 0 || lines[i] <= 0 || lines[i] % lineAlign[i] != 0) aligned = false;
    if (aligned) break;
    if (alignedW > (1 << 16)) return false;
    alignedW += alignedW & ~(alignedW - 1);
  }
  const size_t rows[3] = {static_cast<size_t>(alignedH), static_cast<size_t>(alignedH + 1) / 2,
                          static_cast<size_t>(alignedH + 1) / 2};
  size_t offset = 0;
  for (int i = 0; i < 3; ++i) {
    layout->lineSizes[i] = lines[i];
    layout->offsets[i] = offset;
    offset = alignUp(offset + static_cast<size_t>(lines[i]) * rows[i] + kPlaneSlack, kPlaneAlign);
  }
  layout->bytes = offset;
  return true;
}

CTightPool::~CTightPool() { av_buffer_pool_uninit(&m_pool); }

AVBufferRef *CTightPool::Take(size_t bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_pool || bytes != m_bytes) {
    // Blocks still out (reference pictures, the host's) free themselves.
    av_buffer_pool_uninit(&m_pool);
    m_pool = av_buffer_pool_init2(bytes, nullptr, mapBlock, nullptr);
    m_bytes = m_pool ? bytes : 0;
    if (!m_pool) return nullptr;
  }
  return av_buffer_pool_get(m_pool);
}

int CTightPool::GetBuffer(AVCodecContext *context, AVFrame *frame, int flags) {
  auto *self = static_cast<CTightPool *>(context->opaque);
  BlockLayout layout;
  if (!self || !BlockLayoutFor(context, frame, &layout))
    return avcodec_default_get_buffer2(context, frame, flags);
  AVBufferRef *block = self->Take(layout.bytes);
  if (!block) return AVERROR(ENOMEM);
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    frame->data[i] = nullptr;
    frame->linesize[i] = 0;
  }
  frame->buf[0] = block;
  for (int i = 0; i < 3; ++i) {
    frame->data[i] = block->data + layout.offsets[i];
    frame->linesize[i] = layout.lineSizes[i];
  }
  frame->extended_data = frame->data;
  return 0;
}

}  // namespace pixmill
