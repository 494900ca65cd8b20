/*
 * Encodes 16-bit samples to G.711 through two tables, each built once on first use from the
 * segment arithmetic below. The tables hold the codes of positive samples only; the encoders look
 * up the magnitude and clear the code's top bit for a negative sample.
 */
#include "g711.h"

#include <array>
#include <cstddef>

namespace {

// The standard encoders for a positive magnitude; the tables below hold
// their results so that encoding a buffer is one look-up per sample.
unsigned char ALawOfMagnitude(int magnitude) {
  static const int segEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
  // Magnitude 1000 gives value 125, which lies in segment 2 (up to 0x7F); the code is 0x20 | 0xF =
  // 0x2F, and 0xFA after the XOR.
  const int value = magnitude >> 3;
  int seg = 0;
  while (seg < 8 && value > segEnd[seg]) ++seg;
  if (seg >= 8) return 0x7F ^ 0xD5;
  int code = seg << 4;
  code |= seg < 2 ? (value >> 1) & 0xF : (value >> seg) & 0xF;
  return static_cast<unsigned char>(code ^ 0xD5);
}

unsigned char MuLawOfMagnitude(int magnitude) {
  static const int segEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
  constexpr int kClip = 8159, kBias = 0x84;
  int value = magnitude >> 2;
  if (value > kClip) value = kClip;
  // The bias adds 33. Magnitude 1000 gives 250 + 33 = 283, segment 3, code 0x31, and 0xCE after
  // the XOR. A clipped value becomes 8159 + 33 = 8192, just past the last segment end, and so gets
  // 0x80.
  value += kBias >> 2;
  int seg = 0;
  while (seg < 8 && value > segEnd[seg]) ++seg;
  if (seg >= 8) return 0x7F ^ 0xFF;
  const int code = (seg << 4) | ((value >> (seg + 1)) & 0xF);
  return static_cast<unsigned char>(code ^ 0xFF);
}

// A-law codes depend only on |s| >> 4.
const std::array<unsigned char, 2048> &ALawTable() {
  static const std::array<unsigned char, 2048> table = [] {
    std::array<unsigned char, 2048> t{};
    for (int i = 0; i < 2048; ++i) t[size_t(i)] = ALawOfMagnitude(i << 4);
    return t;
  }();
  return table;
}

// mu-law codes of |s| >= 4 depend only on (|s| - 4) >> 3; 0-3 give 0xFF.
const std::array<unsigned char, 4096> &MuLawTable() {
  static const std::array<unsigned char, 4096> table = [] {
    std::array<unsigned char, 4096> t{};
    for (int i = 0; i < 4096; ++i) t[size_t(i)] = MuLawOfMagnitude(i * 8 + 4);
    return t;
  }();
  return table;
}

// -32768 must not become 32768: shifted right by 4 that is 2048, one past the A-law table's last
// index, while 32767 gives 2047.
int Magnitude(short s) { return s == -32768 ? 32767 : (s < 0 ? -s : s); }

}  // namespace

int EncodeALaw(const short *samples, unsigned char *out, int byteLength, int *outCount) {
  const auto &table = ALawTable();
  const int count = byteLength / 2;
  for (int i = 0; i < count; ++i) {
    const unsigned char code = table[size_t(Magnitude(samples[i]) >> 4)];
    // Only the top bit carries the sign: 1000 encodes to 0xFA and -1000 to 0x7A.
    out[i] = samples[i] < 0 ? (code & 0x7F) : code;
  }
  if (outCount) *outCount = count;
  return 1;
}

int EncodeMuLaw(const short *samples, unsigned char *out, int byteLength, int *outCount) {
  const auto &table = MuLawTable();
  const int count = byteLength / 2;
  for (int i = 0; i < count; ++i) {
    const int m = Magnitude(samples[i]);
    const unsigned char code = m < 4 ? 0xFF : table[size_t((m - 4) >> 3)];
    out[i] = samples[i] < 0 ? (code & 0x7F) : code;
  }
  if (outCount) *outCount = count;
  return 1;
}
