/*
 * Converts text between UTF-8, 16-bit units and the locale's 8-bit encoding, and moves it in and
 * out of fixed char fields. ToLocalPath chains Utf8DecodeChar and WideCharToLocal for each
 * character, and LocalToUtf8 goes back through Utf8EncodeChar. CopyText always terminates a field,
 * while FieldText also accepts one filled to its last byte.
 */
#include "textconvert.h"

#include <QDir>
#include <QTextCodec>
#include <cstring>

namespace {

QTextCodec *localCodec() { return QTextCodec::codecForLocale(); }

// Length of a sequence from its lead byte; 0 for a bad lead byte.
int sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xF8 && lead <= 0xFB) return 5;
  if (lead >= 0xFC && lead <= 0xFD) return 6;
  // Left over are 0x80 to 0xBF, which only continue a sequence, and 0xFE and 0xFF.
  return 0;
}

// Lies outside the valid lengths 1 to 6; it is a mark, not a number of bytes to advance by.
const int kBadSequence = 8;

}  // namespace

int Utf8DecodeChar(uint16_t *out, const char *bytes) {
  if (!bytes) return -1;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes);
  const int length = sequenceLength(p[0]);
  if (length == 0) return kBadSequence;
  if (length == 1) {
    if (out) *out = p[0];
    return 1;
  }
  // Lead bits: 0x1F, 0x0F, 0x07, 0x03, 0x01 for lengths 2 to 6.
  uint32_t value = p[0] & (0xFFu >> (length + 1));
  // Each further byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
  for (int i = 1; i < length; ++i) {
    if (p[i] == 0) return kBadSequence;  // never read past the terminator
    value = (value << 6) | (p[i] & 0x3F);
  }
  if (out) *out = uint16_t(value & 0xFFFF);
  return length;
}

int Utf8EncodeChar(uint16_t c, char *out) {
  if (c == 0 || !out) return -1;
  if (c <= 0x7F) {
    out[0] = char(c);
    return 1;
  }
  if (c <= 0x7FF) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  // For example 0x20AC becomes E2 82 AC.
  out[0] = char(0xE0 | (c >> 12));
  out[1] = char(0x80 | ((c >> 6) & 0x3F));
  out[2] = char(0x80 | (c & 0x3F));
  return 3;
}

int WideCharToLocal(uint16_t c, char *out, int capacity, int *needed) {
  const QChar ch(c);
  const QByteArray bytes = localCodec()->fromUnicode(&ch, 1);
  // Stored before the capacity test, so a caller can learn the size even when nothing is written.
  if (needed) *needed = bytes.size();
  if (!out || bytes.size() > capacity) return 0;
  std::memcpy(out, bytes.constData(), size_t(bytes.size()));
  return bytes.size();
}

int LocalCharToWide(const char *bytes, uint16_t *out) {
  if (!bytes || !out) return -1;
  // The second byte is looked at only when the first is not the terminator. Two bytes may form one
  // character or two, hence the count returned.
  const int length = bytes[0] == 0 ? 0 : (bytes[1] == 0 ? 1 : 2);
  const QString text = localCodec()->toUnicode(bytes, length);
  if (text.isEmpty()) return -1;
  const int count = text.size() > 2 ? 2 : text.size();
  for (int i = 0; i < count; ++i) out[i] = text.at(i).unicode();
  return count;
}

int ToLocalPath(const char *utf8, char *out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  size_t used = 0;
  out[0] = '\0';
  if (!utf8) return 0;
  const char *p = utf8;
  while (*p) {
    uint16_t c = 0;
    const int length = Utf8DecodeChar(&c, p);
    if (length == kBadSequence) {
      // Moving one byte on finds the next valid lead byte; the continuation bytes of a broken
      // sequence are skipped the same way.
      ++p;
      continue;
    }
    char local[8];
    int needed = 0;
    const int written = WideCharToLocal(c, local, int(sizeof local), &needed);
    // The 1 keeps room for the terminator, and testing before the copy keeps a multi-byte
    // character whole. With capacity 4, one two-byte character fits (3 bytes) and a second does
    // not (5).
    if (used + size_t(written) + 1 > capacity) break;
    std::memcpy(out + used, local, size_t(written));
    used += size_t(written);
    p += length;
  }
  out[used] = '\0';
  return 0;
}

QByteArray LocalToUtf8(const char *local) {
  if (!local) return QByteArray();
  const QString text = localCodec()->toUnicode(local);
  QByteArray result;
  for (const QChar ch : text) {
    char bytes[3];
    const int n = Utf8EncodeChar(ch.unicode(), bytes);
    if (n > 0) result.append(bytes, n);
  }
  return result;
}

void CopyText(char *field, size_t width, const char *text) {
  if (!field || width == 0) return;
  // Clears old content and guarantees the terminator. As this happens before the text is read,
  // text must not point into the field.
  std::memset(field, 0, width);
  if (!text) return;
  size_t length = std::strlen(text);
  // With width 5, "abc" followed by C3 A9 is cut to 4; the byte there, A9, is a continuation, so
  // the length drops to 3 and "abc" remains.
  if (length > width - 1) {
    length = width - 1;
    // Do not leave half a UTF-8 character at the end.
    while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text, length);
}

void CopyText(char *field, size_t width, const QString &text) {
  CopyText(field, width, text.toUtf8().constData());
}

QString FieldText(const char *field, size_t width) {
  if (!field) return QString();
  size_t length = 0;
  while (length < width && field[length] != 0) ++length;
  return QString::fromUtf8(field, int(length));
}

QString OneLineText(const QString &text) {
  QString line = text;
  for (QChar &c : line)
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  // Collapses white space only, which is why the loop first turned other control characters, such
  // as a bell, into spaces.
  return line.simplified();
}

void SplitPath(const QString &path, QString *folder, QString *name) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  if (folder) *folder = slash < 0 ? QString() : path.left(slash);
  // Without a slash the index is -1, so mid(0) takes the whole path; "a/b/" gives an empty name.
  if (name) *name = path.mid(slash + 1);
}

QString MakeParentRelativePath(const QString &path, const QString &programDir) {
  const QString parent = QDir::cleanPath(programDir + QStringLiteral("/.."));
  const QString clean = QDir::cleanPath(path);
  // The added "/" keeps a sibling out: with parent "/opt/app", "/opt/app2/x" does not match, while
  // "/opt/app/Resources/x" becomes "../Resources/x".
  if (!clean.startsWith(parent + QLatin1Char('/'))) return path;
  return QStringLiteral("..") + clean.mid(parent.size());
}
