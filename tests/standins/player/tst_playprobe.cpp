// play-probe on a file the player recorded itself, on raw files of any
// first picture, and on a disk whose reads fail (libfiu's POSIX wrappers
// preloaded), raw files and AVI files alike.
#include <dlfcn.h>

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "playerfixture.h"

extern "C" {
#include <libavformat/avformat.h>
}

using playertest::Collector;
using playertest::sdk;

namespace {
constexpr int kFrames = 24;
constexpr int kSoundFrames = 600;
// Long enough at the probe's pace for a failure switched on after its
// first picture to come before its end.
constexpr int kLongFrames = 1500;
// Pictures of noise, which compress badly: an AVI of them is some MB,
// read by its demuxer in many reads.
constexpr int kNoisyFrames = 100;
// libfiu's name for the EIO a failing disk gives.
constexpr char kEio[] = "failinfo=5";

// The file up to its AVI index ("idx1"), as a writer that ended before
// writing it leaves it: every picture there, found by reading it through.
bool cutBeforeIndex(const QString &from, const QString &to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  const int index = bytes.lastIndexOf("idx1");
  QFile out(to);
  return index > 0 && out.open(QIODevice::WriteOnly) &&
         out.write(bytes.constData(), index) == index && out.flush();
}

// The libraries that put libfiu's failure points under a program, as
// fiu-run does, with the FFmpeg this test runs with before them: a rule
// that names an FFmpeg function (enable_stack_by_name) finds it at the
// start, before the player loads it.
QString faultPreload() {
  Dl_info info{};
  const QString ffmpeg =
      dladdr(reinterpret_cast<void *>(&avformat_open_input), &info) && info.dli_fname
          ? QString::fromLocal8Bit(info.dli_fname) + ' '
          : QString();
  return ffmpeg + "/usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so";
}

}  // namespace

class TstPlayProbe : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_recorded;

  QString m_sound, m_long, m_noisyAvi, m_noisyAviNoIndex;

  QStringList probe(const QStringList &args, int *exitCode, QString *errors = nullptr,
                    const QString &faults = QString()) {
    QProcess process;
    if (!faults.isEmpty()) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("LD_PRELOAD"), faultPreload());
      environment.insert(QStringLiteral("FIU_ENABLE"), faults);
      process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(ZORV_RUN_DIR "/bin/play-probe"), args);
    if (!process.waitForFinished(60000)) return {};
    *exitCode = process.exitCode();
    if (errors) *errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

  static bool writeClip(const QString &path, int frames) {
    testmedia::ClipParams clip;
    clip.frames = frames;
    clip.gop = 25;
    return testmedia::writeRawFile(path.toStdString(), testmedia::encodeClip(clip), false);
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

    m_sound = m_dir.filePath("sound.h264");
    m_long = m_dir.filePath("long.h264");
    QVERIFY(writeClip(m_sound, kSoundFrames));
    QVERIFY(writeClip(m_long, kLongFrames));

    testmedia::ClipParams noisy;
    noisy.frames = kNoisyFrames;
    noisy.gop = 25;
    noisy.draw = playertest::noisePicture;
    m_noisyAvi = m_dir.filePath("noisy.avi");
    m_noisyAviNoIndex = m_dir.filePath("noisy-no-index.avi");
    QVERIFY(testmedia::writeAviFile(m_noisyAvi.toStdString(), testmedia::encodeClip(noisy),
                                    noisy.width, noisy.height, noisy.fps));
    QVERIFY(cutBeforeIndex(m_noisyAvi, m_noisyAviNoIndex));
  }

  // A raw file of one picture, and one whose first picture is larger than
  // the first read of the file, are played whole.
  void rawFileOfAnyFirstPicture_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<QSize>("size");
    QTest::newRow("one picture") << 1 << QSize(352, 288);
    QTest::newRow("first picture over 1 MB") << 4 << QSize(1920, 1080);
  }
  void rawFileOfAnyFirstPicture() {
    QFETCH(int, frames);
    QFETCH(QSize, size);
    testmedia::ClipParams clip;
    clip.frames = frames;
    clip.width = size.width();
    clip.height = size.height();
    if (size.width() > 1000) clip.draw = playertest::noisePicture;
    const std::vector<testmedia::Packet> packets = testmedia::encodeClip(clip);
    QCOMPARE(int(packets.size()), frames);
    if (size.width() > 1000) QVERIFY(packets.front().data.size() > 1024 * 1024);
    const QString raw = m_dir.filePath(QStringLiteral("first%1.h264").arg(frames));
    QVERIFY(testmedia::writeRawFile(raw.toStdString(), packets, false));
    int exitCode = -1;
    const QStringList lines = probe({raw}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines, QStringList({QStringLiteral("size %1x%2 at frame 0")
                                     .arg(size.width())
                                     .arg(size.height()),
                                 QStringLiteral("frames=%1").arg(frames)}));
  }

  // Reads that fail now and then (EIO) are tried again: the file plays
  // whole, an AVI's demuxer's reads as well as the units'.
  void passingReadErrorsAreTriedAgain_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frames");
    QTest::newRow("raw file") << "sound.h264" << kSoundFrames;
    QTest::newRow("AVI") << "noisy.avi" << kNoisyFrames;
    QTest::newRow("AVI read through, without its index") << "noisy-no-index.avi" << kNoisyFrames;
  }
  void passingReadErrorsAreTriedAgain() {
    QFETCH(QString, name);
    QFETCH(int, frames);
    int exitCode = -1;
    QString errors;
    const QStringList lines =
        probe({m_dir.filePath(name)}, &exitCode, &errors,
              QStringLiteral("enable_random name=posix/io/rw/*,probability=0.05,") + kEio);
    QCOMPARE(errors, QString());
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines.last(), QStringLiteral("frames=%1").arg(frames));
  }

  // A file whose reads keep failing is neither played as ended nor refused
  // as damaged: it is told once as unreadable, naming it and the error.
  // An AVI's demuxer reads its header and index at the open: every read it
  // makes fails, the player's own look at the file's first bytes does not.
  void unreadableFileIsToldSo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("faults");
    QTest::newRow("raw file") << "sound.h264"
                              << QStringLiteral("enable name=posix/io/rw/pread,") + kEio;
    QTest::newRow("AVI") << "noisy.avi"
                         << QStringLiteral(
                                "enable_stack_by_name name=posix/io/rw/*,"
                                "func_name=avformat_open_input,") +
                                kEio;
  }
  void unreadableFileIsToldSo() {
    QFETCH(QString, name);
    QFETCH(QString, faults);
    const QString path = m_dir.filePath(name);
    int exitCode = -1;
    QString errors;
    probe({path}, &exitCode, &errors, faults);
    QCOMPARE(exitCode, 1);
    QCOMPARE(errors.count(QStringLiteral("play-probe: ")), 1);
    QVERIFY2(errors.contains(QStringLiteral("cannot open %1: could not be read: %2")
                                 .arg(path, QString::fromLocal8Bit(strerror(EIO)))),
             qPrintable(errors));
  }

  void fileThatFailsWhilePlayingIsToldSo() {
    QProcess process;
    process.start(QStringLiteral("fiu-run"),
                  {"-x", QStringLiteral(ZORV_RUN_DIR "/bin/play-probe"), m_long});
    QVERIFY(process.waitForStarted());
    // Its first picture shown, the disk fails for good.
    while (!process.canReadLine() && process.state() == QProcess::Running)
      process.waitForReadyRead(1000);
    QCOMPARE(process.readLine(), QByteArray("size 352x288 at frame 0\n"));
    QCOMPARE(QProcess::execute(QStringLiteral("fiu-ctrl"),
                               {"-c", QStringLiteral("enable name=posix/io/rw/pread,") + kEio,
                                QString::number(process.processId())}),
             0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(errors.count(QStringLiteral("play-probe: ")), 1);
    QVERIFY2(errors.contains(QStringLiteral("play-probe: %1 could not be read: %2")
                                 .arg(m_long, QString::fromLocal8Bit(strerror(EIO)))),
             qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("cut short")), qPrintable(errors));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.last().startsWith(QStringLiteral("frames=")));
    QVERIFY2(lines.last().mid(7).toInt() < kLongFrames, qPrintable(lines.last()));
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
