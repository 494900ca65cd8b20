#include "h264units.h"

#include <algorithm>

namespace player {

namespace {

// A NAL unit's first bytes hold all the cut reads of it (its header, a
// parameter set, a slice header); the rest is never looked at.
constexpr size_t kHeadBytes = 16 * 1024;

}  // namespace

namespace {

// A field coded in a unit of its own belongs with the field before it when
// the two make a frame: same frame number, opposite parity.
template <typename Cut>
bool completesFrame(const Cut &first, const Cut &second) {
  return first.oneField && second.oneField && first.known && second.known &&
         first.first.frameNum == second.first.frameNum &&
         first.first.bottom != second.first.bottom && (!second.first.idr || first.first.idr);
}

}  // namespace

void CUnitSplitter::feed(const uint8_t *data, size_t size) {
  for (size_t i = 0; i < size; ++i, ++m_pos) {
    const uint8_t b = data[i];
    if (b == 1 && m_zeros >= 2) {
      // A start code; a fourth zero before it belongs to it, not to the
      // NAL unit it ends.
      const size_t codeStart = m_pos - (m_zeros >= 3 ? 3 : 2);
      if (m_inNal) {
        m_head.resize(std::min(m_head.size(), codeStart - m_nalStart));
        takeNal(m_nalCodeStart, m_head);
      }
      m_inNal = true;
      m_nalStart = m_pos + 1;
      m_nalCodeStart = codeStart;
      m_head.clear();
      m_zeros = 0;
      continue;
    }
    m_zeros = b == 0 ? m_zeros + 1 : 0;
    if (m_inNal && m_head.size() < kHeadBytes) m_head.push_back(b);
  }
}

void CUnitSplitter::takeNal(size_t codeStart, const std::vector<uint8_t> &head) {
  const uint8_t *nal = head.data();
  const size_t size = head.size();
  const int type = size > 0 ? nal[0] & 0x1F : 0;
  if (type == 7 || type == 8) m_headers.takeParameterSet(nal, size);
  const bool slice = type == 1 || type == 5;
  SliceId id;
  const bool known = slice && m_headers.readSlice(nal, size, &id);
  // first_mb_in_slice == 0 codes as a single 1 bit. A picture whose first
  // slice was lost still starts a unit: its frame number or picture order
  // differs from the slice before.
  const bool firstSlice = slice && size > 1 && (nal[1] & 0x80);
  const bool newPicture = firstSlice || (known && m_lastKnown && id != m_last);
  const bool prefix = type == 6 || type == 7 || type == 8 || type == 9;
  const bool boundary = !m_open || (m_current.hasSlice && (prefix || newPicture));
  if (boundary) {
    const size_t start = m_open ? codeStart : 0;
    if (m_open) {
      m_current.span.size = start - m_current.span.offset;
      m_cuts.push_back(m_current);
    }
    m_current = Cut{};
    m_current.span.offset = start;
    m_open = true;
    m_picturesInUnit = 0;
  }
  if (slice) {
    if (!m_current.hasSlice || newPicture) ++m_picturesInUnit;
    if (!m_current.hasSlice) {
      m_current.known = known;
      m_current.first = id;
    }
    m_current.hasSlice = true;
    m_foundPicture = true;
    m_current.oneField = known && id.field && m_picturesInUnit == 1;
    m_last = id;
    m_lastKnown = known;
  }
  if (type == 5) m_current.span.key = true;
}

void CUnitSplitter::takeCuts(std::vector<UnitSpan> *units, size_t keep) {
  // One picture per frame: the second field joins the first, together with
  // whatever came between them (a delimiter, SEI).
  size_t i = 0;
  for (; i + keep < m_cuts.size(); ++i) {
    UnitSpan unit = m_cuts[i].span;
    if (i + 1 < m_cuts.size() && completesFrame(m_cuts[i], m_cuts[i + 1])) {
      const UnitSpan &second = m_cuts[i + 1].span;
      unit.size = second.offset + second.size - unit.offset;
      unit.key = unit.key || second.key;
      ++i;
    }
    units->push_back(unit);
  }
  m_cuts.erase(m_cuts.begin(), m_cuts.begin() + long(std::min(i, m_cuts.size())));
}

void CUnitSplitter::take(std::vector<UnitSpan> *units) { takeCuts(units, 1); }

std::vector<UnitSpan> CUnitSplitter::finish() {
  // A start code as the stream's last bytes begins no NAL unit.
  if (m_inNal && m_nalStart < m_pos) takeNal(m_nalCodeStart, m_head);
  m_inNal = false;
  if (m_open) {
    m_current.span.size = m_pos - m_current.span.offset;
    if (m_current.hasSlice) m_cuts.push_back(m_current);
    m_open = false;
  }
  std::vector<UnitSpan> units;
  takeCuts(&units, 0);
  return units;
}

std::vector<UnitSpan> splitAccessUnits(const uint8_t *data, size_t size) {
  CUnitSplitter splitter;
  splitter.feed(data, size);
  return splitter.finish();
}

bool hasIdrSlice(const uint8_t *data, size_t size) {
  for (size_t i = 0; i + 3 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1F) == 5)
      return true;
  return false;
}

}  // namespace player
