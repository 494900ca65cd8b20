// Skin value parsers, time fields, disk space, text conversions, traces.

#include <sys/statvfs.h>

#include <QtTest>
#include <cstring>

#include "diskhelpers.h"
#include "skinvalues.h"
#include "textconvert.h"
#include "timefields.h"
#include "tracelog.h"
#include "ztrace.h"

namespace {

// Filter that stood before TraceDebugOn. It is set from what installFilter returns, used by
// TraceDebugOn to pass categories on, and put back at the end of the trace test.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
// Trace texts in the order they were logged. The trace test clears the list before it captures,
// and CaptureTrace appends to it.
QStringList g_traces;

// Turns the trace category's debug lines on whatever rules the run has.
void TraceDebugOn(QLoggingCategory *category) {
  // Installing a filter runs it over the registered categories before installFilter returns, so
  // the saved pointer is still null during those first calls and must be tested.
  if (g_previousFilter) g_previousFilter(category);
  // The name, not lcTrace(): the registry is locked while filters run.
  if (qstrcmp(category->categoryName(), "zorv.trace") == 0) category->setEnabled(QtDebugMsg, true);
}

// Takes the place of the normal message output while installed: a message that is not a trace
// debug line is dropped, so it stays in place just around the one TraceLog call.
void CaptureTrace(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type == QtDebugMsg && qstrcmp(context.category, "zorv.trace") == 0) g_traces << text;
}

}  // namespace

class CommonHelpersTest : public QObject {
  Q_OBJECT

 private slots:
  // Rows with result -1 expect "L" and "R", the texts the test puts in beforehand, which shows
  // that a failed split leaves both outputs alone.
  void splitKeyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // The cut is at the first colon, so later colons stay in the right part.
    QTest::newRow("three parts") << "a:b:c" << 0 << "a"
                                 << "b:c";
    QTest::newRow("empty right") << "key:" << 0 << "key"
                                 << "";
    // An empty left part is a failure, although an empty right part ("key:") is accepted.
    QTest::newRow("leading colon") << ":b" << -1 << "L"
                                   << "R";
    QTest::newRow("no colon") << "abc" << -1 << "L"
                              << "R";
    QTest::newRow("empty") << "" << -1 << "L"
                           << "R";
  }

  void splitKeyText() {
    QFETCH(QString, text);
    QFETCH(int, result);
    QString left = QStringLiteral("L"), right = QStringLiteral("R");
    QCOMPARE(SplitKeyText(text, &left, &right), result);
    QTEST(left, "left");
    QTEST(right, "right");
  }

  void parseSizeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    // Blanks are ignored even inside a number: "10 80" is read as 1080.
    QTest::newRow("blanks") << " 1920 * 10 80 " << 1920 << 1080;
    QTest::newRow("tight") << "704*576" << 704 << 576;
    // With a star in place, text that is no number gives 0. The start value -1 survives when the
    // star is missing or comes first.
    QTest::newRow("not numbers") << "x*y" << 0 << 0;
    QTest::newRow("star first") << "*576" << -1 << -1;
    QTest::newRow("no star") << "704x576" << -1 << -1;
  }

  void parseSizeText() {
    QFETCH(QString, text);
    QFETCH(int, a);
    QFETCH(int, b);
    int outA = -1, outB = -1;
    ParseSizeText(text, &outA, &outB);
    QCOMPARE(outA, a);
    QCOMPARE(outB, b);
  }

  void colorTextToCss_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("css");
    QTest::newRow("plain") << "1:2:3"
                           << "rgb(1,2,3);";
    // Values wrap at 256 instead of being clamped: 300 - 256 = 44.
    QTest::newRow("modulo") << "300:0:0"
                            << "rgb(44,0,0);";
    // Text without a usable first colon gives the default colour 10,10,10, even when it is a
    // number by itself, as in the "255" row.
    QTest::newRow("empty") << ""
                           << "rgb(10,10,10);";
    QTest::newRow("leading colon") << ":5:5"
                                   << "rgb(10,10,10);";
    QTest::newRow("no colon") << "255"
                              << "rgb(10,10,10);";
    // A missing last value repeats the one before it: "10:20" becomes 10, 20, 20.
    QTest::newRow("two values") << "10:20"
                                << "rgb(10,20,20);";
    QTest::newRow("not a number") << "a:128:7"
                                  << "rgb(0,128,7);";
  }

  void colorTextToCss() {
    QFETCH(QString, text);
    QFETCH(QString, css);
    QCOMPARE(ColorTextToCss(text), css);
  }

  void colorTextPacksLikeQRgb() {
    // In hex 18 is 12, 52 is 34 and 86 is 56. The top byte FF is the alpha, so the colour is fully
    // opaque.
    QCOMPARE(ParseColorText(QStringLiteral("18:52:86")), ZRgb(0xFF123456));
  }

  void parseFourInts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("four") << "1:2:3:4" << QList<int>{1, 2, 3, 4};
    // The last value given fills the remaining places: after 5 and 6 the third and fourth become 6
    // too.
    QTest::newRow("short") << "5:6" << QList<int>{5, 6, 6, 6};
    QTest::newRow("leading colon") << ":1:2:3" << QList<int>{-1, -1, -1, -1};
    QTest::newRow("empty") << "" << QList<int>{-1, -1, -1, -1};
  }

  void parseFourInts() {
    QFETCH(QString, text);
    QFETCH(QList<int>, values);
    int v[4] = {-1, -1, -1, -1};
    ParseFourInts(text, &v[0], &v[1], &v[2], &v[3]);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its own arguments.
    QCOMPARE((QList<int>{v[0], v[1], v[2], v[3]}), values);
  }

  void ptzDiscPoints() {
    QPoint p[8];
    PtzDiscPoints(30, p);
    // c = 30 / 1.5 = 20, d = sqrt(900 - 400) = 22.36 -> 22
    QCOMPARE(p[0], QPoint(-20, -22));
    QCOMPARE(p[1], QPoint(0, -30));
    QCOMPARE(p[3], QPoint(30, 0));
    // This is point 0 mirrored through the centre: (-20, -22) becomes (20, 22).
    QCOMPARE(p[4], QPoint(20, 22));
    QCOMPARE(p[7], QPoint(-30, 0));
  }

  void timeFieldsRoundTrip_data() {
    QTest::addColumn<qint64>("time");
    QTest::newRow("2020") << qint64(1600000000);
    QTest::newRow("epoch+1d") << qint64(86400);
    // The value is above 2147483647, the signed 32-bit limit, so it comes back intact only when
    // the 32 bits are treated as unsigned.
    QTest::newRow("2106") << qint64(4000000000LL);
  }

  void timeFieldsRoundTrip() {
    QFETCH(qint64, time);
    TimeFields fields = {};
    TimeToFields(&fields, time);
    QCOMPARE(FieldsToTime(fields), time);
  }

  void timeUsesLow32Bits() {
    TimeFields a = {}, b = {};
    // 2^32 sets just a bit above the low 32, so both calls must fill the same fields.
    TimeToFields(&a, (qint64(1) << 32) + 1600000000);
    TimeToFields(&b, 1600000000);
    QCOMPARE(FieldsToTime(a), FieldsToTime(b));
  }

  // The error value is 2^32 - 1 held in a 64-bit integer. It is positive, so a caller comparing
  // the result with -1 would miss it.
  void invalidDateGivesAllOnes() {
    // An impossible day is refused, not rolled over into March as mktime would do.
    const TimeFields feb30 = {2021, 2, 30, 0, 0, 0};
    QCOMPARE(FieldsToTime(feb30), qint64(4294967295LL));
    const TimeFields badHour = {2021, 2, 3, 25, 0, 0};
    QCOMPARE(FieldsToTime(badHour), qint64(4294967295LL));
  }

  void driveOfPathIsTheMountPoint() {
    QCOMPARE(DriveOfPath(QString()), QString());
    QCOMPARE(DriveOfPath(QStringLiteral("/proc/self/status")), QStringLiteral("/proc"));
    // The path does not exist, so the answer has to come from a folder above it and must equal the
    // drive of the temp folder itself.
    const QString tmpDrive = DriveOfPath(QDir::tempPath() + QStringLiteral("/not/yet/there"));
    QVERIFY(!tmpDrive.isEmpty());
    QCOMPARE(tmpDrive, DriveOfPath(QDir::tempPath()));
  }

  void diskSpaceUnits() {
    // `other` starts at 7 so that the 0 expected for an unknown unit is seen to be written, not
    // left over.
    unsigned total = 0, freeMiB = 0, other = 7;
    QVERIFY(GetDiskSpace(&total, QDir::tempPath(), kDiskTotalGiB));
    QVERIFY(GetDiskSpace(&freeMiB, QDir::tempPath(), kDiskFreeMiB));
    // A unit number the function does not know is no failure: it returns true and gives 0.
    QVERIFY(GetDiskSpace(&other, QDir::tempPath(), 5));
    QCOMPARE(other, 0u);
    // What the file system itself says (QStorageInfo answers 0 where the
    // mount table does not list the path's file system, as in a chroot).
    struct statvfs fs {};
    QCOMPARE(::statvfs(QFile::encodeName(QDir::tempPath()).constData(), &fs), 0);
    // f_blocks and f_bavail count in units of f_frsize; f_bsize stands in when the file system
    // reports 0 there.
    const quint64 block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // The division drops the remainder, so 1.9 GiB counts as 1.
    QCOMPARE(total, unsigned(quint64(fs.f_blocks) * block / 1073741824ULL));
    // Other processes may write between the two readings, so a difference below 1024 MiB is
    // accepted.
    QVERIFY(qAbs(qint64(freeMiB) - qint64(quint64(fs.f_bavail) * block / 1048576ULL)) < 1024);
    unsigned failed = 5;
    QVERIFY(!GetDiskSpace(&failed, QString(), kDiskFreeMiB));
    QCOMPARE(failed, 0u);
  }

  void hasFreeSpace() {
    // /proc has no free space: a minimum equal to it (0) is not enough.
    QCOMPARE(HasFreeSpace(QStringLiteral("/proc"), 0), -2);
    QCOMPARE(HasFreeSpace(QString(), 0), -1);
    unsigned freeMiB = 0;
    QVERIFY(GetDiskSpace(&freeMiB, QDir::tempPath(), kDiskFreeMiB));
    // On a full disk 0 MiB would not exceed the minimum of 0 and the result would be -2, so the
    // check runs only when something is free.
    if (freeMiB > 0) QCOMPARE(HasFreeSpace(QDir::tempPath(), 0), 0);
    // No unsigned value is greater than this minimum, so the answer is -2 whatever the disk holds.
    QCOMPARE(HasFreeSpace(QDir::tempPath(), 0xFFFFFFFFu), -2);
  }

  // Asked of the system without writing: a folder below a plain file can
  // never be made, whoever asks (the superuser too).
  void folderWritable() {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(!FolderWritable(QString()));
    QVERIFY(FolderWritable(dir.path()));
    // Missing folders are judged by what exists above them, here the writable temp folder.
    QVERIFY(FolderWritable(dir.filePath("not/made/yet")));
    QVERIFY(!FolderWritable(dir.filePath("plain")));
    QVERIFY(!FolderWritable(dir.filePath("plain/rec")));
    // The search upwards has to stop at the plain file. Going on to the writable folder above it
    // would wrongly give true.
    QVERIFY(!FolderWritable(dir.filePath("plain/rec/deeper")));
    QVERIFY(!QFileInfo::exists(dir.filePath("not")));  // nothing was made
  }

  void folderMessageEndsWithTheFolder() {
    QCOMPARE(FolderMessage("Cannot write:", "/media/usb/rec"),
             QString("Cannot write:\n/media/usb/rec/"));
    // A folder stored with its closing "/" is named with one.
    QCOMPARE(FolderMessage("Cannot write:", "/media/usb/rec/"),
             QString("Cannot write:\n/media/usb/rec/"));
    QCOMPARE(FolderMessage("Cannot write:", "/"), QString("Cannot write:\n/"));
  }

  void utf8DecodeChar_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");
    QTest::newRow("ascii") << QByteArray("A") << 1 << 0x41;
    QTest::newRow("two") << QByteArray("\xC3\xA9") << 2 << 0xE9;
    QTest::newRow("three") << QByteArray("\xE4\xB8\xAD") << 3 << 0x4E2D;
    // The character is U+1F600. The output has 16 bits, so F600 remains, while the length still
    // counts all four bytes.
    QTest::newRow("four keeps 16 bits") << QByteArray("\xF0\x9F\x98\x80") << 4 << 0xF600;
    // Length 8 is the answer for bytes that form no character; -1 in the value column means the
    // output must stay untouched.
    QTest::newRow("continuation") << QByteArray("\x80") << 8 << -1;
    QTest::newRow("FE") << QByteArray("\xFE") << 8 << -1;
    // The next byte is the null that QByteArray keeps at its end. It is no continuation byte, so
    // the decoder must not read past it.
    QTest::newRow("cut short") << QByteArray("\xE4\xB8") << 8 << -1;
  }

  void utf8DecodeChar() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(int, value);
    uint16_t out = 0xFFFF;
    QCOMPARE(Utf8DecodeChar(&out, bytes.constData()), length);
    if (value >= 0)
      QCOMPARE(int(out), value);
    else
      QCOMPARE(int(out), 0xFFFF);
    QCOMPARE(Utf8DecodeChar(&out, nullptr), -1);
  }

  void utf8EncodeChar() {
    // Three bytes hold the longest encoding tested and leave no room for a closing null, so the
    // checks below pass the length explicitly.
    char out[3];
    QCOMPARE(Utf8EncodeChar(0x41, out), 1);
    QCOMPARE(Utf8EncodeChar(0xE9, out), 2);
    QCOMPARE(QByteArray(out, 2), QByteArray("\xC3\xA9"));
    QCOMPARE(Utf8EncodeChar(0x4E2D, out), 3);
    QCOMPARE(QByteArray(out, 3), QByteArray("\xE4\xB8\xAD"));
    QCOMPARE(Utf8EncodeChar(0, out), -1);
  }

  void toLocalPathSkipsBadBytesAndStaysInBounds() {
    char out[64];
    std::memset(out, '#', sizeof out);
    // The escape ends at the x, which is no hex digit, so the text holds the single byte 80. That
    // byte is dropped and the rest is kept.
    ToLocalPath("/rec/\x80x.h264", out, sizeof out);
    QCOMPARE(QByteArray(out), QByteArray("/rec/x.h264"));
    char small[5];
    // The filling shows a missing terminator: in five bytes only "/rec" and its null fit.
    std::memset(small, '#', sizeof small);
    ToLocalPath("/record/long", small, sizeof small);
    QCOMPARE(QByteArray(small), QByteArray("/rec"));
  }

  void copyTextCutsToTheField() {
    char field[64];
    CopyText(field, sizeof field, QString(100, QLatin1Char('n')));
    QCOMPARE(std::strlen(field), size_t(63));
    // A multi-byte character is not split at the edge.
    char small[4];
    // The last letter takes two bytes. Four bytes less the null leave three, so after "ab" it
    // would be cut in half and is left out whole.
    CopyText(small, sizeof small, QStringLiteral("ab\u00e9"));
    QCOMPARE(QByteArray(small), QByteArray("ab"));
    QCOMPARE(FieldText(field, sizeof field), QString(63, QLatin1Char('n')));
  }

  // A name pasted with line breaks or other control characters reads as
  // one line of single spaces; everything else is kept as typed.
  void oneLineTextMakesEveryControlCharacterASpace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("line feed") << "Gate\nNorth"
                               << "Gate North";
    QTest::newRow("carriage return and line feed") << "Gate\r\nNorth"
                                                   << "Gate North";
    QTest::newRow("tab between spaces") << "Gate \t North"
                                        << "Gate North";
    // The closing escape character first becomes a space and is then trimmed like any blank at the
    // end.
    QTest::newRow("bell and escape") << QStringLiteral("Gate\u0007North\u001b") << "Gate North";
    QTest::newRow("delete and C1 control")
        << QStringLiteral("Gate\u007fNorth\u0085") << "Gate North";
    QTest::newRow("line separator") << QStringLiteral("Gate\u2028North") << "Gate North";
    QTest::newRow("ends trimmed") << "  Gate  "
                                  << "Gate";
    QTest::newRow("markup and letters kept")
        << QStringLiteral("<b>&amp; \u0421\u0435\u0432\u0435\u0440</b>")
        << QStringLiteral("<b>&amp; \u0421\u0435\u0432\u0435\u0440</b>");
    QTest::newRow("only controls") << "\n\t\r"
                                   << "";
  }
  void oneLineTextMakesEveryControlCharacterASpace() {
    QFETCH(QString, text);
    QTEST(OneLineText(text), "line");
  }

  void splitPathAndParentRelative() {
    QString folder, name;
    SplitPath(QStringLiteral("/a/b/c.xml"), &folder, &name);
    QCOMPARE(folder, QStringLiteral("/a/b"));
    QCOMPARE(name, QStringLiteral("c.xml"));
    // The base folder's parent is /opt/z. A path below it is written from the base folder with
    // "../"; the path in the next check lies elsewhere and comes back unchanged.
    QCOMPARE(MakeParentRelativePath(QStringLiteral("/opt/z/Resources/x.png"),
                                    QStringLiteral("/opt/z/bin")),
             QStringLiteral("../Resources/x.png"));
    QCOMPARE(MakeParentRelativePath(QStringLiteral("/other/x.png"), QStringLiteral("/opt/z/bin")),
             QStringLiteral("/other/x.png"));
  }

  void traceLogWritesAtMost255Characters() {
    lcTrace();  // registered first, so that the filter below reaches it
    g_previousFilter = QLoggingCategory::installFilter(TraceDebugOn);
    g_traces.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureTrace);
    // The formatted text has 301 characters, 300 letters and the line feed. The cut at 255 removes
    // the line feed as well.
    const int result = TraceLog("%s\n", QByteArray(300, 'q').constData());
    // Handler and filter go back before the comparisons, because a failing QCOMPARE returns at
    // once and would leave them installed for the rest of the run.
    qInstallMessageHandler(previous);
    QLoggingCategory::installFilter(g_previousFilter);
    QCOMPARE(result, 0);
    QCOMPARE(g_traces, QStringList{QString(255, QLatin1Char('q'))});
  }
};

QTEST_APPLESS_MAIN(CommonHelpersTest)
#include "tst_commonhelpers.moc"
