/*
 * Packs media units behind a fixed binary header and recovers them from a byte stream that may be
 * cut anywhere. A sender fills in the header from makeHeader() and passes it to append(); a
 * receiver calls feed(), then next() until it returns false. The parser keeps its unread bytes in
 * m_buffer from m_offset on, and isValid() decides whether a frame starts there.
 */
#include "zframe.h"

#include <algorithm>
#include <cstring>

namespace zframe {

Header makeHeader(Kind kind, Codec codec, uint32_t payloadSize) {
  Header h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.kind = kind;
  h.codec = codec;
  h.payloadSize = payloadSize;
  return h;
}

bool isValid(const Header &h) {
  // The size limit keeps a damaged length field from making next() wait for gigabytes of payload.
  return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kVersion &&
         (h.kind == KindVideo || h.kind == KindAudio) && h.payloadSize <= kMaxPayloadBytes;
}

void append(std::vector<uint8_t> &out, const Header &header, const uint8_t *payload) {
  const auto *h = reinterpret_cast<const uint8_t *>(&header);
  out.insert(out.end(), h, h + sizeof header);
  if (payload && header.payloadSize)
    out.insert(out.end(), payload, payload + header.payloadSize);
}

void Parser::feed(const uint8_t *data, size_t size) {
  if (data && size)
    m_buffer.insert(m_buffer.end(), data, data + size);
}

bool Parser::next(Frame *frame) {
  for (;;) {
    const size_t available = m_buffer.size() - m_offset;
    if (available < sizeof(Header)) {
      compact();
      return false;
    }
    Header h;
    std::memcpy(&h, m_buffer.data() + m_offset, sizeof h);
    if (!isValid(h)) {
      // Resynchronise on the next magic after this position.
      const uint8_t *begin = m_buffer.data() + m_offset + 1;
      const uint8_t *end = m_buffer.data() + m_buffer.size();
      // The search starts one byte past the rejected header, so m_offset advances even when that
      // header had the right magic.
      const uint8_t *hit = std::search(begin, end, kMagic, kMagic + sizeof kMagic);
      const size_t skip = static_cast<size_t>(hit - (m_buffer.data() + m_offset));
      m_skipped += skip;
      m_offset += skip;
      continue;
    }
    // A payloadSize of 100 needs 132 buffered bytes; with fewer, the header stays unread and a
    // later call parses it again.
    if (available < sizeof h + h.payloadSize) {
      compact();
      return false;
    }
    // With a null frame the unit is still consumed, just not handed out.
    if (frame) {
      frame->header = h;
      const uint8_t *p = m_buffer.data() + m_offset + sizeof h;
      frame->payload.assign(p, p + h.payloadSize);
    }
    m_offset += sizeof h + h.payloadSize;
    return true;
  }
}

void Parser::reset() {
  m_buffer.clear();
  m_offset = 0;
  m_skipped = 0;
}

void Parser::compact() {
  // Drop consumed bytes once they dominate, keeping appends amortised O(1).
  if (m_offset > 0 && m_offset * 2 >= m_buffer.size()) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
    m_offset = 0;
  }
}

}  // namespace zframe
