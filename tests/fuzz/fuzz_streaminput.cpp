// libFuzzer target: the player's stream input fed corrupt bytes, the way a
// port's decode thread takes them: chunks into the frame parser, video units
// through Pixmill (loaded from this program's folder), pictures copied tight.
#include <cstddef>
#include <cstdint>

#include "cpixmillhost.h"
#include "zframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zframe::Parser parser;
  player::CVideoDecoder decoder;
  decoder.open();
  player::Picture picture;
  const player::CVideoDecoder::Sink sink = [&](const PxFrame &frame) {
    player::copyTight(frame, &picture);
  };
  zframe::Parser::Frame frame;
  size_t offset = 0;
  size_t chunk = 1;
  while (offset < size) {
    // Chunk sizes vary with the data so that headers split everywhere.
    chunk = 1 + (chunk * 31 + data[offset]) % 4096;
    const size_t take = chunk < size - offset ? chunk : size - offset;
    parser.feed(data + offset, take);
    offset += take;
    while (parser.next(&frame)) {
      if (frame.header.kind == zframe::KindVideo && frame.header.codec == zframe::CodecH264)
        decoder.decode(frame.payload.data(), frame.payload.size(), frame.header.timestampMs, sink);
    }
  }
  decoder.flush(&sink);
  return 0;
}
