/*
 * Converts text between UTF-8, UTF-16 and the devices' GBK bytes. The string forms convert in one
 * codec call, and Utf82Unicode throws on bad input. The two buffer forms go character by
 * character, skip what they cannot read and stop before the output would overflow. They pass each
 * character through one 16-bit unit, with Utf8SequenceToUnit and UnitToUtf8 handling its UTF-8
 * side.
 */
#include "textconv.h"

#include <QTextCodec>
#include <cstring>
#include <stdexcept>

namespace adaptercommon {

namespace {

// The devices' 8-bit code page. The codec is shared and its stateless
// conversions are safe from several threads, so no process-wide locale is
// switched.
QTextCodec *ansiCodec() {
  static QTextCodec *codec = QTextCodec::codecForName("GBK");
  return codec;
}

int inputLength(const char *in, int length) {
  if (!in) return 0;
  return length < 0 ? static_cast<int>(strlen(in)) : length;
}

}  // namespace

std::u16string Utf82Unicode(const char *utf8) {
  if (!utf8) throw std::runtime_error("Error in conversion.");
  QTextCodec *codec = QTextCodec::codecForName("UTF-8");
  QTextCodec::ConverterState state;
  const QString text = codec->toUnicode(utf8, static_cast<int>(strlen(utf8)), &state);
  // A sequence cut off by the end of the text shows up in remainingChars, not in invalidChars, so
  // both are checked.
  if (state.invalidChars > 0 || state.remainingChars > 0)
    throw std::runtime_error("Invalid UTF-8 sequence.");
  return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

std::string Unicode2Ansi(const std::u16string &text) {
  const QString s = QString::fromUtf16(text.data(), static_cast<int>(text.size()));
  const QByteArray bytes = ansiCodec()->fromUnicode(s);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int Ansi2Utf8(const char *in, int length, char *out, int outSize) {
  if (!out || outSize <= 0) return 0;
  // This zeroing supplies the closing NUL, because the loop leaves at least the last byte
  // unwritten.
  memset(out, 0, static_cast<size_t>(outSize));
  const int n = inputLength(in, length);
  int written = 0;
  for (int i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      if (written + 1 >= outSize) break;
      out[written++] = static_cast<char>(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;  // a lead byte without its second byte
    // Any byte from 0x80 up is taken as the first of a two-byte character.
    const QString unit = ansiCodec()->toUnicode(in + i, 2);
    i += 2;
    if (unit.isEmpty()) continue;
    char utf8[3];
    const int count = UnitToUtf8(utf8, unit.at(0).unicode());
    if (count <= 0) continue;
    // A character is written whole or not at all: three bytes need at least four free, one of them
    // for the NUL.
    if (written + count >= outSize) break;
    memcpy(out + written, utf8, static_cast<size_t>(count));
    written += count;
  }
  return written;
}

int Utf82Ansi(const char *in, int length, char *out, int outSize) {
  if (!out || outSize < 2) return 0;
  const int n = inputLength(in, length);
  int written = 0;
  for (int i = 0; i < n;) {
    uint16_t value = 0;
    const int len =
        Utf8SequenceToUnit(reinterpret_cast<const unsigned char *>(in + i), n - i, &value);
    // Moving on by one byte finds the next start again: continuation bytes (0x80 to 0xBF) answer 8
    // as well and are passed over in turn.
    if (len == 8 || len <= 0) {
      ++i;
      continue;
    }
    i += len;
    const QByteArray bytes = ansiCodec()->fromUnicode(QString(QChar(value)));
    // The 2 keeps room for the closing NULs written after the loop.
    if (written + bytes.size() + 2 > outSize) break;
    memcpy(out + written, bytes.constData(), static_cast<size_t>(bytes.size()));
    written += bytes.size();
  }
  out[written] = '\0';
  out[written + 1] = '\0';
  return written;
}

int Utf8SequenceToUnit(const unsigned char *p, int available, uint16_t *value) {
  if (!p) return -1;
  if (available <= 0) return 8;
  const unsigned char lead = p[0];
  int len;
  unsigned mask;
  if (lead < 0x80) {
    len = 1;
    mask = 0x7F;
  } else if (lead >= 0xC0 && lead <= 0xDF) {
    len = 2;
    mask = 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    mask = 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    len = 4;
    mask = 0x07;
  } else if (lead >= 0xF8 && lead <= 0xFB) {
    len = 5;
    mask = 0x03;
  } else if (lead == 0xFC || lead == 0xFD) {
    len = 6;
    mask = 0x01;
  } else {
    return 8;
  }
  // Never read past the input or across its terminator.
  if (len > available) return 8;
  for (int k = 1; k < len; ++k)
    if (p[k] == 0) return 8;
  unsigned v = lead & mask;
  // Each further byte adds its low six bits: E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
  for (int k = 1; k < len; ++k) v = (v << 6) | (p[k] & 0x3F);
  if (value) *value = static_cast<uint16_t>(v & 0xFFFF);
  return len;
}

int UnitToUtf8(char *out, uint16_t value) {
  // A 0 would be written as a NUL and end the text early, so Ansi2Utf8 skips such a character.
  if (value == 0) return -1;
  if (value < 0x80) {
    out[0] = static_cast<char>(value);
    return 1;
  }
  if (value < 0x800) {
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
  }
  // The way back for 0x4E2D: the top 4 bits give E4, the middle 6 give B8 and the low 6 give AD.
  out[0] = static_cast<char>(0xE0 | (value >> 12));
  out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (value & 0x3F));
  return 3;
}

}  // namespace adaptercommon
