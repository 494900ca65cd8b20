/*
 * Packs each unit into one 32-bit word, the size in the low 31 bits and the key mark in the top
 * one, and stores offsets only per run. Units must be appended in file order, because lookups
 * binary-search the runs and then add up sizes inside one. With runs of at most 256 units, at()
 * adds no more than 255 sizes.
 */
#include "unitindex.h"

#include <algorithm>

namespace player {

void CUnitIndex::clear() {
  m_blocks.clear();
  m_runs.clear();
  m_count = 0;
  m_end = 0;
}

void CUnitIndex::append(uint64_t offset, uint32_t size, bool key) {
  size = std::min(size, kMaxSize);
  if (m_count % kBlockUnits == 0) m_blocks.emplace_back(new uint32_t[kBlockUnits]);
  m_blocks.back()[size_t(m_count % kBlockUnits)] = size | (key ? kKeyBit : 0);
  // With m_end at 200, a unit at 200 joins the run and one at 250 starts another.
  if (m_runs.empty() || offset != m_end || m_count - m_runs.back().first >= kRunUnits)
    m_runs.push_back(Run{offset, m_count});
  ++m_count;
  m_end = offset + size;
}

UnitSpan CUnitIndex::at(int index) const {
  if (index < 0 || index >= m_count) return UnitSpan{};
  // Stepping back one is valid because the first run starts at index 0.
  const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                    [](int i, const Run &r) { return i < r.first; }) -
                   1;
  uint64_t offset = run->offset;
  for (int i = run->first; i < index; ++i) offset += word(i) & ~kKeyBit;
  const uint32_t w = word(index);
  return UnitSpan{size_t(offset), size_t(w & ~kKeyBit), (w & kKeyBit) != 0};
}

bool CUnitIndex::isKey(int index) const {
  return index >= 0 && index < m_count && (word(index) & kKeyBit) != 0;
}

int CUnitIndex::keyBefore(int index) const {
  for (int i = std::min(index, m_count - 1); i >= 0; --i)
    if (isKey(i)) return i;
  return 0;
}

int CUnitIndex::unitAtOffset(uint64_t offset) const {
  if (m_count == 0) return 0;
  const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), offset,
                                    [](uint64_t o, const Run &r) { return o < r.offset; });
  if (run == m_runs.begin()) return 0;
  const Run &r = *(run - 1);
  const int end = run == m_runs.end() ? m_count : run->first;
  uint64_t at = r.offset;
  for (int i = r.first; i < end; ++i) {
    at += word(i) & ~kKeyBit;
    if (offset < at) return i;
  }
  // The offset lies in the gap after this run or past the last unit.
  return end - 1;
}

size_t CUnitIndex::bytesHeld() const {
  return m_blocks.size() * kBlockUnits * sizeof(uint32_t) + m_runs.capacity() * sizeof(Run) +
         m_blocks.capacity() * sizeof(m_blocks[0]);
}

}  // namespace player
