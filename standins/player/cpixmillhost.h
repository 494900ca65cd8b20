#pragma once
// Decoding through Pixmill, which the player loads from its own folder.
// Pictures come out as the decoder's planes (see pxapi.h for how long they
// stay readable); the display callback gets them as tight I420.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "pxapi.h"

namespace player {

struct Picture {
  int width = 0;
  int height = 0;
  int64_t stamp = 0;
  // The samples' colour as the decoder reported it.
  bool fullRange = false;
  bool bt709 = false;
  std::vector<uint8_t> i420;
};
using PictureRef = std::shared_ptr<Picture>;

// Bytes of a tight I420 picture.
size_t i420Size(int width, int height);

// Whether every row of the decoded picture is there to be read.
bool isReadable(const PxFrame &frame);

// Whether the decoded picture's planes already are tight I420 in one block
// (Y, U right after Y's last row, V right after U's), as Pixmill hands the
// sizes whose geometry allows it.
bool isTightBlock(const PxFrame &frame);

// Sets the picture's size, stamp and colour flags from the decoded picture's;
// its samples are left as they are.
void describe(const PxFrame &frame, Picture *picture);

// Copies a decoded picture into `picture`; false (nothing copied) when the
// planes are missing or their rows are shorter than the picture needs.
bool copyTight(const PxFrame &frame, Picture *picture);

// Tight copies live only while a display callback runs, so the ports share a
// few buffers instead of each keeping its own. Taking and giving back are
// safe from any thread, also while the program's statics are torn down.
class CScratchPictures {
 public:
  static CScratchPictures &instance();
  std::unique_ptr<Picture> take();
  void give(std::unique_ptr<Picture> picture);
  size_t idle() const;

  // Buffers kept for reuse beyond those in use.
  static constexpr size_t kMaxIdle = 16;

 private:
  mutable std::mutex m_lock;  // leaf lock
  std::vector<std::unique_ptr<Picture>> m_idle;
};

// The Pixmill exports, resolved once; null when the plug-in is missing.
struct PixmillExports {
  PxCreateAVDecoderFn createDecoder = nullptr;
  PxCreatePxImageFn createImage = nullptr;
};
const PixmillExports &pixmill();

class CVideoDecoder {
 public:
  using Sink = std::function<void(const PxFrame &)>;

  ~CVideoDecoder();
  bool open();
  bool isOpen() const { return m_decoder != nullptr; }
  // Decodes one access unit; each picture goes to `sink` on this thread.
  void decode(const uint8_t *data, size_t size, int64_t stamp, const Sink &sink);
  // Hands out what the decoder still holds (or drops it).
  void flush(const Sink *sink);
  void close();

 private:
  IPxDecoder *m_decoder = nullptr;
};

}  // namespace player
