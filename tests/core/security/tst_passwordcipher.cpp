// Blowfish modes and the password text form of the user stores.
#include <QtTest>
#include <cstring>

#include "cblowfish.h"
#include "passwordcipher.h"

namespace {
QByteArray hex(const char *digits) { return QByteArray::fromHex(digits); }
// Only a view: the array must outlive the pointer and stay unchanged, so callers pass named arrays
// and not temporaries.
const uint8_t *bytes(const QByteArray &a) {
  return reinterpret_cast<const uint8_t *>(a.constData());
}
}  // namespace

class PasswordCipherTest : public QObject {
  Q_OBJECT

 private slots:
  // The password key is shared by the whole process and several tests change it. Setting it back
  // after every test function and row keeps later ones independent of the order.
  void cleanup() { SetPasswordKey(DefaultPasswordKey()); }

  void ecbMatchesPublishedVectors_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("clear");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("zeros") << hex("0000000000000000") << hex("0000000000000000")
                           << hex("4EF997456198DD78");
    QTest::newRow("ones") << hex("FFFFFFFFFFFFFFFF") << hex("FFFFFFFFFFFFFFFF")
                          << hex("51866FD5B85ECB8A");
    QTest::newRow("3000") << hex("3000000000000000") << hex("1000000000000001")
                          << hex("7D856F9A613063F2");
    QTest::newRow("1111") << hex("1111111111111111") << hex("1111111111111111")
                          << hex("2466DD878B963C9D");
    QTest::newRow("0123") << hex("0123456789ABCDEF") << hex("1111111111111111")
                          << hex("61F9C3802281B096");
    QTest::newRow("FEDC") << hex("FEDCBA9876543210") << hex("0123456789ABCDEF")
                          << hex("0ACEAB0FC6A0A28D");
    QTest::newRow("7CA1") << hex("7CA110454A1A6E57") << hex("01A1D6D039776742")
                          << hex("59C68245EB05282B");
  }

  void ecbMatchesPublishedVectors() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, clear);
    QFETCH(QByteArray, cipher);
    CBlowFish fish;
    fish.Initialize(bytes(key), size_t(key.size()));
    uint8_t block[8];
    // Encrypts into a separate buffer and then decrypts in place, so one row covers both forms of
    // the call.
    fish.Encrypt(bytes(clear), block, 8, CBlowFish::ECB);
    // Compared as hex digits, so that a mismatch prints readable values.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 8).toHex().toUpper(),
             cipher.toHex().toUpper());
    fish.Decrypt(block, 8, CBlowFish::ECB);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 8), clear);
  }

  void chainedModesRoundTripAndDifferFromEcb_data() {
    QTest::addColumn<int>("mode");
    // The mode travels as int, a type QFETCH can carry without registering the enum.
    QTest::newRow("CBC") << int(CBlowFish::CBC);
    QTest::newRow("CFB") << int(CBlowFish::CFB);
  }

  void chainedModesRoundTripAndDifferFromEcb() {
    QFETCH(int, mode);
    const QByteArray key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
    const uint8_t chain[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    // Two equal blocks: a chained mode must not give two equal cipher blocks.
    const QByteArray clear("SameBlk!SameBlk!");
    CBlowFish fish;
    fish.Initialize(bytes(key), size_t(key.size()), chain);
    uint8_t out[16];
    fish.Encrypt(bytes(clear), out, 16, mode);
    QVERIFY(std::memcmp(out, out + 8, 8) != 0);
    uint8_t back[16];
    fish.Decrypt(out, back, 16, mode);  // the chain restarts on every call
    QCOMPARE(QByteArray(reinterpret_cast<char *>(back), 16), clear);
  }

  void cbcFirstBlockIsEcbOfClearXorChain() {
    const QByteArray key = hex("0123456789ABCDEF");
    const uint8_t chain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t clear[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    CBlowFish cbc;
    cbc.Initialize(bytes(key), 8, chain);
    uint8_t viaCbc[8];
    cbc.Encrypt(clear, viaCbc, 8, CBlowFish::CBC);
    // The first CBC block is the clear block XOR the chain, enciphered on its own: 10 ^ 1 = 11, 20
    // ^ 2 = 22, 30 ^ 3 = 29 and so on. This changes clear in place, so it has to follow the CBC
    // call.
    for (int i = 0; i < 8; ++i) clear[i] ^= chain[i];
    CBlowFish ecb;
    ecb.Initialize(bytes(key), 8);
    ecb.EncryptBlock(clear);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(viaCbc), 8),
             QByteArray(reinterpret_cast<char *>(clear), 8));
  }

  void badLengthLeavesOutputAlone() {
    CBlowFish fish;
    fish.Initialize(reinterpret_cast<const uint8_t *>("key"), 3);
    uint8_t in[12] = {1};
    uint8_t out[12] = {};
    // Twelve bytes are one and a half blocks. The call must refuse the whole input and not write
    // the first full block.
    fish.Encrypt(in, out, 12, CBlowFish::ECB);
    fish.Encrypt(in, out, 0, CBlowFish::ECB);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 12), QByteArray(12, '\0'));
  }

  // The password gets at least one zero byte, is filled up to blocks of 8, and takes two digits
  // per byte. So 7 characters need 8 bytes and 16 digits, 8 need 16 bytes and 32 digits, and 95
  // need 96 bytes and 192 digits.
  void passwordTextLengthsAndRoundTrip_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("digits");
    QTest::newRow("empty") << QByteArray() << 16;
    QTest::newRow("7 chars") << QByteArray("abcdefg") << 16;
    QTest::newRow("8 chars") << QByteArray("abcdefgh") << 32;
    QTest::newRow("95 chars") << QByteArray(95, 'x') << 192;
  }

  void passwordTextLengthsAndRoundTrip() {
    QFETCH(QByteArray, password);
    QFETCH(int, digits);
    char text[kPasswordTextField] = {};
    QVERIFY(EncryptPassword(password.constData(), text, sizeof text));
    QCOMPARE(int(std::strlen(text)), digits);
    // Only capital hex digits may appear, because DecryptPassword() refuses small ones.
    for (const char *p = text; *p; ++p)
      QVERIFY((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F'));
    char back[100] = {};
    QVERIFY(DecryptPassword(text, back, sizeof back));
    QCOMPARE(QByteArray(back), password);
  }

  void emptyTextDecryptsToEmpty() {
    char back[8] = {'x'};
    // Empty text is accepted and gives an empty password, although enciphering an empty password
    // gives 16 digits.
    QVERIFY(DecryptPassword("", back, sizeof back));
    QCOMPARE(back[0], '\0');
  }

  void refusedTextsLeaveOutputAlone_data() {
    QTest::addColumn<QByteArray>("text");
    char good[kPasswordTextField] = {};
    EncryptPassword("secret", good, sizeof good);
    // This row needs a cipher text with at least one digit from A to F; without one, the
    // small-letter form would equal the good text.
    QTest::newRow("lower case") << QByteArray(good).toLower();
    QTest::newRow("odd length") << QByteArray(good).left(15);
    // Fourteen digits are valid hex but only 7 bytes, so this row tests the block length apart
    // from the odd count.
    QTest::newRow("not a block") << QByteArray(good).left(14);
    QTest::newRow("other char") << QByteArray(good).replace(0, 1, "G");
    // Two digits more than the 192 of the longest password.
    QTest::newRow("too long") << QByteArray(194, 'A');
  }

  void refusedTextsLeaveOutputAlone() {
    QFETCH(QByteArray, text);
    char back[100];
    // Filled with a visible mark, so that even a lone terminating zero written before the refusal
    // would be noticed.
    std::memset(back, '#', sizeof back);
    QVERIFY(!DecryptPassword(text.constData(), back, sizeof back));
    QCOMPARE(back[0], '#');
  }

  void passwordsThatCannotBeCheckedAgainAreRefused() {
    char text[kPasswordTextField];
    std::memset(text, '#', sizeof text);
    // With its zero byte, a password of 96 needs 97 bytes and so a thirteenth block, one more than
    // the longest text that DecryptPassword() takes.
    QVERIFY(!EncryptPassword(QByteArray(96, 'x').constData(), text, sizeof text));
    QCOMPARE(text[0], '#');
    // The output field is bounded too.
    char small[16];
    // "abc" gives 16 digits, and the terminating zero makes it 17. A field of 16 is refused, and
    // 17 just fits.
    QVERIFY(!EncryptPassword("abc", small, sizeof small));
    QVERIFY(EncryptPassword("abc", text, 17));
  }

  void clearTextLongerThanTheCallersFieldIsRefused() {
    char text[kPasswordTextField] = {};
    QVERIFY(EncryptPassword("0123456789", text, sizeof text));
    // Ten characters and a zero need 11 bytes. A shorter field is refused and not filled with a
    // cut password, which could pass for a real one.
    char back[8];
    QVERIFY(!DecryptPassword(text, back, sizeof back));
    char fits[11];
    QVERIFY(DecryptPassword(text, fits, sizeof fits));
    QCOMPARE(QByteArray(fits), QByteArray("0123456789"));
  }

  void cipherBytesWithZeroStillDecrypt() {
    // Find a password whose cipher text holds a zero byte; its length must
    // come from the hex text, not from the first zero.
    for (int i = 0; i < 5000; ++i) {
      const QByteArray password = "p" + QByteArray::number(i);
      char text[kPasswordTextField] = {};
      QVERIFY(EncryptPassword(password.constData(), text, sizeof text));
      // These passwords fit one block, and 8 random bytes hold a zero about once in 32 tries, so
      // 5000 candidates are ample.
      if (!QByteArray::fromHex(text).contains('\0')) continue;
      char back[100] = {};
      QVERIFY(DecryptPassword(text, back, sizeof back));
      QCOMPARE(QByteArray(back), password);
      return;
    }
    QFAIL("no cipher text with a zero byte found");
  }

  void keySettingDefaultsToTheHistoricKey() {
    QCOMPARE(PasswordKey(), hex("0301020101020102"));
    QString defaultText;
    QVERIFY(EncryptPassword(QStringLiteral("admin"), &defaultText));
    QVERIFY(SetPasswordKeyText(QStringLiteral("0102030405060708")));
    QString otherText;
    QVERIFY(EncryptPassword(QStringLiteral("admin"), &otherText));
    QVERIFY(otherText != defaultText);
    QVERIFY(SetPasswordKeyText(QStringLiteral("0301020101020102")));
    QString again;
    QVERIFY(EncryptPassword(QStringLiteral("admin"), &again));
    // The same key and password give the same text again, so stored texts can be compared and stay
    // readable after the key is set back.
    QCOMPARE(again, defaultText);
    QVERIFY(!SetPasswordKeyText(QStringLiteral("xyz")));
    QVERIFY(!SetPasswordKey(QByteArray()));
    // Blowfish takes keys of up to 56 bytes, so 57 is the first length to be refused.
    QVERIFY(!SetPasswordKey(QByteArray(57, 'k')));
  }

  void storedSecretsCarryTheMarker_data() {
    QTest::addColumn<QString>("clear");
    QTest::newRow("ascii") << QStringLiteral("12345");
    QTest::newRow("utf8") << QStringLiteral("pässwörd");
    QTest::newRow("63 bytes") << QString(63, QLatin1Char('z'));
    QTest::newRow("95 bytes") << QString(95, QLatin1Char('z'));
    // A secret that begins with the marker is still clear text. It must be enciphered like others
    // and not taken for one already stored, or reading it back would give something else. The next
    // row goes further and puts hex digits behind the marker.
    QTest::newRow("starts with the marker") << QLatin1String(kStoredSecretMarker) + "abc";
    QTest::newRow("looks enciphered") << QLatin1String(kStoredSecretMarker) + "AFBFB051A4DDA20B";
  }

  void storedSecretsCarryTheMarker() {
    QFETCH(QString, clear);
    const QString stored = EncipherStoredSecret(clear);
    QVERIFY(stored.startsWith(QLatin1String(kStoredSecretMarker)));
    QVERIFY(!stored.contains(clear));
    QString back;
    QVERIFY(DecipherStoredSecret(stored, &back));
    QCOMPARE(back, clear);
  }

  // A secret that could not be read back is refused, and the caller is told.
  void tooLongSecretsAreRefused_data() {
    QTest::addColumn<QString>("clear");
    QTest::newRow("96 characters") << QString(96, QLatin1Char('x'));
    // The limit counts UTF-8 bytes and not characters: 48 times two bytes make 96, one more than
    // the 95 that still fit.
    QTest::newRow("48 two-byte characters") << QString(48, QChar(0xE4));
  }
  void tooLongSecretsAreRefused() {
    QFETCH(QString, clear);
    QString stored = QStringLiteral("kept");
    QVERIFY(!EncipherStoredSecret(clear, &stored));
    // A refusal leaves the caller's earlier value in place.
    QCOMPARE(stored, QStringLiteral("kept"));
  }

  // What the wrong key or damaged text deciphers to is not a password.
  void garbageDecipheredTextFails_data() {
    QTest::addColumn<QByteArray>("plain");  // enciphered as it stands
    QTest::addColumn<bool>("ok");
    // The lengths are given because the padding consists of zero bytes, which would otherwise end
    // the array early.
    QTest::newRow("text and padding") << QByteArray("admin\0\0\0", 8) << true;
    QTest::newRow("utf8 text") << QByteArray("p\xC3\xA4ss\0\0\0", 8) << true;
    // Text fills the whole block, so the zero byte that ends each enciphered password is missing.
    QTest::newRow("no zero byte") << QByteArray("ABCDEFGH") << false;
    QTest::newRow("bytes after the padding") << QByteArray("ab\0\0\0\0\0c", 8) << false;
    QTest::newRow("control byte") << QByteArray("a\x01b\0\0\0\0\0", 8) << false;
    // The literal is split because the letter b is a hex digit and would be read as part of the
    // escape before it.
    QTest::newRow("not utf8") << QByteArray(
                                     "a\xFF\xFE"
                                     "b\0\0\0\0",
                                     8)
                              << false;
  }
  void garbageDecipheredTextFails() {
    QFETCH(QByteArray, plain);
    QFETCH(bool, ok);
    CBlowFish cipher;
    const QByteArray key = DefaultPasswordKey();
    cipher.Initialize(bytes(key), size_t(key.size()));
    QByteArray work = plain;
    // Enciphers the bytes directly, as EncryptPassword() would add its own padding. The key must
    // be the one DecryptPassword() uses at this moment, which is the default because cleanup()
    // restores it.
    cipher.Encrypt(reinterpret_cast<uint8_t *>(work.data()), size_t(work.size()), CBlowFish::ECB);
    char back[64] = "untouched";
    QCOMPARE(DecryptPassword(work.toHex().toUpper().constData(), back, sizeof back), ok);
    // Building the array from a C string stops at the first zero, so "admin" is expected without
    // its padding. After a refusal the old content must still be there.
    QCOMPARE(QByteArray(back), ok ? QByteArray(plain.constData()) : QByteArray("untouched"));
  }

  void anotherKeysTextFails() {
    QString text;
    QVERIFY(SetPasswordKeyText(QStringLiteral("0102030405060708")));
    QVERIFY(EncryptPassword(QStringLiteral("secret"), &text));
    SetPasswordKey(DefaultPasswordKey());
    QString back;
    // A wrong key shows only in the bytes it produces, so this relies on the same checks as the
    // rows above.
    QVERIFY(!DecryptPassword(text, &back));
  }

  void olderClearSecretsReadAsTheyAre() {
    QString back;
    QVERIFY(DecipherStoredSecret(QStringLiteral("plain"), &back));
    QCOMPARE(back, QStringLiteral("plain"));
    // An empty secret stays empty and gets no marker, which differs from EncryptPassword(), where
    // an empty password gives 16 digits.
    QCOMPARE(EncipherStoredSecret(QString()), QString());
    // Once the marker is there, text that cannot be deciphered is an error and is not handed back
    // as an older clear secret.
    QVERIFY(
        !DecipherStoredSecret(QLatin1String(kStoredSecretMarker) + QStringLiteral("zz"), &back));
  }
};

QTEST_APPLESS_MAIN(PasswordCipherTest)
#include "tst_passwordcipher.moc"
