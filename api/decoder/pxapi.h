#pragma once
// Pixmill's whole contract with its host player: four C exports, two abstract
// interfaces and four records. The records keep the field order and integer
// widths of the 32-bit layout; pointers are native here (this is a 64-bit
// build and both sides are built together), so their slots are 8 bytes and
// the offsets after them shift accordingly. The static_asserts fix them.
#include <cstddef>
#include <cstdint>

#define PX_EXPORT extern "C" __attribute__((visibility("default")))

// SetParam key naming the FFmpeg codec id to open.
constexpr int kPxParamCodecId = 0xFF00;

// Frame flags.
constexpr int kPxFlagProgressive = 0x3;
constexpr int kPxFlagTopFieldFirst = 0x4;
constexpr int kPxFlagIntra = 0x8;
// The picture's colour as the codec reports it: full-range samples (0-255,
// as most IP cameras send), and the BT.709 matrix (else BT.601).
constexpr int kPxFlagFullRange = 0x10;
constexpr int kPxFlagBt709 = 0x20;

struct PxFrame;
typedef void (*PxFrameCallback)(PxFrame *frame);

struct PxPacket {
  const uint8_t *data;
  int32_t size;
  int32_t stampHigh;
  uint32_t stampLow;
};
static_assert(sizeof(PxPacket) == 24, "PxPacket layout");
static_assert(offsetof(PxPacket, size) == 8, "PxPacket size");
static_assert(offsetof(PxPacket, stampHigh) == 12, "PxPacket stamp");

struct PxMediaParams {
  uint8_t mediaType[16];  // kept, not interpreted
  int32_t width;
  int32_t height;
  int32_t sampleRate;
  int32_t bitRate;
  int32_t channels;
  int32_t blockAlign;
  const uint8_t *extraData;
  int32_t extraSize;
  PxFrameCallback frameCallback;
};
static_assert(sizeof(PxMediaParams) == 64, "PxMediaParams layout");
static_assert(offsetof(PxMediaParams, width) == 16, "PxMediaParams width");
static_assert(offsetof(PxMediaParams, extraData) == 40, "PxMediaParams extra data");
static_assert(offsetof(PxMediaParams, extraSize) == 48, "PxMediaParams extra size");
static_assert(offsetof(PxMediaParams, frameCallback) == 56, "PxMediaParams callback");

struct PxFrame {
  int32_t unused0;
  int32_t wantOutput;  // set by the host
  int32_t width;
  int32_t height;
  int32_t stampHigh;  // both halves -1: no time stamp
  uint32_t stampLow;
  uint8_t *planes[3];
  int32_t lineSizes[3];
  int32_t aspectNum;
  int32_t aspectDen;
  uint8_t unused1[16];
  int32_t flags;
  int32_t unused2;
  int32_t channels;
  int32_t sampleRate;
  int32_t sampleFormat;
};
static_assert(sizeof(PxFrame) == 104, "PxFrame layout");
static_assert(offsetof(PxFrame, planes) == 24, "PxFrame planes");
static_assert(offsetof(PxFrame, lineSizes) == 48, "PxFrame line sizes");
static_assert(offsetof(PxFrame, aspectNum) == 60, "PxFrame aspect");
static_assert(offsetof(PxFrame, flags) == 84, "PxFrame flags");
static_assert(offsetof(PxFrame, sampleFormat) == 100, "PxFrame sample format");

struct PxImageInfo {
  int32_t width;
  int32_t height;
  uint8_t *planes[4];
  int32_t lineSizes[4];
};
static_assert(sizeof(PxImageInfo) == 56, "PxImageInfo layout");
static_assert(offsetof(PxImageInfo, planes) == 8, "PxImageInfo planes");
static_assert(offsetof(PxImageInfo, lineSizes) == 40, "PxImageInfo line sizes");

// No virtual destructor: the host ends an object with Release.
//
// A picture's planes, as the frame callback gets them, stay readable and
// unchanged until the callback of the same decoder's next picture has
// returned, or until Reset, Open or Release, whichever comes first. A Decode
// or Flush that delivers nothing leaves them be. So a host may keep the last
// picture without copying it, as long as it stops reading it in its next
// callback (or before those three calls).
//
// H.264 pictures whose coded size is the picture size and whose rows meet
// FFmpeg's stride alignment (1280x720, 3840x2160; not 640x360 or 1920x1080,
// which the codec decodes taller than shown) come as one tight I420 block:
// planes[1] is planes[0] + width * height, planes[2] follows U's last row, and
// the line sizes are the widths. Other pictures have padded rows.
class IPxDecoder {
 public:
  virtual int Reset(int ignored) = 0;
  virtual int Decode(PxPacket *in, PxFrame *out) = 0;
  virtual int Flush(PxFrame *out) = 0;
  virtual int Release() = 0;
  virtual int Open(PxMediaParams *params) = 0;
  virtual int SetParam(int key, int *value, int reserved) = 0;

 protected:
  ~IPxDecoder() = default;
};

class IPxImage {
 public:
  virtual int Load(const char *path, int width, int height, PxImageInfo *out) = 0;
  virtual int Release() = 0;

 protected:
  ~IPxImage() = default;
};

// The exports, as the host resolves them by name.
typedef int (*PxCheckMediaTypeFn)();
typedef int (*PxCreatePxImageFn)(IPxImage **out);
typedef int (*PxCreateAVDecoderFn)(IPxDecoder **out);
typedef void (*PxSetMapFileFn)(const char *path);

// Packet stamps travel as two 32-bit halves.
inline int64_t pxJoinStamp(int32_t high, uint32_t low) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}
inline void pxSplitStamp(int64_t stamp, int32_t *high, uint32_t *low) {
  *high = static_cast<int32_t>(stamp >> 32);
  *low = static_cast<uint32_t>(stamp & 0xFFFFFFFFu);
}
