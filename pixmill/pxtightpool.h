#pragma once
// The decoder's H.264 pictures, in blocks of our own.
//
// Where the codec writes nothing outside the picture (H.264 whose coded size
// is the picture size: whole macroblocks, nothing cropped, rows meeting
// FFmpeg's stride alignment) a picture is one tight I420 block: Y, then U
// right after Y's last row, then V right after U's, line sizes equal to the
// widths, so a host wanting tight pictures takes it without copying. A
// 640x360 picture is decoded as 368 rows, whose last ones would land on the
// U plane: it and every other size get FFmpeg's own padded layout, in one
// block all the same.
//
// Blocks are mapped from the system, not taken from malloc: every decoding
// thread has its own malloc arena, and dozens of streams decoded side by side
// otherwise leave tens of megabytes of freed pictures resident in them.
#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

namespace pixmill {

// Whether `frame`, as handed to get_buffer2 (coded size), may be one tight
// block.
bool TightFits(AVCodecContext *context, const AVFrame *frame);

// Bytes of one tight block: the picture, then slack for the codec's optimised
// reads that run a row or a vector past a plane's end.
size_t TightBlockBytes(int width, int height);

// A picture's planes in one block: line sizes and offsets from its start.
struct BlockLayout {
  int lineSizes[3] = {};
  size_t offsets[3] = {};
  size_t bytes = 0;
};

// The layout of `frame` in its block, tight or padded as FFmpeg pads it;
// false for what is left to FFmpeg (not H.264 4:2:0).
bool BlockLayoutFor(AVCodecContext *context, const AVFrame *frame, BlockLayout *layout);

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
