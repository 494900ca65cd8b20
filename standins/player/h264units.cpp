#include "h264units.h"

#include "h264headers.h"

namespace player {

namespace {

// Offset of the byte after the next start code at or after `from`, or size.
size_t nextStart(const uint8_t *data, size_t size, size_t from) {
  for (size_t i = from; i + 3 <= size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
  }
  return size;
}

// Start of the start code (including a leading zero of a 4-byte code).
size_t codeStart(const uint8_t *data, size_t nalStart) {
  size_t s = nalStart - 3;
  if (s > 0 && data[s - 1] == 0) --s;
  return s;
}

}  // namespace

namespace {

// A unit while the stream is cut: its span and, when its slices could be
// read, the picture its first slice belongs to.
struct Cut {
  UnitSpan span;
  bool hasSlice = false;
  bool known = false;
  SliceId first;
  bool oneField = false;  // exactly one field picture, no more
};

// A field coded in a unit of its own belongs with the field before it when
// the two make a frame: same frame number, opposite parity.
bool completesFrame(const Cut &first, const Cut &second) {
  return first.oneField && second.oneField && first.known && second.known &&
         first.first.frameNum == second.first.frameNum &&
         first.first.bottom != second.first.bottom && (!second.first.idr || first.first.idr);
}

}  // namespace

std::vector<UnitSpan> splitAccessUnits(const uint8_t *data, size_t size) {
  std::vector<Cut> cuts;
  H264Headers headers;
  bool open = false;
  Cut current;
  SliceId last;
  bool lastKnown = false;
  int picturesInUnit = 0;
  for (size_t nal = nextStart(data, size, 0); nal < size;) {
    const size_t next = nextStart(data, size, nal);
    const size_t nalEnd = next < size ? codeStart(data, next) : size;
    const int type = data[nal] & 0x1F;
    if (type == 7 || type == 8) headers.takeParameterSet(data + nal, nalEnd - nal);
    const bool slice = type == 1 || type == 5;
    SliceId id;
    const bool known = slice && headers.readSlice(data + nal, nalEnd - nal, &id);
    // first_mb_in_slice == 0 codes as a single 1 bit. A picture whose first
    // slice was lost still starts a unit: its frame number or picture order
    // differs from the slice before.
    const bool firstSlice = slice && nal + 1 < size && (data[nal + 1] & 0x80);
    const bool newPicture = firstSlice || (known && lastKnown && id != last);
    const bool prefix = type == 6 || type == 7 || type == 8 || type == 9;
    const bool boundary = !open || (current.hasSlice && (prefix || newPicture));
    if (boundary) {
      const size_t start = open ? codeStart(data, nal) : 0;
      if (open) {
        current.span.size = start - current.span.offset;
        cuts.push_back(current);
      }
      current = Cut{};
      current.span.offset = start;
      open = true;
      picturesInUnit = 0;
    }
    if (slice) {
      if (!current.hasSlice || newPicture) ++picturesInUnit;
      if (!current.hasSlice) {
        current.known = known;
        current.first = id;
      }
      current.hasSlice = true;
      current.oneField = known && id.field && picturesInUnit == 1;
      last = id;
      lastKnown = known;
    }
    if (type == 5) current.span.key = true;
    nal = next;
  }
  if (open) {
    current.span.size = size - current.span.offset;
    if (current.hasSlice) cuts.push_back(current);
  }

  // One picture per frame: the second field joins the first, together with
  // whatever came between them (a delimiter, SEI).
  std::vector<UnitSpan> units;
  for (size_t i = 0; i < cuts.size(); ++i) {
    UnitSpan unit = cuts[i].span;
    if (i + 1 < cuts.size() && completesFrame(cuts[i], cuts[i + 1])) {
      const UnitSpan &second = cuts[i + 1].span;
      unit.size = second.offset + second.size - unit.offset;
      unit.key = unit.key || second.key;
      ++i;
    }
    units.push_back(unit);
  }
  return units;
}

}  // namespace player

namespace player {
bool hasIdrSlice(const uint8_t *data, size_t size) {
  for (size_t i = 0; i + 3 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1F) == 5)
      return true;
  return false;
}
}  // namespace player
