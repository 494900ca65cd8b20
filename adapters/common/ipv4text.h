#pragma once
// Dotted IPv4 text to the 32-bit in-memory form of a network address.
#include <cstdint>

namespace adaptercommon {

// "a.b.c.d" to the four numbers as bytes, a in the lowest byte; 0 when fewer
// than three dots are found or the text is null. Each number is read from at
// most three decimal characters.
uint32_t IpToInt(const char *text);

}  // namespace adaptercommon
