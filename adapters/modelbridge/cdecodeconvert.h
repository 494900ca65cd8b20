#pragma once
// A recorder of a recording download: opened on a target file, fed with the
// received stream (InputData) or with parsed frames (WriteFrame), closed at
// the download's end.
#include <cstdint>

struct TessivoFrame;

namespace modelbridge {

class CDecodeConvert {
 public:
  // 0, or a negative code.
  virtual int Open(const char *path, bool withParser) = 0;
  virtual int Close() = 0;
  // 0, or a negative code.
  virtual int WriteFrame(const uint8_t *bytes, int size, int width, int height, int frameRate,
                         const TessivoFrame *frame) = 0;
  virtual int InputData(const uint8_t *bytes, int size, int *consumed) = 0;
  virtual ~CDecodeConvert() = default;
};

// The recorder for a target path: the AVI recorder when the file's extension
// is "avi" in any case, else the raw one.
CDecodeConvert *CreateRecorder(const char *path);

}  // namespace modelbridge
