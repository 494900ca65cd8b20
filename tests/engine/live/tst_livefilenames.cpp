// Names of local recordings and snapshots, and the cleaning of names that
// come from devices.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "livefilenames.h"
#include "safefilename.h"

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The fixed m_when makes every expected stamp 20180903_122436.
class TstLiveFileNames : public QObject {
  Q_OBJECT
  const QDateTime m_when{QDate(2018, 9, 3), QTime(12, 24, 36)};

 private slots:
  // The code is padded to two digits and the zero-based channel is written from one: 3, "Gate",
  // channel 0 gives "03_Gate_1_". Kind 1 ends in .avi, kinds 0 and 2 in .h264.
  void recordNames_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("avi") << 3 << "Gate" << 0 << 1 << "03_Gate_1_20180903_122436.avi";
    QTest::newRow("h264") << 3 << "Gate" << 1 << 0 << "03_Gate_2_20180903_122436.h264";
    QTest::newRow("two-digit code") << 13 << "Yard" << 3 << 2 << "13_Yard_4_20180903_122436.h264";
    // Each slash turns into an underscore while the dots stay, so "../etc/x" becomes ".._etc_x"
    // and cannot lead out of the folder.
    QTest::newRow("separators") << 0 << "../etc/x" << 0 << 0
                                << "00_.._etc_x_1_20180903_122436.h264";
    QTest::newRow("backslash and colon")
        << 0 << "a\\b:c" << 0 << 0 << "00_a_b_c_1_20180903_122436.h264";
    // Chained QString::arg calls would fill a "%3" brought in by the name with a later value; the
    // name has to come through as it is.
    QTest::newRow("place markers in the name")
        << 3 << "Gate %3" << 0 << 0 << "03_Gate %3_1_20180903_122436.h264";
    QTest::newRow("every marker") << 3 << "%1%2%4%5" << 1 << 1
                                  << "03_%1%2%4%5_2_20180903_122436.avi";
  }
  void recordNames() {
    QFETCH(int, fac);
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QCOMPARE(RecordFileName(fac, name, channel, m_when, kind), expected);
  }

  // Format 0 gives .jpg and 1 gives .bmp. The label goes in front unchanged, and the channel is
  // again written from one.
  void snapshotNames_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("operator jpg") << "[RealCapture]"
                                  << "Gate" << 1 << 0 << "[RealCapture][Gate_2]20180903_122436.jpg";
    QTest::newRow("address bmp") << "[RealCapture]"
                                 << "10.0.0.5" << 3 << 1
                                 << "[RealCapture][10.0.0.5_4]20180903_122436.bmp";
    QTest::newRow("motion") << "[Motion]"
                            << "Gate" << 1 << 0 << "[Motion][Gate_2]20180903_122436.jpg";
    // The two slashes and the newline each become an underscore; the last one meets the separator
    // before the channel number, hence the double underscore in "_tmp_evil__1".
    QTest::newRow("hostile name") << "[RealCapture]"
                                  << "/tmp/evil\n"
                                  << 0 << 0 << "[RealCapture][_tmp_evil__1]20180903_122436.jpg";
    QTest::newRow("place markers in the name")
        << "[RealCapture]"
        << "Gate %3" << 1 << 0 << "[RealCapture][Gate %3_2]20180903_122436.jpg";
    QTest::newRow("place markers in the label")
        << "[%2 %4]"
        << "%5" << 0 << 1 << "[%2 %4][%5_1]20180903_122436.bmp";
  }
  void snapshotNames() {
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(SnapshotFileName(label, name, channel, m_when, format), expected);
  }

  // Several kinds share one key, and the number in the looped row names tells which kind failed.
  void captureLabels_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::newRow("operator") << 14 << QString();
    for (int k : {1, 11, 7, 0})
      QTest::newRow(qPrintable(QString("input %1").arg(k))) << k << "Alarm.AlarmSensor";
    for (int k : {2, 12})
      QTest::newRow(qPrintable(QString("motion %1").arg(k))) << k << "Alarm.Motion";
    QTest::newRow("masking") << 16 << "Alarm.Shelter";
    QTest::newRow("loss") << 15 << "Alarm.Lost";
  }
  void captureLabels() {
    QFETCH(int, kind);
    QFETCH(QString, key);
    QCOMPARE(CaptureLabelKey(kind), key);
  }

  // A name that is just "." or ".." has its dots replaced one for one, as it would mean a folder;
  // dots within a longer name such as "a..b" stay.
  void dotsNeverNameAParent() {
    QCOMPARE(SafeFileComponent(".."), QString("__"));
    QCOMPARE(SafeFileComponent("."), QString("_"));
    QCOMPARE(SafeFileComponent(""), QString());
    QCOMPARE(SafeFileComponent("a..b"), QString("a..b"));
  }

  // UnusedFilePath creates the file it names, which is why the path exists though the test writes
  // nothing. Later calls put a counter before the suffix: (1), then (2).
  void existingFilesAreKept() {
    QTemporaryDir dir;
    const QString path = dir.filePath("[RealCapture][Gate_1]20180903_122436.jpg");
    QCOMPARE(UnusedFilePath(path), path);
    QVERIFY(QFile::exists(path));
    const QString second = UnusedFilePath(path);
    QCOMPARE(second, dir.filePath("[RealCapture][Gate_1]20180903_122436(1).jpg"));
    QVERIFY(QFile::exists(second));
    QCOMPARE(UnusedFilePath(path), dir.filePath("[RealCapture][Gate_1]20180903_122436(2).jpg"));
  }

  // Two callers asking for the same name before either writes get two files.
  void aNameIsHandedOutOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath("03_Gate_1_20180903_122436.h264");
    const QString first = UnusedFilePath(path);
    const QString second = UnusedFilePath(path);
    // If just one call failed, its empty result would still differ from the other, so both are
    // checked first.
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(first != second);
  }

  void aFileMadeByAnotherIsNotTakenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.h264");
    QFile other(path);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("kept");
    other.close();
    const QString mine = UnusedFilePath(path);
    QCOMPARE(mine, dir.filePath("clip(1).h264"));
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    // The content shows that the existing file was neither truncated nor rewritten while the next
    // name was sought.
    QCOMPARE(check.readAll(), QByteArray("kept"));
  }

  // The counter is added without filling markers in the path: "%1%2" stays and "(1)" lands before
  // ".jpg".
  void placeMarkersInATakenNameStay() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Gate %1%2_1.jpg");
    QCOMPARE(UnusedFilePath(path), path);
    QCOMPARE(UnusedFilePath(path), dir.filePath("Gate %1%2_1(1).jpg"));
  }

  // The parent folder is not there, so no file can be created, and the call answers with an empty
  // path.
  void aFolderThatCannotHoldFilesGivesNoName() {
    QTemporaryDir dir;
    QCOMPARE(UnusedFilePath(dir.filePath("missing/clip.h264")), QString());
  }
};

// The guiless main runs without a display, which is enough for tests of strings and files.
QTEST_GUILESS_MAIN(TstLiveFileNames)
#include "tst_livefilenames.moc"
