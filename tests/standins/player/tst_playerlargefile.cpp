// Large local files: opening one reads little of it on the caller's thread,
// playing one holds little of it in memory, and a file of millions of tiny
// units keeps a compact index.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "playerfixture.h"

using playertest::Collector;
using playertest::sdk;

namespace {
constexpr int kWaitMs = 30000;
constexpr int kFrames = 30;
// Filler data behind each unit, so that a file is large with few units.
constexpr int kFillerBytes = 60 * 1024;
constexpr int kRepeats = 100;  // 3000 units, some 180 MB

// Bytes this thread has read through system calls so far.
qint64 threadReadBytes() {
  QFile io(QStringLiteral("/proc/thread-self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

// The process's resident memory.
qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

bool ffmpeg(const QStringList &arguments) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The unit followed by a filler NAL unit (type 12), which decoders skip.
std::vector<uint8_t> padded(const std::vector<uint8_t> &unit) {
  std::vector<uint8_t> out = unit;
  out.insert(out.end(), {0, 0, 0, 1, 0x0C});
  out.insert(out.end(), kFillerBytes, 0xFF);
  out.push_back(0x80);
  return out;
}
}  // namespace

class TstPlayerLargeFile : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  qint64 m_rawSize = 0, m_aviSize = 0;

 private slots:
  void initTestCase() {
    QVERIFY(sdk().handle);
    testmedia::ClipParams clip;
    clip.frames = kFrames;
    clip.gop = 10;
    std::vector<testmedia::Packet> packets = testmedia::encodeClip(clip);
    QCOMPARE(int(packets.size()), kFrames);
    for (testmedia::Packet &p : packets) p.data = padded(p.data);
    // The raw file written a clip at a time; the AVI repeated from a short
    // one by ffmpeg, as an operator's long clip is made of many units.
    QFile raw(m_dir.filePath("large.h264"));
    QVERIFY(raw.open(QIODevice::WriteOnly));
    for (int r = 0; r < kRepeats; ++r)
      for (const auto &p : packets)
        QVERIFY(raw.write(reinterpret_cast<const char *>(p.data.data()), qint64(p.data.size())) ==
                qint64(p.data.size()));
    raw.close();
    m_rawSize = raw.size();
    const QString shortAvi = m_dir.filePath("short.avi");
    QVERIFY(testmedia::writeAviFile(shortAvi.toStdString(), packets, 352, 288, 25));
    QVERIFY(ffmpeg({"-stream_loop", QString::number(kRepeats - 1), "-i", shortAvi, "-c", "copy",
                    m_dir.filePath("large.avi")}));
    m_aviSize = QFileInfo(m_dir.filePath("large.avi")).size();
    QVERIFY2(m_aviSize > 100 * 1024 * 1024, qPrintable(QString::number(m_aviSize)));
  }

  // The caller's thread reads the file's beginning only, and playing it
  // holds a small part of it: units are read as they are played.
  void largeFileIsNeitherReadAtOpenNorHeld_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("AVI") << "large.avi" << 20;
    QTest::newRow("raw") << "large.h264" << 22;
  }
  void largeFileIsNeitherReadAtOpenNorHeld() {
    QFETCH(QString, name);
    QFETCH(int, port);
    const QString path = m_dir.filePath(name);
    const qint64 size = QFileInfo(path).size();
    Collector c;
    const qint64 residentBefore = residentBytes();
    const qint64 readBefore = threadReadBytes();
    QVERIFY(residentBefore > 0 && readBefore >= 0);
    QVERIFY(sdk().OpenFileEx(port, path.toUtf8().constData(), playertest::fileRefCallback,
                             playertest::displayCallback, &c));
    const qint64 readAtOpen = threadReadBytes() - readBefore;
    QVERIFY2(readAtOpen < size / 20, qPrintable(QStringLiteral("%1 of %2 bytes read at open")
                                                     .arg(readAtOpen)
                                                     .arg(size)));
    QVERIFY(sdk().StartPlay(port, 0));
    QTRY_VERIFY_WITH_TIMEOUT(c.pictures.load() >= 3, kWaitMs);
    // The whole index, found behind the playback, is held too.
    QTRY_COMPARE_WITH_TIMEOUT(c.fileRefs.load(), 1, kWaitMs);
    const qint64 grown = residentBytes() - residentBefore;
    QVERIFY(sdk().StopPlay(port));
    QVERIFY(sdk().CloseFile(port));
    QVERIFY2(grown < size / 8,
             qPrintable(QStringLiteral("grew by %1 bytes playing %2").arg(grown).arg(size)));
  }

  // A raw file's first picture comes before its whole index, which grows
  // behind the playback; a seek past what is indexed is taken once the
  // index reaches it, the caller answered at once meanwhile.
  void largeRawFilePlaysBeforeItsIndexIsWhole() {
    const QString path = m_dir.filePath("large.h264");
    Collector c;
    QVERIFY(sdk().OpenFileEx(23, path.toUtf8().constData(), playertest::fileRefCallback,
                             playertest::displayCallback, &c));
    QVERIFY(sdk().StartPlay(23, 0));
    QTRY_VERIFY_WITH_TIMEOUT(c.pictures.load() >= 1, kWaitMs);
    QCOMPARE(c.refsAtFirstPicture.load(), 0);
    QVERIFY(sdk().SetPlayPos(23, 0.9f));
    const float asked = sdk().GetPlayPos(23);
    QVERIFY2(asked >= 0.9f && asked < 0.91f, qPrintable(QString::number(double(asked))));
    const int before = c.pictures.load();
    QTRY_VERIFY_WITH_TIMEOUT(c.pictures.load() > before + 2, kWaitMs);
    const float played = sdk().GetPlayPos(23);
    QVERIFY2(played >= 0.9f && played < 0.95f, qPrintable(QString::number(double(played))));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileRefs.load(), 1, kWaitMs);
    QVERIFY(sdk().StopPlay(23));
    QVERIFY(sdk().CloseFile(23));
  }

  // Millions of units of a few bytes each: the index costs less than the
  // file itself, not tens of bytes a unit.
  void manyTinyUnitsKeepACompactIndex() {
    const QString path = m_dir.filePath("tiny.h264");
    constexpr int kUnits = 3000000;
    const QByteArray unit("\0\0\0\1\x65\x88\x84\x21", 8);
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QByteArray block;
      for (int i = 0; i < 100000; ++i) block += unit;
      for (int i = 0; i < kUnits / 100000; ++i) QVERIFY(f.write(block) == block.size());
    }
    const qint64 size = QFileInfo(path).size();
    Collector c;
    const qint64 residentBefore = residentBytes();
    QVERIFY(sdk().OpenFileEx(21, path.toUtf8().constData(), playertest::fileRefCallback,
                             playertest::displayCallback, &c));
    QVERIFY(sdk().PlayPause(21, 1));
    QVERIFY(sdk().StartPlay(21, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileRefs.load(), 1, kWaitMs);
    const qint64 grown = residentBytes() - residentBefore;
    // Every unit was found: the last one is half way at the middle.
    QVERIFY(sdk().SetPlayPos(21, 0.5f));
    QTRY_COMPARE_WITH_TIMEOUT(sdk().GetPlayPos(21), float(kUnits / 2 + 1) / kUnits, kWaitMs);
    QVERIFY(sdk().StopPlay(21));
    QVERIFY(sdk().CloseFile(21));
    QVERIFY2(grown < size,
             qPrintable(QStringLiteral("grew by %1 bytes indexing %2").arg(grown).arg(size)));
  }
};

QTEST_GUILESS_MAIN(TstPlayerLargeFile)
#include "tst_playerlargefile.moc"
