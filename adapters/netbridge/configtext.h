#pragma once
// Texts of configuration records between the devices' ANSI code page (GBK)
// and the engine's UTF-8, always cut to the target field on a character
// boundary and terminated.
#include <cstddef>

namespace netbridge {

// ANSI text of a field of `inSize` bytes (up to its first NUL) into a UTF-8
// field of `outSize` bytes. Never fails: unconvertible bytes are dropped.
void AnsiFieldToUtf8(const char *in, size_t inSize, char *out, size_t outSize);

// UTF-8 text of a field (up to its first NUL) into an ANSI field. False, and
// the target left untouched, when the text is not valid UTF-8.
bool Utf8FieldToAnsi(const char *in, size_t inSize, char *out, size_t outSize);

}  // namespace netbridge
