/*
 * Checks the conversions between UTF-8, 16-bit units and GBK, and the copying of text into and out
 * of fixed char fields. Utf82Unicode is strict and throws on bad input, while Utf82Ansi skips the
 * bad bytes and goes on. The helpers for a single character are tested by themselves. Several
 * output buffers are filled with 'x' first, so that a missing terminator or a write too far shows.
 */
#include <QtTest>
#include <cstring>
#include <stdexcept>

#include "fixedtext.h"
#include "textconv.h"

using namespace adaptercommon;

// "中文" in GBK and in UTF-8.
static const char kGbkChinese[] = "\xD6\xD0\xCE\xC4";
// Three bytes a character here against two in GBK, which the buffer sizes below must allow for.
static const char kUtf8Chinese[] = "\xE4\xB8\xAD\xE6\x96\x87";

class TstTextConv : public QObject {
  Q_OBJECT
 private slots:
  void utf8ToUnicodeConvertsValidText();
  void utf8ToUnicodeRejectsInvalidSequence_data();
  void utf8ToUnicodeRejectsInvalidSequence();
  void unicodeToAnsiGivesGbk();
  void ansiToUtf8_data();
  void ansiToUtf8();
  void ansiToUtf8DropsLoneLeadByteAtEnd();
  void utf8ToAnsi_data();
  void utf8ToAnsi();
  void utf8ToAnsiEndsWithTwoNuls();
  void utf8ToAnsiStaysInsideSmallOutput();
  void sequenceToUnit_data();
  void sequenceToUnit();
  void sequenceToUnitNeverReadsPastTerminator();
  void unitToUtf8_data();
  void unitToUtf8();
  void copyTextCutsToField();
  void fieldTextStopsAtFieldEnd();
};

void TstTextConv::utf8ToUnicodeConvertsValidText() {
  const std::u16string s = Utf82Unicode(kUtf8Chinese);
  QCOMPARE(s.size(), size_t(2));
  QCOMPARE(uint(s[0]), 0x4E2Du);
  QCOMPARE(uint(s[1]), 0x6587u);
  // Empty text is valid and gives an empty result; a null pointer throws instead.
  QVERIFY(Utf82Unicode("").empty());
}

void TstTextConv::utf8ToUnicodeRejectsInvalidSequence_data() {
  QTest::addColumn<QByteArray>("input");
  QTest::newRow("lone continuation") << QByteArray("a\x80z");
  // E4 announces three bytes and only two are there.
  QTest::newRow("cut sequence") << QByteArray("\xE4\xB8");
  QTest::newRow("bad lead") << QByteArray("\xFF");
}

// Both failures raise the same exception type, so the message tells them apart. QFAIL returns from
// the slot when nothing was thrown.
void TstTextConv::utf8ToUnicodeRejectsInvalidSequence() {
  QFETCH(QByteArray, input);
  try {
    Utf82Unicode(input.constData());
    QFAIL("no error raised");
  } catch (const std::runtime_error &e) {
    QCOMPARE(QString(e.what()), QString("Invalid UTF-8 sequence."));
  }
  try {
    Utf82Unicode(nullptr);
    QFAIL("no error raised");
  } catch (const std::runtime_error &e) {
    QCOMPARE(QString(e.what()), QString("Error in conversion."));
  }
}

void TstTextConv::unicodeToAnsiGivesGbk() {
  QCOMPARE(QByteArray::fromStdString(Unicode2Ansi(u"A\u4E2D\u6587")),
           QByteArray("A") + QByteArray(kGbkChinese));
}

void TstTextConv::ansiToUtf8_data() {
  QTest::addColumn<QByteArray>("ansi");
  QTest::addColumn<QByteArray>("utf8");
  QTest::newRow("ascii") << QByteArray("Cam 01") << QByteArray("Cam 01");
  QTest::newRow("chinese") << QByteArray(kGbkChinese) << QByteArray(kUtf8Chinese);
  QTest::newRow("mixed") << QByteArray("1") + kGbkChinese + "2"
                         << QByteArray("1") + kUtf8Chinese + "2";
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TstTextConv::ansiToUtf8() {
  QFETCH(QByteArray, ansi);
  QFETCH(QByteArray, utf8);
  // GBK text can grow by half in UTF-8, so twice its size plus 2 is enough: 4 bytes of Chinese
  // need 6 and a terminator, and get 10.
  QByteArray out(2 * ansi.size() + 2, 'x');
  const int n = Ansi2Utf8(ansi.constData(), ansi.size(), out.data(), out.size());
  QCOMPARE(n, utf8.size());
  // Read as a C string, so a missing terminator would let the 'x' filling into the result.
  QCOMPARE(QByteArray(out.constData()), utf8);
}

void TstTextConv::ansiToUtf8DropsLoneLeadByteAtEnd() {
  // A name field cut in the middle of a two-byte character must not make the
  // walk read past the input.
  const char in[] = {'A', '\xD6', 'Z'};
  char out[16];
  // The given length ends at the lead byte D6. The Z behind it would pass as its second byte if
  // the walk went on.
  QCOMPARE(Ansi2Utf8(in, 2, out, sizeof out), 1);
  QCOMPARE(QByteArray(out), QByteArray("A"));
}

void TstTextConv::utf8ToAnsi_data() {
  QTest::addColumn<QByteArray>("utf8");
  QTest::addColumn<QByteArray>("ansi");
  QTest::newRow("ascii") << QByteArray("Channel 1") << QByteArray("Channel 1");
  QTest::newRow("chinese") << QByteArray(kUtf8Chinese) << QByteArray(kGbkChinese);
  // Only the bad byte is lost; the z after it is still converted.
  QTest::newRow("bad lead skipped") << QByteArray("a\xFFz") << QByteArray("az");
  QTest::newRow("cut sequence skipped") << QByteArray("a\xE4\xB8") << QByteArray("a");
}

void TstTextConv::utf8ToAnsi() {
  QFETCH(QByteArray, utf8);
  QFETCH(QByteArray, ansi);
  char out[64];
  memset(out, 'x', sizeof out);
  const int n = Utf82Ansi(utf8.constData(), utf8.size(), out, sizeof out);
  QCOMPARE(QByteArray(out, n), ansi);
}

void TstTextConv::utf8ToAnsiEndsWithTwoNuls() {
  char out[16];
  memset(out, 'x', sizeof out);
  // A length of -1 means the text runs to its NUL. The returned count leaves out both closing
  // NULs.
  const int n = Utf82Ansi("ab", -1, out, sizeof out);
  QCOMPARE(n, 2);
  QCOMPARE(out[2], '\0');
  QCOMPARE(out[3], '\0');
}

void TstTextConv::utf8ToAnsiStaysInsideSmallOutput() {
  char out[8];
  memset(out, 'x', sizeof out);
  // Of the 6 bytes offered, two go to the closing NULs, so four characters fit.
  const int n = Utf82Ansi("abcdefghijklmnop", -1, out, 6);
  QCOMPARE(n, 4);
  QCOMPARE(QByteArray(out), QByteArray("abcd"));
  // The first byte beyond the offered size must stay untouched.
  QCOMPARE(out[6], 'x');
}

void TstTextConv::sequenceToUnit_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("length");
  QTest::addColumn<uint>("value");
  QTest::newRow("ascii") << QByteArray("A") << 1 << 0x41u;
  // C3 gives the bits 00011 and A9 gives 101001, together 0xE9.
  QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << 2 << 0xE9u;
  QTest::newRow("three bytes") << QByteArray("\xE4\xB8\xAD") << 3 << 0x4E2Du;
  // The character is U+1F600 and its upper bits are lost. The length is still 4, so a caller can
  // step over the whole sequence.
  QTest::newRow("four bytes kept in 16 bits") << QByteArray("\xF0\x9F\x98\x80") << 4 << 0xF600u;
  // A length of 8 marks a sequence that cannot be decoded, as no valid one is that long.
  QTest::newRow("continuation as lead") << QByteArray("\x80") << 8 << 0u;
  QTest::newRow("0xFE") << QByteArray("\xFE") << 8 << 0u;
}

void TstTextConv::sequenceToUnit() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, length);
  QFETCH(uint, value);
  uint16_t v = 0;
  QCOMPARE(Utf8SequenceToUnit(reinterpret_cast<const unsigned char *>(bytes.constData()),
                              bytes.size(), &v),
           length);
  QCOMPARE(uint(v), value);
}

void TstTextConv::sequenceToUnitNeverReadsPastTerminator() {
  // E4 asks for two more bytes, but a NUL comes first. The AD behind it must not be used, even
  // though the size of 3 covers it.
  const unsigned char cut[] = {0xE4, 0x00, 0xAD};
  uint16_t v = 0;
  QCOMPARE(Utf8SequenceToUnit(cut, 3, &v), 8);
  // Here the size, not a NUL, cuts the sequence short.
  QCOMPARE(Utf8SequenceToUnit(cut, 1, &v), 8);
  // Null input has its own result, apart from the 8 of a bad sequence.
  QCOMPARE(Utf8SequenceToUnit(nullptr, 3, &v), -1);
}

void TstTextConv::unitToUtf8_data() {
  QTest::addColumn<uint>("value");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ascii") << 0x41u << QByteArray("A");
  QTest::newRow("two bytes") << 0xE9u << QByteArray("\xC3\xA9");
  // 0x7FF is eleven one bits, the most that two bytes can carry: five in DF and six in BF.
  QTest::newRow("last two-byte") << 0x7FFu << QByteArray("\xDF\xBF");
  QTest::newRow("three bytes") << 0x4E2Du << QByteArray("\xE4\xB8\xAD");
}

void TstTextConv::unitToUtf8() {
  QFETCH(uint, value);
  QFETCH(QByteArray, bytes);
  // A 16-bit unit takes at most three bytes. That leaves no room for a terminator, so the
  // comparison goes by the returned count.
  char out[3];
  const int n = UnitToUtf8(out, uint16_t(value));
  QCOMPARE(QByteArray(out, n), bytes);
  // A zero unit is refused rather than written as a NUL byte.
  QCOMPARE(UnitToUtf8(out, 0), -1);
}

void TstTextConv::copyTextCutsToField() {
  char field[6];
  memset(field, 'x', sizeof field);
  CopyText(field, "abcdefgh");
  // Six bytes hold five characters and the NUL.
  QCOMPARE(QByteArray(field), QByteArray("abcde"));
  CopyText(field, "ab");
  // The rest of the field is zeroed too, so nothing of the longer text before it remains.
  QCOMPARE(QByteArray(field, 6), QByteArray("ab\0\0\0\0", 6));
  CopyText(field, nullptr);
  QCOMPARE(field[0], '\0');
}

void TstTextConv::fieldTextStopsAtFieldEnd() {
  // With no NUL in the field, its size alone ends the text.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  QCOMPARE(QByteArray::fromStdString(FieldText(unterminated)), QByteArray("abcd"));
  const char shortText[4] = {'a', '\0', 'c', 'd'};
  QCOMPARE(QByteArray::fromStdString(FieldText(shortText)), QByteArray("a"));
}

QTEST_APPLESS_MAIN(TstTextConv)
#include "tst_textconv.moc"
