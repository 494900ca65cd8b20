#pragma once
// Pictures allocated as one tight I420 block (Y, then U right after Y's last
// row, then V right after U's; line sizes equal to the widths), so that a host
// wanting tight pictures can take them without copying. Only where the codec
// writes nothing outside the picture: H.264 whose coded size is the picture
// size (whole macroblocks, nothing cropped) and whose rows meet FFmpeg's
// stride alignment. A 640x360 picture is decoded as 368 rows, whose last ones
// would land on the U plane, so it and every other size get FFmpeg's own
// buffers.
#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

namespace pixmill {

// Whether `frame`, as handed to get_buffer2 (coded size), may be one block.
bool TightFits(AVCodecContext *context, const AVFrame *frame);

// Bytes of one block: the tight picture, then slack for the codec's optimised
// reads that run a row or a vector past a plane's end.
size_t TightBlockBytes(int width, int height);

class CTightPool {
 public:
  CTightPool() = default;
  ~CTightPool();
  CTightPool(const CTightPool &) = delete;
  CTightPool &operator=(const CTightPool &) = delete;

  // The context's get_buffer2; its opaque is the pool.
  static int GetBuffer(AVCodecContext *context, AVFrame *frame, int flags);

 private:
  AVBufferRef *Take(size_t bytes);

  std::mutex m_lock;  // a decoder may call back from its own threads
  AVBufferPool *m_pool = nullptr;
  size_t m_bytes = 0;
};

}  // namespace pixmill
