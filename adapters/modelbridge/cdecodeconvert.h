#pragma once
// A recorder of a recording download: opened on a target file, fed with the
// received stream (InputData) or with parsed frames (WriteFrame), closed at
// the download's end.
#include <cstdint>

struct TessivoFrame;

namespace modelbridge {

// The file did not take what it was given (a write, its flush or the
// close failed): nothing written later makes the file whole.
constexpr int kRecorderWriteFailed = -10;

class CDecodeConvert {
 public:
  // 0, or a negative code.
  [[nodiscard]] virtual int Open(const char *path, bool withParser) = 0;
  // 0, or kRecorderWriteFailed when the file is not whole.
  [[nodiscard]] virtual int Close() = 0;
  // 0, kRecorderWriteFailed, or another negative code for what was not
  // written (nothing to write yet, a frame that cannot be described).
  [[nodiscard]] virtual int WriteFrame(const uint8_t *bytes, int size, int width, int height,
                                       int frameRate, const TessivoFrame *frame) = 0;
  [[nodiscard]] virtual int InputData(const uint8_t *bytes, int size, int *consumed) = 0;
  virtual ~CDecodeConvert() = default;
};

// The recorder for a target path: the AVI recorder when the file's extension
// is "avi" in any case, else the raw one.
CDecodeConvert *CreateRecorder(const char *path);

}  // namespace modelbridge
