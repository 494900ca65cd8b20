#pragma once
// Tessivo: the stream parser the Modelbridge recorders use. It cuts a byte
// stream of framed units (zframe.h) into frames and describes each in a
// TessivoFrame. Loaded at run time and bound by name.
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TESSIVO_API __attribute__((visibility("default")))
#else
#define TESSIVO_API
#endif

#define TESSIVO_KIND_VIDEO 1
#define TESSIVO_KIND_AUDIO 2
#define TESSIVO_VIDEO_KEY 0
#define TESSIVO_VIDEO_OTHER 1

#pragma pack(push, 1)
typedef struct TessivoFrame {
  int32_t recordSize;    // 0: sizeof(TessivoFrame)
  const uint8_t *data;   // 4: the frame's payload (valid until the next call)
  int32_t dataSize;      // 12
  int32_t kind;          // 16: TESSIVO_KIND_*
  int32_t videoSubtype;  // 20: TESSIVO_VIDEO_*
  int32_t sequence;      // 24
  int64_t timestampMs;   // 28
  uint8_t reserved36[20];
  int32_t frameRate;      // 56
  int32_t width;          // 60
  int32_t height;         // 64
  int32_t codec;          // 68: 1 H.264, 2 G.711 A-law
  int32_t channels;       // 72
  int32_t bitsPerSample;  // 76
  int32_t sampleRate;     // 80
  uint8_t reserved84[12];
} TessivoFrame;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(offsetof(TessivoFrame, data) == 4, "frame data");
static_assert(offsetof(TessivoFrame, dataSize) == 12, "frame size");
static_assert(offsetof(TessivoFrame, kind) == 16, "frame kind");
static_assert(offsetof(TessivoFrame, videoSubtype) == 20, "video subtype");
static_assert(offsetof(TessivoFrame, frameRate) == 56, "frame rate");
static_assert(offsetof(TessivoFrame, width) == 60, "width");
static_assert(offsetof(TessivoFrame, height) == 64, "height");
static_assert(offsetof(TessivoFrame, bitsPerSample) == 76, "bits per sample");
static_assert(offsetof(TessivoFrame, sampleRate) == 80, "sample rate");
static_assert(sizeof(TessivoFrame) == 96, "frame record");
extern "C" {
#endif

TESSIVO_API void *STREAM_PARSER_Create(int32_t reserved1, int32_t reserved2);
TESSIVO_API void STREAM_PARSER_Destroy(void *parser);
// 0 on success.
TESSIVO_API int32_t STREAM_PARSER_InputData(void *parser, const uint8_t *data, int32_t size);
// The next complete frame, or NULL.
TESSIVO_API TessivoFrame *STREAM_PARSER_GetNextFrame(void *parser);
TESSIVO_API TessivoFrame *STREAM_PARSER_GetNextKeyFrame(void *parser);
TESSIVO_API int32_t STREAM_PARSER_Reset(void *parser);
// 1 when the stream carries framed units, 0 before any was seen.
TESSIVO_API int32_t STREAM_PARSER_GetStreamType(void *parser);

#ifdef __cplusplus
}
#endif
