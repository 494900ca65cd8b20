#pragma once
// Decoding through Pixmill, which the player loads from its own folder.
// Every picture comes out as tight I420 in a shared buffer.
#include <functional>
#include <memory>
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

// Copies a decoded picture into `picture`; false (nothing copied) when the
// planes are missing or their rows are shorter than the picture needs.
bool copyTight(const PxFrame &frame, Picture *picture);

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
