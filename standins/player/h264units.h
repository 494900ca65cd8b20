#pragma once
// Cuts an H.264 Annex-B byte stream into access units, for raw files that
// carry no framing of their own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "h264headers.h"

namespace player {

struct UnitSpan {
  size_t offset = 0;
  size_t size = 0;
  bool key = false;  // holds an IDR slice
};

// Splits `data` at access-unit boundaries: a parameter set, SEI or delimiter
// after a picture's slices, or a slice that starts a new picture.
std::vector<UnitSpan> splitAccessUnits(const uint8_t *data, size_t size);

// The same cut made on a stream handed over piece by piece, so that a file
// is indexed through reads of its own without being held whole. Offsets
// count from the first byte fed.
class CUnitSplitter {
 public:
  void feed(const uint8_t *data, size_t size);
  // Moves the units cut so far onto `units`, all but the last one, which
  // a second field may still join: what is held stays a unit or two.
  void take(std::vector<UnitSpan> *units);
  // The units of everything fed and not taken; the splitter is spent
  // afterwards.
  std::vector<UnitSpan> finish();
  // True once a unit holding a slice has been found.
  bool foundPicture() const { return m_foundPicture; }

 private:
  // A unit while the stream is cut: its span and, when its slices could be
  // read, the picture its first slice belongs to.
  struct Cut {
    UnitSpan span;
    bool hasSlice = false;
    bool known = false;
    SliceId first;
    bool oneField = false;  // exactly one field picture, no more
  };
  // One NAL unit whose start code begins at `codeStart`; `head` holds its
  // first bytes (all a header needs).
  void takeNal(size_t codeStart, const std::vector<uint8_t> &head);
  // Moves the cuts before `keep` of the last ones onto `units`, a second
  // field joined to its first.
  void takeCuts(std::vector<UnitSpan> *units, size_t keep);

  // Finding the NAL units.
  size_t m_pos = 0;            // offset of the next byte fed
  size_t m_zeros = 0;          // zero bytes just before it, inside the current NAL
  bool m_inNal = false;        // a start code has been seen
  size_t m_nalStart = 0;       // first byte of the current NAL unit
  size_t m_nalCodeStart = 0;   // where its start code begins
  std::vector<uint8_t> m_head;  // its first bytes

  // Cutting them into units.
  std::vector<Cut> m_cuts;
  H264Headers m_headers;
  bool m_open = false;
  Cut m_current;
  SliceId m_last;
  bool m_lastKnown = false;
  int m_picturesInUnit = 0;
  bool m_foundPicture = false;
};

// True when the unit holds an IDR slice.
bool hasIdrSlice(const uint8_t *data, size_t size);

}  // namespace player
