#pragma once
// Text conversions between the engine's UTF-8, UTF-16 and the devices' 8-bit
// ANSI code page (GBK on the devices' home systems).
#include <cstdint>
#include <string>

namespace adaptercommon {

// UTF-8 (NUL-terminated) to UTF-16. Throws std::runtime_error with
// "Invalid UTF-8 sequence." on a malformed input and "Error in conversion."
// on a null input.
std::u16string Utf82Unicode(const char *utf8);

// UTF-16 to the ANSI code page; characters it cannot hold become '?'.
std::string Unicode2Ansi(const std::u16string &text);

// ANSI bytes (`length` of them, or up to the first NUL when length < 0) to
// UTF-8. `out` is zeroed first and always ends with a NUL; `outSize` should be
// at least 2 * length + 2. A lead byte without its second byte is dropped.
// Returns the number of bytes written before the NUL.
int Ansi2Utf8(const char *in, int length, char *out, int outSize);

// UTF-8 bytes (`length` of them, or up to the first NUL when length < 0) to
// ANSI. The output ends with two NUL bytes, which `outSize` must leave room
// for; a byte that cannot start a sequence, or a sequence cut short, is
// skipped. Returns the number of bytes written before the NULs.
int Utf82Ansi(const char *in, int length, char *out, int outSize);

// Decodes the UTF-8 sequence at `p` (at most `available` bytes may be read).
// Returns its length 1 to 6, 8 for a byte that cannot start a sequence (or a
// sequence cut short by the end of the input or a NUL), -1 for a null pointer.
// `value` receives the code value kept in 16 bits.
int Utf8SequenceToUnit(const unsigned char *p, int available, uint16_t *value);

// Writes `value` as 1 to 3 UTF-8 bytes into `out` (room for 3 needed) and
// returns their count; -1 for the value 0.
int UnitToUtf8(char *out, uint16_t value);

}  // namespace adaptercommon
