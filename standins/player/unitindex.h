#pragma once
// Where each access unit of a local file lies, kept compact: a file of
// millions of tiny units costs four bytes a unit, not a record each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "h264units.h"

namespace player {

class CUnitIndex {
 public:
  // Units larger than this are not taken (see CMediaFile).
  static constexpr uint32_t kMaxSize = 0x7FFFFFFF;

  void clear();
  // Appends the next unit; `size` at most kMaxSize.
  void append(uint64_t offset, uint32_t size, bool key);
  int count() const { return m_count; }
  UnitSpan at(int index) const;
  bool isKey(int index) const;
  // Last key unit at or before `index` (0 when there is none).
  int keyBefore(int index) const;
  // The unit holding byte `offset`, or the last one before it (0 when
  // there is none); units lie in the file in their order.
  int unitAtOffset(uint64_t offset) const;
  // What the index holds in memory.
  size_t bytesHeld() const;

 private:
  static constexpr int kBlockUnits = 64 * 1024;
  static constexpr uint32_t kKeyBit = 0x80000000u;
  // Units from `first` on lie back to back from `offset`; a run ends at a
  // gap and after kRunUnits units, so an offset is a short sum away.
  struct Run {
    uint64_t offset;
    int first;
  };
  static constexpr int kRunUnits = 256;

  uint32_t word(int index) const {
    return m_blocks[size_t(index / kBlockUnits)][size_t(index % kBlockUnits)];
  }

  // Size and key bit of each unit, in blocks that never move or double.
  std::vector<std::unique_ptr<uint32_t[]>> m_blocks;
  std::vector<Run> m_runs;
  int m_count = 0;
  uint64_t m_end = 0;  // where the last unit ends
};

}  // namespace player
