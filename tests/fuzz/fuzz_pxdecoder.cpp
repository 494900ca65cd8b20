// libFuzzer target: Pixmill's decoder fed corrupt compressed units.
// Input: units of [2-byte little-endian length][bytes], one Decode each,
// then a Flush; every delivered picture is read whole. One decoder serves
// every input, as a player's does: Flush makes it take a new stream, and a
// fresh codec per input would cost more than the decoding itself.
#include <cstddef>
#include <cstdint>

#include "cpxdecoder.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {
volatile uint32_t g_sink;

void readPicture(PxFrame *frame) {
  uint32_t sum = 0;
  const int w = frame->width, h = frame->height;
  const int widths[3] = {w, (w + 1) / 2, (w + 1) / 2};
  const int heights[3] = {h, (h + 1) / 2, (h + 1) / 2};
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < heights[i]; ++y)
      for (int x = 0; x < widths[i]; ++x)
        sum += frame->planes[i][static_cast<ptrdiff_t>(y) * frame->lineSizes[i] + x];
  g_sink = sum;
}

pixmill::CPxDecoder *openDecoder() {
  auto *decoder = new pixmill::CPxDecoder;
  int id = AV_CODEC_ID_H264;
  decoder->SetParam(kPxParamCodecId, &id, 0);
  PxMediaParams params{};
  params.frameCallback = readPicture;
  if (decoder->Open(&params) != 0) {
    decoder->Release();
    return nullptr;
  }
  return decoder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static pixmill::CPxDecoder *const decoder = openDecoder();
  if (!decoder) return 0;
  PxFrame out{};
  out.wantOutput = 1;
  size_t offset = 0;
  uint32_t stamp = 0;
  while (offset + 2 <= size) {
    const size_t length = data[offset] | (size_t(data[offset + 1]) << 8);
    offset += 2;
    const size_t take = length < size - offset ? length : size - offset;
    PxPacket in{data + offset, static_cast<int32_t>(take), 0, stamp++};
    decoder->Decode(&in, &out);
    offset += take;
  }
  decoder->Flush(&out);
  return 0;
}
