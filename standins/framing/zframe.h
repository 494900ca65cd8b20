#pragma once
// Frame framing of simulated device streams: a fixed 32-byte header followed
// by one unit of payload (an H.264 Annex-B access unit or a block of G.711
// A-law samples). The same bytes travel on the simulator's sockets, through
// the device SDK stand-ins' stream callbacks and into the player's input, so
// that any consumer can cut a byte stream back into frames.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zframe {

enum Kind : uint8_t { KindVideo = 1, KindAudio = 2 };
enum Codec : uint8_t { CodecH264 = 1, CodecG711A = 2 };
enum Flags : uint8_t { FlagKeyFrame = 0x01 };

constexpr char kMagic[4] = {'Z', 'F', 'R', 'M'};
constexpr uint8_t kVersion = 1;
// Larger units are refused: the biggest key frame of a 1080p loop is far below.
constexpr uint32_t kMaxPayloadBytes = 8u * 1024 * 1024;

#pragma pack(push, 1)
struct Header {
  char magic[4];         // "ZFRM"
  uint8_t version;       // kVersion
  uint8_t kind;          // Kind
  uint8_t codec;         // Codec
  uint8_t flags;         // Flags
  uint16_t width;        // video: picture size; audio: 0
  uint16_t height;
  uint32_t sequence;     // per stream, +1 per frame
  int64_t timestampMs;   // device clock, milliseconds since the epoch
  uint32_t payloadSize;  // bytes following the header
  uint16_t sampleRate;   // audio: samples per second; video: frames per second
  uint16_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(Header) == 32, "frame header is 32 bytes");
static_assert(offsetof(Header, sequence) == 12, "sequence at byte 12");
static_assert(offsetof(Header, timestampMs) == 16, "time stamp at byte 16");
static_assert(offsetof(Header, payloadSize) == 24, "payload size at byte 24");

// Fills magic and version; the caller sets the rest.
Header makeHeader(Kind kind, Codec codec, uint32_t payloadSize);

// True when the header is a frame this reader can take.
bool isValid(const Header &header);

// Appends header and payload to `out`.
void append(std::vector<uint8_t> &out, const Header &header, const uint8_t *payload);

// Cuts a byte stream that arrives in chunks of any size back into frames.
// Bytes that do not start a valid header are skipped until the next magic,
// so a corrupt stream costs the damaged frames only.
class Parser {
 public:
  struct Frame {
    Header header;
    std::vector<uint8_t> payload;
  };

  void feed(const uint8_t *data, size_t size);
  // Takes the next complete frame; false when none is complete yet.
  bool next(Frame *frame);
  // Bytes dropped while looking for a header (corrupt input).
  uint64_t skippedBytes() const { return m_skipped; }
  size_t pendingBytes() const { return m_buffer.size() - m_offset; }
  void reset();

 private:
  void compact();

  std::vector<uint8_t> m_buffer;
  size_t m_offset = 0;
  uint64_t m_skipped = 0;
};

}  // namespace zframe
