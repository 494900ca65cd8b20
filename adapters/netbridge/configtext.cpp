/*
 * Converts fixed-size text fields between the devices' ANSI code page and UTF-8. Both functions
 * convert the whole text first, then cut it to the target and fill the rest with zeros, which also
 * terminates it.
 */
#include "configtext.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixedtext.h"
#include "textconv.h"

namespace netbridge {

void AnsiFieldToUtf8(const char *in, size_t inSize, char *out, size_t outSize) {
  if (!out || outSize == 0) return;
  const std::string ansi = adaptercommon::FieldText(in, inSize);
  // A two-byte GBK character takes at most three UTF-8 bytes, within the two allowed per input
  // byte; the extra 2 leaves room for the terminator even when the text is empty.
  std::vector<char> utf8(2 * ansi.size() + 2);
  adaptercommon::Ansi2Utf8(ansi.data(), static_cast<int>(ansi.size()), utf8.data(),
                           static_cast<int>(utf8.size()));
  size_t n = strlen(utf8.data());
  if (n > outSize - 1) {
    n = outSize - 1;
    // Never leave half a character at the end.
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  }
  memcpy(out, utf8.data(), n);
  memset(out + n, 0, outSize - n);
}

bool Utf8FieldToAnsi(const char *in, size_t inSize, char *out, size_t outSize) {
  if (!out || outSize == 0) return false;
  const std::string utf8 = adaptercommon::FieldText(in, inSize);
  std::string ansi;
  try {
    ansi = adaptercommon::Unicode2Ansi(adaptercommon::Utf82Unicode(utf8.c_str()));
  } catch (const std::runtime_error &) {
    // Nothing has been written to the target yet, so the old text remains.
    return false;
  }
  // Cut before a two-byte character that would not fit whole.
  size_t n = 0;
  while (n < ansi.size()) {
    // A set high bit marks the first byte of a pair. With outSize 4, two such pairs stop at n = 2,
    // because 4 bytes would leave no room for the terminator.
    const size_t step = (static_cast<unsigned char>(ansi[n]) & 0x80) ? 2 : 1;
    if (n + step > outSize - 1 || n + step > ansi.size()) break;
    n += step;
  }
  memcpy(out, ansi.data(), n);
  memset(out + n, 0, outSize - n);
  return true;
}

}  // namespace netbridge
