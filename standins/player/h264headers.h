#pragma once
// Just enough of H.264's parameter sets and slice headers to tell where one
// coded picture ends and the next begins (frame number, picture order,
// field parity), for raw files that carry no framing of their own.
#include <cstddef>
#include <cstdint>
#include <map>

namespace player {

// What identifies the picture a slice belongs to; two slices of one picture
// carry the same values.
struct SliceId {
  int frameNum = 0;
  int ppsId = 0;
  bool field = false;
  bool bottom = false;
  bool reference = false;
  bool idr = false;
  int idrPicId = 0;
  int pocLsb = 0;
  int deltaPocBottom = 0;
  int deltaPoc0 = 0;
  int deltaPoc1 = 0;
  bool operator==(const SliceId &o) const;
  bool operator!=(const SliceId &o) const { return !(*this == o); }
};

class H264Headers {
 public:
  // `nal` points at the NAL header byte, `size` bytes up to the next start
  // code. Parameter sets are remembered; a slice header is read when its
  // parameter sets are known (false otherwise, or when it is damaged).
  void takeParameterSet(const uint8_t *nal, size_t size);
  bool readSlice(const uint8_t *nal, size_t size, SliceId *id) const;

 private:
  struct Sps {
    int log2MaxFrameNum = 4;
    bool frameMbsOnly = true;
    int pocType = 0;
    int log2MaxPocLsb = 4;
    bool deltaPicOrderAlwaysZero = false;
    bool separateColourPlane = false;
  };
  struct Pps {
    int spsId = 0;
    bool bottomFieldPicOrderPresent = false;
  };
  std::map<int, Sps> m_sps;
  std::map<int, Pps> m_pps;
};

}  // namespace player
