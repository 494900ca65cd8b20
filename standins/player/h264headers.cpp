/*
 * Reads H.264 parameter sets and slice headers just far enough to collect the values that tell one
 * picture from the next. takeParameterSet() stores the sets by id, and readSlice() goes from the
 * slice's picture set to its sequence set, because these decide which fields follow and how wide
 * they are. The sets must therefore be fed before the slices that use them. Both methods strip the
 * escape bytes first and then parse in strict bit order, so even unwanted fields have to be read
 * to reach the next one.
 */
#include "h264headers.h"

#include <array>

namespace player {

namespace {

// Parameter sets and slice headers are short: this much of a NAL unit holds
// every field read here, scaling lists included.
constexpr size_t kHeaderBytes = 512;

// The head of a NAL payload without its emulation-prevention bytes, on the
// stack: every slice of a file passes through here.
struct Unescaped {
  std::array<uint8_t, kHeaderBytes> bytes;
  size_t size = 0;
};

// In 00 00 03 01 the 3 is dropped and the zero count restarts, leaving 00 00 01. The limit counts
// input bytes, header byte included, so the output cannot overrun its array.
void unescape(const uint8_t *nal, size_t size, Unescaped *out) {
  const size_t end = size < kHeaderBytes ? size : kHeaderBytes;
  int zeros = 0;
  out->size = 0;
  for (size_t i = 1; i < end; ++i) {  // past the NAL header byte
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    out->bytes[out->size++] = nal[i];
  }
}

// Holds a reference, so the Unescaped must outlive it. Running out of data sets a flag that stays
// set and yields zero bits, which lets callers parse on and test failed() once at the end.
class BitReader {
 public:
  explicit BitReader(const Unescaped &bytes) : m_bytes(bytes) {}
  bool failed() const { return m_failed; }
  uint32_t u(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) value = (value << 1) | bit();
    return value;
  }
  // Exp-Golomb: 00101 has two leading zeros, so the value is 3 + 1 = 4. The cap at 31 zeros keeps
  // the shift and the sum within 32 bits.
  uint32_t ue() {
    int zeros = 0;
    while (!m_failed && bit() == 0) {
      if (++zeros > 31) {
        m_failed = true;
        return 0;
      }
    }
    return zeros ? ((1u << zeros) - 1 + u(zeros)) : 0;
  }
  // Codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
  int32_t se() {
    const uint32_t k = ue();
    return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
  }

 private:
  uint32_t bit() {
    if (m_pos >= m_bytes.size * 8) {
      m_failed = true;
      return 0;
    }
    const uint32_t b = (m_bytes.bytes[m_pos / 8] >> (7 - m_pos % 8)) & 1;
    ++m_pos;
    return b;
  }
  const Unescaped &m_bytes;
  size_t m_pos = 0;
  bool m_failed = false;
};

// A field width the stream gives as "bits - 4" (0-12); a wider one comes
// back as 17, which the sequence header's check refuses, never wrapped into
// a signed number.
int fieldWidth(BitReader &r) {
  constexpr uint32_t kRefusedMinus4 = 13;
  const uint32_t minus4 = r.ue();
  return int(minus4 < kRefusedMinus4 ? minus4 : kRefusedMinus4) + 4;
}

// The values are discarded, but they must be followed because they decide how many bits the list
// takes: once next reaches 0, as with a first delta of -8, no more deltas are coded.
void skipScalingList(BitReader &r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !r.failed(); ++j) {
    if (next != 0) next = (last + r.se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

// Profiles whose sequence set carries chroma, bit depth and scaling fields before the frame number
// width. A wrong answer here would shift every later field.
bool isHighProfile(uint32_t profile) {
  switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Fields a slice does not carry keep their defaults, so they compare equal and do not split a
// picture.
bool SliceId::operator==(const SliceId &o) const {
  return frameNum == o.frameNum && ppsId == o.ppsId && field == o.field && bottom == o.bottom &&
         reference == o.reference && idr == o.idr && idrPicId == o.idrPicId && pocLsb == o.pocLsb &&
         deltaPocBottom == o.deltaPocBottom && deltaPoc0 == o.deltaPoc0 && deltaPoc1 == o.deltaPoc1;
}

void H264Headers::takeParameterSet(const uint8_t *nal, size_t size) {
  if (size < 2) return;
  const int type = nal[0] & 0x1F;
  Unescaped bytes;
  unescape(nal, size, &bytes);
  BitReader r(bytes);
  if (type == 7) {
    const uint32_t profile = r.u(8);
    r.u(16);  // constraint flags, level
    const uint32_t id = r.ue();
    Sps sps;
    if (isHighProfile(profile)) {
      const uint32_t chroma = r.ue();
      if (chroma == 3) sps.separateColourPlane = r.u(1);
      r.ue();  // bit depths
      r.ue();
      r.u(1);
      if (r.u(1)) {
        // The first six lists are 4x4 and the rest 8x8; chroma format 3 has six 8x8 lists instead
        // of two.
        for (int i = 0; i < (chroma != 3 ? 8 : 12) && !r.failed(); ++i)
          if (r.u(1)) skipScalingList(r, i < 6 ? 16 : 64);
      }
    }
    sps.log2MaxFrameNum = fieldWidth(r);
    sps.pocType = int(r.ue());
    if (sps.pocType == 0) {
      sps.log2MaxPocLsb = fieldWidth(r);
    } else if (sps.pocType == 1) {
      sps.deltaPicOrderAlwaysZero = r.u(1);
      r.se();
      r.se();
      const uint32_t cycle = r.ue();
      for (uint32_t i = 0; i < cycle && i < 256 && !r.failed(); ++i) r.se();
    }
    r.ue();  // reference frames
    r.u(1);  // gaps allowed
    r.ue();  // width
    r.ue();  // height
    sps.frameMbsOnly = r.u(1);
    // A refused set leaves any earlier one with the same id in place. log2MaxPocLsb keeps its
    // default of 4 for the other order types and so passes.
    if (!r.failed() && id < 32 && sps.log2MaxFrameNum <= 16 && sps.log2MaxPocLsb <= 16)
      m_sps[int(id)] = sps;
  } else if (type == 8) {
    const uint32_t id = r.ue();
    Pps pps;
    pps.spsId = int(r.ue());
    r.u(1);  // entropy coding mode
    pps.bottomFieldPicOrderPresent = r.u(1);
    // The sequence set is not looked up until a slice needs it, so a picture set may arrive first.
    if (!r.failed() && id < 256) m_pps[int(id)] = pps;
  }
}

bool H264Headers::readSlice(const uint8_t *nal, size_t size, SliceId *id) const {
  if (size < 2) return false;
  const int type = nal[0] & 0x1F;
  Unescaped bytes;
  unescape(nal, size, &bytes);
  BitReader r(bytes);
  r.ue();  // first macroblock
  r.ue();  // slice type
  SliceId s;
  s.ppsId = int(r.ue());
  const auto pps = m_pps.find(s.ppsId);
  if (r.failed() || pps == m_pps.end()) return false;
  const auto sps = m_sps.find(pps->second.spsId);
  if (sps == m_sps.end()) return false;
  const Sps &q = sps->second;
  if (q.separateColourPlane) r.u(2);
  s.frameNum = int(r.u(q.log2MaxFrameNum));
  if (!q.frameMbsOnly) {
    s.field = r.u(1);
    if (s.field) s.bottom = r.u(1);
  }
  s.idr = type == 5;
  s.reference = ((nal[0] >> 5) & 3) != 0;
  // Present only in IDR slices, so s.idr must be set before this point.
  if (s.idr) s.idrPicId = int(r.ue());
  if (q.pocType == 0) {
    s.pocLsb = int(r.u(q.log2MaxPocLsb));
    // A field has no bottom delta of its own; the value is coded only for whole frames.
    if (pps->second.bottomFieldPicOrderPresent && !s.field) s.deltaPocBottom = r.se();
  } else if (q.pocType == 1 && !q.deltaPicOrderAlwaysZero) {
    s.deltaPoc0 = r.se();
    if (pps->second.bottomFieldPicOrderPresent && !s.field) s.deltaPoc1 = r.se();
  }
  if (r.failed()) return false;
  *id = s;
  return true;
}

}  // namespace player
