/*
 * Enciphers passwords into hexadecimal text and back, and holds the process-wide key that both
 * directions share. The char-array functions do the work; the QString overloads convert to and
 * from UTF-8 around them, and the stored-secret functions put a marker in front or take it off.
 * Each cipher call works on its own copy of a schedule prepared from the current key. A new key
 * acts only on later calls, so it has to be set before texts written under it are read.
 */
#include "passwordcipher.h"

#include <QMutex>
#include <QTextCodec>
#include <cstring>
#include <vector>

#include "cblowfish.h"
#include "zsync.h"

const char kPasswordKeySetting[] = "Security/PasswordKey";
const char kStoredSecretMarker[] = "{bf}";

namespace {

const uint8_t kHistoricKey[8] = {0x03, 0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02};
// The longest accepted text, 192 digits, decodes to 96 bytes and so fits.
const size_t kDecryptWorkBytes = 100;
constexpr int kUtf8Mib = 106;

QMutex &keyLock() {
  static QMutex lock;
  return lock;
}

// The current key and its prepared schedule: the schedule costs 521 block
// encryptions, so it is made once per key and copied for every call.
struct KeyState {
  QByteArray key{reinterpret_cast<const char *>(kHistoricKey), sizeof kHistoricKey};
  CBlowFish schedule;
  bool prepared = false;
};

// Callers hold keyLock() for as long as they use the returned reference.
KeyState &keyState() {
  static KeyState state;
  return state;
}

// Builds the schedule on the first call after a key change, then copies it out under the lock. The
// caller works on its copy unlocked, even while SetPasswordKey replaces the key.
void initCipher(CBlowFish &cipher) {
  ZMutexLocker locker(&keyLock());
  KeyState &state = keyState();
  if (!state.prepared) {
    state.schedule.Initialize(reinterpret_cast<const uint8_t *>(state.key.constData()),
                              size_t(state.key.size()));
    state.prepared = true;
  }
  cipher = state.schedule;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A deciphered password is UTF-8 text without control characters, followed
// by at least one zero byte and nothing but zeros (the padding of
// EncryptPassword).
bool isPaddedText(const uint8_t *work, size_t clearLength, size_t n) {
  // No zero byte was found, which EncryptPassword cannot produce: even 8 bytes of text are padded
  // to 16.
  if (clearLength == n) return false;
  for (size_t i = clearLength; i < n; ++i) {
    if (work[i] != 0) return false;
  }
  for (size_t i = 0; i < clearLength; ++i) {
    // Bytes from 0x80 up pass here, as parts of multi-byte characters, and are judged by the UTF-8
    // decoding below.
    if (work[i] < 0x20 || work[i] == 0x7F) return false;
  }
  QTextCodec::ConverterState state;
  QTextCodec::codecForMib(kUtf8Mib)->toUnicode(reinterpret_cast<const char *>(work),
                                               int(clearLength), &state);
  // remainingChars is not 0 when the text ends in the middle of a multi-byte character.
  return state.invalidChars == 0 && state.remainingChars == 0;
}

}  // namespace

bool HexEncode(const uint8_t *bytes, char *text, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return true;
}

bool HexDecode(const char *text, uint8_t *bytes, size_t capacity, size_t *written) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (length % 2 != 0 || length / 2 > capacity) return false;
  // All digits are checked before the first write, so a refused text leaves `bytes` untouched.
  for (size_t i = 0; i < length; ++i) {
    if (hexValue(text[i]) < 0) return false;
  }
  for (size_t i = 0; i < length / 2; ++i)
    bytes[i] = uint8_t(hexValue(text[2 * i]) << 4 | hexValue(text[2 * i + 1]));
  if (written) *written = length / 2;
  return true;
}

bool EncryptPassword(const char *clear, char *out, size_t outSize) {
  if (!clear || !out) return false;
  const size_t length = std::strlen(clear);
  if (length > kMaxPasswordLength) return false;
  // Always at least one zero byte of padding.
  const size_t n = (length / CBlowFish::kBlockBytes) * CBlowFish::kBlockBytes + 8;
  // 5 bytes give n = 8 and need 17 characters; 8 bytes give n = 16 and need 33; the limit of 95
  // gives n = 96 and needs 193.
  if (2 * n + 1 > outSize) return false;
  std::vector<uint8_t> work(n, 0);
  std::memcpy(work.data(), clear, length);
  CBlowFish cipher;
  initCipher(cipher);
  cipher.Encrypt(work.data(), n, CBlowFish::ECB);
  HexEncode(work.data(), out, n);
  out[2 * n] = '\0';
  return true;
}

bool DecryptPassword(const char *text, char *out, size_t outSize) {
  if (!text || !out) return false;
  if (std::strlen(text) > kMaxPasswordTextDigits) return false;
  uint8_t work[kDecryptWorkBytes] = {};
  size_t n = 0;
  if (!HexDecode(text, work, sizeof work, &n)) return false;
  // Decrypt does nothing for such a length, so the undeciphered bytes would otherwise be taken for
  // its result.
  if (n % CBlowFish::kBlockBytes != 0) return false;
  CBlowFish cipher;
  initCipher(cipher);
  cipher.Decrypt(work, n, CBlowFish::ECB);
  // An empty text has n = 0, skips the padding test and succeeds as an empty password.
  size_t clearLength = 0;
  while (clearLength < n && work[clearLength] != 0) ++clearLength;
  // What the wrong key or a damaged text gives is not a password.
  if (n > 0 && !isPaddedText(work, clearLength, n)) return false;
  if (clearLength + 1 > outSize) return false;
  std::memcpy(out, work, clearLength);
  out[clearLength] = '\0';
  return true;
}

bool EncryptPassword(const QString &clear, QString *text) {
  if (!text) return false;
  char out[kPasswordTextField] = {};
  // The length limit counts UTF-8 bytes: 40 characters of three bytes each make 120 and are
  // refused.
  if (!EncryptPassword(clear.toUtf8().constData(), out, sizeof out)) return false;
  *text = QString::fromLatin1(out);
  return true;
}

bool DecryptPassword(const QString &text, QString *clear) {
  if (!clear) return false;
  char out[kDecryptWorkBytes + 1] = {};
  if (!DecryptPassword(text.toLatin1().constData(), out, sizeof out)) return false;
  *clear = QString::fromUtf8(out);
  return true;
}

QByteArray DefaultPasswordKey() {
  return QByteArray(reinterpret_cast<const char *>(kHistoricKey), sizeof kHistoricKey);
}

QByteArray PasswordKey() {
  ZMutexLocker locker(&keyLock());
  return keyState().key;
}

bool SetPasswordKey(const QByteArray &key) {
  if (key.isEmpty() || size_t(key.size()) > CBlowFish::kMaxKeyBytes) return false;
  ZMutexLocker locker(&keyLock());
  keyState().key = key;
  // Without this reset initCipher would keep handing out the schedule of the previous key.
  keyState().prepared = false;
  return true;
}

bool SetPasswordKeyText(const QString &hexDigits) {
  // HexDecode refuses lower case and blanks, so both are dealt with first: " 0a1b " becomes the
  // two key bytes 0x0A and 0x1B.
  const QByteArray text = hexDigits.trimmed().toUpper().toLatin1();
  uint8_t key[CBlowFish::kMaxKeyBytes];
  size_t n = 0;
  if (text.isEmpty() || !HexDecode(text.constData(), key, sizeof key, &n)) return false;
  return SetPasswordKey(QByteArray(reinterpret_cast<const char *>(key), int(n)));
}

bool IsEncipheredSecret(const QString &stored) {
  return stored.startsWith(QLatin1String(kStoredSecretMarker));
}

bool EncipherStoredSecret(const QString &clear, QString *stored) {
  if (!stored) return false;
  // A clear value that merely starts with the marker is enciphered like any
  // other, so that it reads back as itself.
  QString text;
  // An empty secret skips the cipher, which would turn it into 16 digits.
  if (!clear.isEmpty() && !EncryptPassword(clear, &text)) return false;
  *stored = clear.isEmpty() ? QString() : QLatin1String(kStoredSecretMarker) + text;
  return true;
}

QString EncipherStoredSecret(const QString &clear) {
  QString stored;
  return EncipherStoredSecret(clear, &stored) ? stored : QString();
}

bool DecipherStoredSecret(const QString &stored, QString *clear) {
  if (!clear) return false;
  if (!IsEncipheredSecret(stored)) {
    *clear = stored;
    return true;
  }
  // The marker alone leaves an empty text, which reads back as an empty secret.
  return DecryptPassword(stored.mid(int(std::strlen(kStoredSecretMarker))), clear);
}
