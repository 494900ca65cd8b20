#pragma once
// Conversions between UTF-8, 16-bit characters and the local 8-bit
// encoding handed to vendor libraries, and small text/path helpers.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Decodes one UTF-8 sequence into the low 16 bits of its value and returns
// its length (1 to 6); 8 for a bad lead byte or a sequence cut short by the
// terminator; -1 for no pointer.
int Utf8DecodeChar(uint16_t *out, const char *bytes);
// One character to one, two (above 0x7F) or three (above 0x7FF) UTF-8 bytes
// in `out` (room for 3); the count, -1 for the character 0.
int Utf8EncodeChar(uint16_t c, char *out);

// One character in the local encoding: stores the byte count it needs and
// returns the bytes written (0 when `capacity` is too small).
int WideCharToLocal(uint16_t c, char *out, int capacity, int *needed);
// The leading (up to two) bytes of a local-encoding text as characters in
// `out` (room for 2); the count, -1 when nothing converts.
int LocalCharToWide(const char *bytes, uint16_t *out);

// UTF-8 text (a path) to the local encoding for vendor libraries. Stops
// before `capacity` would be exceeded and always terminates; bad lead bytes
// are skipped one at a time. Returns 0.
int ToLocalPath(const char *utf8, char *out, size_t capacity);
// Local-encoding bytes to UTF-8.
QByteArray LocalToUtf8(const char *local);

// Copies `text` as UTF-8 into a fixed field of `width` bytes, cut to the
// width (terminator included, no character split); the rest is zeroed.
void CopyText(char *field, size_t width, const QString &text);
void CopyText(char *field, size_t width, const char *text);
// A fixed field as text (stops at the terminator or the width).
QString FieldText(const char *field, size_t width);
// A name as one line: every control character (a pasted line break, a tab)
// becomes a space, the ends are trimmed and each inner run of spaces is one.
QString OneLineText(const QString &text);

// Splits at the last "/": folder before it, name after it (the whole path
// is the name when there is no "/").
void SplitPath(const QString &path, QString *folder, QString *name);
// A path below the program's parent folder written relative to the program
// folder ("../Resources/x"); other paths come back unchanged.
QString MakeParentRelativePath(const QString &path, const QString &programDir);
