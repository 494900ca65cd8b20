#include "pxtightpool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

namespace pixmill {

namespace {
// Past the V plane: two luma rows (chroma motion compensation reads a row
// too many) and a vector or two.
constexpr size_t kTailVectors = 128;
}  // namespace

bool TightFits(AVCodecContext *context, const AVFrame *frame) {
  if (!context || !frame || !context->codec) return false;
  if (context->codec_id != AV_CODEC_ID_H264 || context->lowres != 0) return false;
  if (!(context->codec->capabilities & AV_CODEC_CAP_DR1)) return false;
  if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return false;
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

CTightPool::~CTightPool() { av_buffer_pool_uninit(&m_pool); }

AVBufferRef *CTightPool::Take(size_t bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_pool || bytes != m_bytes) {
    // Blocks still out (reference pictures, the host's) free themselves.
    av_buffer_pool_uninit(&m_pool);
    m_pool = av_buffer_pool_init(bytes, nullptr);
    m_bytes = m_pool ? bytes : 0;
    if (!m_pool) return nullptr;
  }
  return av_buffer_pool_get(m_pool);
}

int CTightPool::GetBuffer(AVCodecContext *context, AVFrame *frame, int flags) {
  auto *self = static_cast<CTightPool *>(context->opaque);
  if (!self || !TightFits(context, frame))
    return avcodec_default_get_buffer2(context, frame, flags);
  const int w = frame->width, h = frame->height;
  AVBufferRef *block = self->Take(TightBlockBytes(w, h));
  if (!block) return AVERROR(ENOMEM);
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    frame->data[i] = nullptr;
    frame->linesize[i] = 0;
  }
  frame->buf[0] = block;
  frame->data[0] = block->data;
  frame->data[1] = frame->data[0] + static_cast<ptrdiff_t>(w) * h;
  frame->data[2] = frame->data[1] + static_cast<ptrdiff_t>(w / 2) * (h / 2);
  frame->linesize[0] = w;
  frame->linesize[1] = frame->linesize[2] = w / 2;
  frame->extended_data = frame->data;
  return 0;
}

}  // namespace pixmill
