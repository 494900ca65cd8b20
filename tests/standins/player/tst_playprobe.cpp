// play-probe on a file the player recorded itself.
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "playerfixture.h"

using playertest::Collector;
using playertest::sdk;

namespace {
constexpr int kFrames = 24;
}

class TstPlayProbe : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_recorded;

  QStringList probe(const QStringList &args, int *exitCode) {
    QProcess process;
    process.start(QStringLiteral(ZORV_RUN_DIR "/bin/play-probe"), args);
    if (!process.waitForFinished(60000)) return {};
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

 private slots:
  void initTestCase() {
    // A stream that changes size half way, recorded by the player.
    testmedia::ClipParams small;
    small.frames = kFrames / 2;
    testmedia::ClipParams big = small;
    big.width = 704;
    big.height = 576;
    std::vector<uint8_t> stream =
        playertest::framedStream(testmedia::encodeClip(small), small.width, small.height);
    const std::vector<uint8_t> second =
        playertest::framedStream(testmedia::encodeClip(big), big.width, big.height);
    stream.insert(stream.end(), second.begin(), second.end());

    m_recorded = m_dir.filePath("recorded.h264");
    Collector c;
    QVERIFY(sdk().OpenStreamEx(20, 7680000, 0, playertest::displayCallback, 1, &c));
    QVERIFY(sdk().StartPlay(20, 0));
    QVERIFY(sdk().StartDataRecord(20, m_recorded.toUtf8().constData(), 0));
    QVERIFY(sdk().InputData(20, reinterpret_cast<const char *>(stream.data()), DWORD(stream.size()),
                            0));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, 10000);
    QVERIFY(sdk().StopDataRecord(20));
    QVERIFY(sdk().StopPlay(20));
    QVERIFY(sdk().CloseStream(20));
  }

  void countsEveryFrameAndSizeChange() {
    int exitCode = -1;
    const QStringList lines = probe({m_recorded}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines, QStringList({"size 352x288 at frame 0", "size 704x576 at frame 12",
                                 QStringLiteral("frames=%1").arg(kFrames)}));
  }

  void stopsAfterAskedFramesWithSnapshot() {
    const QString snapshot = m_dir.filePath("probe.jpg");
    int exitCode = -1;
    const QStringList lines =
        probe({m_recorded, "--frames", "5", "--snapshot", snapshot}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines.last(), QStringLiteral("frames=5"));
    QImageReader reader(snapshot);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(352, 288));
  }

  // Widths whose remainder by 16 is 8 to 14 made the snapshot write past
  // its image; 2 to 6 left its last columns black.
  void snapshotAtAnyWidth_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("426x240 JPEG") << QSize(426, 240) << "w426.jpg";
    QTest::newRow("426x240 BMP") << QSize(426, 240) << "w426.bmp";
    QTest::newRow("642x362 BMP") << QSize(642, 362) << "w642.bmp";
  }
  void snapshotAtAnyWidth() {
    QFETCH(QSize, size);
    QFETCH(QString, name);
    testmedia::ClipParams clip;
    clip.width = size.width();
    clip.height = size.height();
    clip.frames = 3;
    const QString raw = m_dir.filePath(name + ".264");
    QVERIFY(testmedia::writeRawFile(raw.toStdString(), testmedia::encodeClip(clip), false));
    const QString snapshot = m_dir.filePath(name);
    int exitCode = -1;
    const QStringList lines = probe({raw, "--frames", "2", "--snapshot", snapshot}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines.last(), QStringLiteral("frames=2"));
    const QImage image(snapshot);
    QCOMPARE(image.size(), size);
    // The last column is the picture's, not black.
    int dark = 0;
    for (int row = 0; row < size.height(); ++row)
      if (qGray(image.pixel(size.width() - 1, row)) < 8) ++dark;
    QVERIFY2(dark < size.height() / 2, qPrintable(QString::number(dark)));
  }

  void badArgumentsFail() {
    int exitCode = -1;
    probe({}, &exitCode);
    QCOMPARE(exitCode, 2);
    probe({m_dir.filePath("missing.h264")}, &exitCode);
    QCOMPARE(exitCode, 1);
  }
};

QTEST_GUILESS_MAIN(TstPlayProbe)
#include "tst_playprobe.moc"
