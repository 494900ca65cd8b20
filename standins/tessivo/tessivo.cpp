// Tessivo over the project's frame framing: the parser keeps the current
// frame so that the record's data pointer stays valid until the next call.
#include "tessivo.h"

#include <cstring>
#include <new>

#include "zframe.h"

namespace {

// One per stream. The record's data pointer refers to the payload inside current, so both must
// live as long as the caller uses the frame.
struct Parser {
  zframe::Parser framing;
  zframe::Parser::Frame current;
  TessivoFrame record;
  bool seenFrame = false;
};

constexpr int32_t kMaxInput = 64 * 1024 * 1024;

// Fills the parser's single record from the current frame, so each returned frame overwrites the
// one before.
TessivoFrame *describe(Parser *p) {
  const zframe::Header &h = p->current.header;
  TessivoFrame &r = p->record;
  // Clears values left by a frame of the other kind. Audio then reads videoSubtype 0, which equals
  // TESSIVO_VIDEO_KEY, so callers must check kind first.
  std::memset(&r, 0, sizeof r);
  r.recordSize = sizeof r;
  r.data = p->current.payload.data();
  r.dataSize = static_cast<int32_t>(p->current.payload.size());
  r.sequence = static_cast<int32_t>(h.sequence);
  r.timestampMs = h.timestampMs;
  r.codec = h.codec;
  if (h.kind == zframe::KindVideo) {
    r.kind = TESSIVO_KIND_VIDEO;
    r.videoSubtype = (h.flags & zframe::FlagKeyFrame) ? TESSIVO_VIDEO_KEY : TESSIVO_VIDEO_OTHER;
    // For video the header's sampleRate field carries the frame rate.
    r.frameRate = h.sampleRate;
    r.width = h.width;
    r.height = h.height;
  } else {
    r.kind = TESSIVO_KIND_AUDIO;
    r.channels = 1;
    r.bitsPerSample = 16;  // what the A-law samples expand to
    r.sampleRate = h.sampleRate;
  }
  p->seenFrame = true;
  return &r;
}

}  // namespace

extern "C" {

// The nothrow form reports lack of memory as NULL, keeping an exception from crossing the C
// interface.
void *STREAM_PARSER_Create(int32_t, int32_t) { return new (std::nothrow) Parser; }

void STREAM_PARSER_Destroy(void *parser) { delete static_cast<Parser *>(parser); }

// Only queues bytes; frames come out through the GetNext calls.
int32_t STREAM_PARSER_InputData(void *parser, const uint8_t *data, int32_t size) {
  if (!parser || !data || size < 0 || size > kMaxInput) return -1;
  static_cast<Parser *>(parser)->framing.feed(data, static_cast<size_t>(size));
  return 0;
}

TessivoFrame *STREAM_PARSER_GetNextFrame(void *parser) {
  auto *p = static_cast<Parser *>(parser);
  if (!p || !p->framing.next(&p->current)) return nullptr;
  return describe(p);
}

// Frames passed over on the way to a key frame, audio included, are consumed and cannot be fetched
// later.
TessivoFrame *STREAM_PARSER_GetNextKeyFrame(void *parser) {
  auto *p = static_cast<Parser *>(parser);
  if (!p) return nullptr;
  while (p->framing.next(&p->current))
    if (p->current.header.kind == zframe::KindVideo &&
        (p->current.header.flags & zframe::FlagKeyFrame))
      return describe(p);
  return nullptr;
}

// Resets the framing alone: seenFrame stays set, so GetStreamType still answers 1 afterwards if a
// frame was described before.
int32_t STREAM_PARSER_Reset(void *parser) {
  auto *p = static_cast<Parser *>(parser);
  if (!p) return -1;
  p->framing.reset();
  return 0;
}

int32_t STREAM_PARSER_GetStreamType(void *parser) {
  auto *p = static_cast<Parser *>(parser);
  return p && p->seenFrame ? 1 : 0;
}

}  // extern "C"
