#pragma once
// Password texts of the user stores: the password enciphered with Blowfish
// (ECB) under the password key and written as upper-case hexadecimal.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// The callers keep a password text in a 256-byte field and decode it through
// a 100-byte working area: a text of more than 192 digits cannot be checked
// again, so a password of more than 95 characters is refused up front.
constexpr size_t kPasswordTextField = 256;
constexpr size_t kMaxPasswordTextDigits = 192;
constexpr size_t kMaxPasswordLength = 95;

// Writes 2 * count digits (0-9, A-F), no terminator; always true.
bool HexEncode(const uint8_t *bytes, char *text, size_t count);
// False for an odd length, a character other than 0-9 and A-F (lower case is
// refused) or more bytes than `capacity`; else writes length / 2 bytes.
bool HexDecode(const char *text, uint8_t *bytes, size_t capacity, size_t *written = nullptr);

// `out` receives the terminated text; false (out untouched) when the password
// is longer than kMaxPasswordLength or the text does not fit `outSize`.
bool EncryptPassword(const char *clear, char *out, size_t outSize = kPasswordTextField);
// False (out untouched) for refused hex, more than kMaxPasswordTextDigits
// digits, a byte count that is not a multiple of 8, or a clear text that does
// not fit `outSize` with its terminator.
bool DecryptPassword(const char *text, char *out, size_t outSize);

// The same for Qt texts (UTF-8 inside).
bool EncryptPassword(const QString &clear, QString *text);
bool DecryptPassword(const QString &text, QString *clear);

// The password key is a setting; its default is the program's historic key,
// so stores written before still decrypt. 1 to 56 bytes.
QByteArray DefaultPasswordKey();
QByteArray PasswordKey();
bool SetPasswordKey(const QByteArray &key);
// The key as 2 to 112 hexadecimal digits (the form kept in the settings).
bool SetPasswordKeyText(const QString &hexDigits);
extern const char kPasswordKeySetting[];

// Secrets stored for the system's own use (device passwords and the like):
// the password text behind a marker, so that clear values of older files are
// still recognised. An empty secret stays empty.
extern const char kStoredSecretMarker[];
bool IsEncipheredSecret(const QString &stored);
// False (stored untouched) for a secret too long to be read back (more than
// kMaxPasswordLength bytes of UTF-8): the caller keeps its old value and says
// so. A clear value starting with the marker is enciphered like any other.
bool EncipherStoredSecret(const QString &clear, QString *stored);
// The same, with the empty text for a refused secret (callers whose field
// cannot hold a longer one).
QString EncipherStoredSecret(const QString &clear);
// A value without the marker is an older clear value and comes back as it is;
// false for a marked value that does not decrypt.
bool DecipherStoredSecret(const QString &stored, QString *clear);
