#pragma once
// Cuts an H.264 Annex-B byte stream into access units, for raw files that
// carry no framing of their own.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace player {

struct UnitSpan {
  size_t offset = 0;
  size_t size = 0;
  bool key = false;  // holds an IDR slice
};

// Splits `data` at access-unit boundaries: a parameter set, SEI or delimiter
// after a picture's slices, or a slice that starts a new picture.
std::vector<UnitSpan> splitAccessUnits(const uint8_t *data, size_t size);

}  // namespace player

namespace player {
// True when the unit holds an IDR slice.
bool hasIdrSlice(const uint8_t *data, size_t size);
}  // namespace player
