// Local files: the three file forms, position, stepping and seeking.
#include <QDir>
#include <QProcess>
#include <cerrno>
#include <QTemporaryDir>
#include <QtTest>

#include "h264units.h"
#include "filesizelimit.h"
#include "playerfixture.h"

extern "C" {
#include <libavformat/avformat.h>
}

using playertest::Collector;
using playertest::sdk;

namespace {
constexpr int kFrames = 30;
constexpr int kWaitMs = 10000;

// Runs ffmpeg (quiet, overwriting) with `arguments`; true when it succeeded.
bool ffmpeg(const QStringList &arguments) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The NAL units of an Annex-B access unit: (first byte, size) each.
std::vector<std::pair<size_t, size_t>> nalUnits(const std::vector<uint8_t> &unit) {
  std::vector<size_t> starts;  // first byte after each start code
  for (size_t i = 0; i + 2 < unit.size(); ++i)
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) starts.push_back(i + 3);
  std::vector<std::pair<size_t, size_t>> nals;
  for (size_t n = 0; n < starts.size(); ++n) {
    size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : unit.size();
    while (end > starts[n] && unit[end - 1] == 0) --end;  // a 4-byte start code's zero
    nals.emplace_back(starts[n], end - starts[n]);
  }
  return nals;
}

// The unit with each NAL unit behind its 4-byte big-endian length instead
// of a start code, as MP4 stores them.
std::vector<uint8_t> lengthPrefixed(const std::vector<uint8_t> &unit) {
  std::vector<uint8_t> out;
  for (const auto &nal : nalUnits(unit)) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(nal.second >> shift));
    out.insert(out.end(), unit.begin() + long(nal.first),
               unit.begin() + long(nal.first + nal.second));
  }
  return out;
}

// The unit's parameter sets (SPS, PPS) in start-code form.
std::vector<uint8_t> parameterSets(const std::vector<uint8_t> &unit) {
  std::vector<uint8_t> out;
  for (const auto &nal : nalUnits(unit)) {
    const int type = unit[nal.first] & 0x1F;
    if (type != 7 && type != 8) continue;
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), unit.begin() + long(nal.first),
               unit.begin() + long(nal.first + nal.second));
  }
  return out;
}

// The picture size an AVI file's header gives, as its demuxer reads it
// (the stream's own parameter sets are not looked at).
QSize aviHeaderSize(const QString &path) {
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0) return {};
  QSize size;
  if (format->nb_streams > 0)
    size = QSize(format->streams[0]->codecpar->width, format->streams[0]->codecpar->height);
  avformat_close_input(&format);
  return size;
}
}  // namespace

class TstPlayerFile : public QObject {
  Q_OBJECT
  std::vector<testmedia::Packet> m_packets;
  QVector<uint64_t> m_reference;
  QTemporaryDir m_dir;
  QString m_raw, m_rawHeader, m_avi;

  uint64_t lastChecksum(Collector &c) {
    QMutexLocker locker(&c.lock);
    return c.checksums.isEmpty() ? 0 : c.checksums.back();
  }

 private slots:
  void initTestCase() {
    QVERIFY(sdk().handle);
    testmedia::ClipParams clip;
    clip.frames = kFrames;
    clip.gop = 10;
    m_packets = testmedia::encodeClip(clip);
    QCOMPARE(int(m_packets.size()), kFrames);
    for (const auto &picture : testmedia::referenceDecode(m_packets))
      m_reference.push_back(testmedia::checksum(picture.data(), picture.size()));
    m_raw = m_dir.filePath("plain.h264");
    m_rawHeader = m_dir.filePath("header.h264");
    m_avi = m_dir.filePath("clip.avi");
    QVERIFY(testmedia::writeRawFile(m_raw.toStdString(), m_packets, false));
    QVERIFY(testmedia::writeRawFile(m_rawHeader.toStdString(), m_packets, true));
    QVERIFY(testmedia::writeAviFile(m_avi.toStdString(), m_packets, 352, 288, 25));
    // As an operator makes one from a camera's MP4: `ffmpeg -i a.mp4 -c copy
    // a.avi` keeps the MP4's length-prefixed units (avc1) and its header.
    const QString mp4 = m_dir.filePath("camera.mp4");
    QVERIFY(ffmpeg({"-f", "h264", "-framerate", "25", "-i", m_raw, "-c", "copy", mp4}));
    QVERIFY(ffmpeg({"-i", mp4, "-c", "copy", m_dir.filePath("copied.avi")}));
    // Annex B allows zero bytes before the first start code.
    QFile zeros(m_dir.filePath("zeros.h264"));
    QVERIFY(zeros.open(QIODevice::WriteOnly));
    zeros.write(QByteArray(7, '\0'));
    for (const auto &p : m_packets)
      zeros.write(reinterpret_cast<const char *>(p.data.data()), qint64(p.data.size()));
  }

  void accessUnitsAreFound() {
    std::vector<uint8_t> bytes;
    for (const auto &p : m_packets) bytes.insert(bytes.end(), p.data.begin(), p.data.end());
    const auto units = player::splitAccessUnits(bytes.data(), bytes.size());
    QCOMPARE(int(units.size()), kFrames);
    size_t offset = 0;
    for (size_t i = 0; i < units.size(); ++i) {
      QCOMPARE(units[i].offset, offset);
      QCOMPARE(units[i].size, m_packets[i].data.size());
      QCOMPARE(units[i].key, m_packets[i].key);
      offset += units[i].size;
    }
  }

  void filePlaysToOneFileEnd_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("raw") << "plain.h264";
    QTest::newRow("raw with 264DV header") << "header.h264";
    QTest::newRow("AVI") << "clip.avi";
    QTest::newRow("AVI of length-prefixed units") << "copied.avi";
    QTest::newRow("raw after zero bytes") << "zeros.h264";
  }
  void filePlaysToOneFileEnd() {
    QFETCH(QString, name);
    const QByteArray path = m_dir.filePath(name).toUtf8();
    Collector c;
    QVERIFY(sdk().OpenFileEx(10, path.constData(), playertest::fileRefCallback,
                             playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(10, playertest::fileEndCallback, &c));
    QCOMPARE(sdk().GetPlayPos(10), 0.0f);
    for (int i = 0; i < 6; ++i) sdk().PlayFast(10);  // beyond the fastest is harmless
    QVERIFY(sdk().StartPlay(10, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QCOMPARE(sdk().GetPlayPos(10), 1.0f);
    QVERIFY(sdk().RefreshPlay(10));  // shows the last picture again, no second end
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames + 1, kWaitMs);
    QVERIFY(sdk().StopPlay(10));
    QVERIFY(sdk().CloseFile(10));
    QCOMPARE(c.fileEnds.load(), 1);
    QCOMPARE(c.checksums.mid(0, kFrames), m_reference);
    QCOMPARE(c.checksums.at(kFrames), m_reference.last());
    // A crash on the port's thread still leaves its dump.
    QCOMPARE(c.withoutSignalStack.load(), 0);
  }

  void fileEndBeforeCallbackIsSetIsReportedOnce() {
    // The engine starts the file and only then sets the file-end callback.
    Collector c;
    QVERIFY(
        sdk().OpenFileEx(14, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(14));
    QVERIFY(sdk().StartPlay(14, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sdk().GetPlayPos(14), 1.0f, kWaitMs);
    QVERIFY(sdk().SetFileEndCallBack(14, playertest::fileEndCallback, &c));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().SetFileEndCallBack(14, playertest::fileEndCallback, &c));
    QVERIFY(sdk().StopPlay(14));
    QVERIFY(sdk().CloseFile(14));
    QCOMPARE(c.fileEnds.load(), 1);
  }

  void closeFromCallbackWhileAnotherThreadStops() {
    Collector c;
    c.delayMs = 100;
    c.stopOnPicture = 1;
    QVERIFY(
        sdk().OpenFileEx(15, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().StartPlay(15, 0));
    QTRY_VERIFY_WITH_TIMEOUT(c.inCallback.load(), kWaitMs);
    // Joins the thread while its callback closes the port.
    QVERIFY(sdk().StopPlay(15));
    QVERIFY(!c.inCallback.load());
    QVERIFY(c.stopCalled.load());
    QCOMPARE(c.pictures.load(), 1);
    QVERIFY(!sdk().CloseFile(15));
    Collector again;
    QVERIFY(sdk().OpenFileEx(15, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback,
                             &again));
    QVERIFY(sdk().CloseFile(15));
  }

  void closingFromFileEndCallback() {
    Collector c;
    c.closeOnFileEnd = true;
    QVERIFY(
        sdk().OpenFileEx(13, m_avi.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(13, playertest::fileEndCallback, &c));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(13));
    QVERIFY(sdk().StartPlay(13, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!c.inCallback.load(), kWaitMs);
    QCOMPARE(c.pictures.load(), kFrames);
    QVERIFY(!sdk().CloseFile(13));  // already closed by the callback
    // The port takes the next file once the old thread has gone.
    Collector again;
    QVERIFY(sdk().OpenFileEx(13, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback,
                             &again));
    QVERIFY(sdk().CloseFile(13));
  }

  void missingOrForeignFileFails() {
    Collector c;
    QVERIFY(!sdk().OpenFileEx(11, m_dir.filePath("none.h264").toUtf8().constData(), nullptr,
                              playertest::displayCallback, &c));
    const QString text = m_dir.filePath("text.h264");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no pictures here");
    f.close();
    QVERIFY(
        !sdk().OpenFileEx(11, text.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(!sdk().OpenFileEx(11, nullptr, nullptr, playertest::displayCallback, &c));
  }

  // Why a file is refused is kept on the port for whoever tells it: a file
  // that is not there, one that is no record file, one that cannot be read.
  void refusedFileSaysWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "none.h264" << int(playapi::kFileMissing) << ENOENT;
    QTest::newRow("in a missing folder") << "none/x.h264" << int(playapi::kFileMissing) << ENOENT;
    QTest::newRow("not a record file") << "words.h264" << int(playapi::kFileNotRecord) << 0;
    QTest::newRow("a folder") << "folder.h264" << int(playapi::kFileUnreadable) << EISDIR;
  }
  void refusedFileSaysWhy() {
    QFETCH(QString, name);
    QFETCH(int, cause);
    QFETCH(int, error);
    QFile words(m_dir.filePath("words.h264"));
    QVERIFY(words.open(QIODevice::WriteOnly));
    QVERIFY(words.write("no pictures here") > 0);
    words.close();
    QVERIFY(QDir(m_dir.path()).mkpath("folder.h264"));
    Collector c;
    QVERIFY(!sdk().OpenFileEx(11, m_dir.filePath(name).toUtf8().constData(), nullptr,
                              playertest::displayCallback, &c));
    playapi::FileFault fault{-1, -1};
    LONG size = 0;
    QVERIFY(sdk().QueryInfo(11, playapi::kInfoFileFault, reinterpret_cast<char *>(&fault),
                            sizeof fault, &size));
    QCOMPARE(int(size), int(sizeof fault));
    QCOMPARE(int(fault.cause), cause);
    QCOMPARE(int(fault.error), error);
    // A file that opens clears it.
    QVERIFY(sdk().OpenFileEx(11, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback,
                             &c));
    QVERIFY(sdk().QueryInfo(11, playapi::kInfoFileFault, reinterpret_cast<char *>(&fault),
                            sizeof fault, &size));
    QCOMPARE(int(fault.cause), int(playapi::kFileSound));
    QVERIFY(sdk().CloseFile(11));
  }

  // FFmpeg decodes a raw file of a single picture, and one whose first
  // picture is larger than the first read of the file (a noisy 1080p scene
  // at high quality): both open and play every picture.
  void rawFileOfAnyFirstPicturePlays_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("noisy");
    QTest::newRow("one picture") << 1 << false;
    QTest::newRow("one noisy picture") << 1 << true;
    QTest::newRow("first picture over 1 MB") << 3 << true;
  }
  void rawFileOfAnyFirstPicturePlays() {
    QFETCH(int, frames);
    QFETCH(bool, noisy);
    testmedia::ClipParams clip;
    clip.frames = frames;
    if (noisy) {
      clip.width = 1920;
      clip.height = 1080;
      clip.draw = playertest::noisePicture;
    }
    const std::vector<testmedia::Packet> packets = testmedia::encodeClip(clip);
    QCOMPARE(int(packets.size()), frames);
    if (noisy)
      QVERIFY2(packets.front().data.size() > 1024 * 1024,
               qPrintable(QString::number(packets.front().data.size())));
    QVector<uint64_t> reference;
    for (const auto &picture : testmedia::referenceDecode(packets))
      reference.push_back(testmedia::checksum(picture.data(), picture.size()));
    QCOMPARE(reference.size(), frames);
    const QString path = m_dir.filePath(QStringLiteral("first%1%2.h264").arg(frames).arg(noisy));
    QVERIFY(testmedia::writeRawFile(path.toStdString(), packets, false));
    Collector c;
    QVERIFY(sdk().OpenFileEx(14, path.toUtf8().constData(), playertest::fileRefCallback,
                             playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(14, playertest::fileEndCallback, &c));
    QVERIFY(sdk().StartPlay(14, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopPlay(14));
    QVERIFY(sdk().CloseFile(14));
    QCOMPARE(c.checksums, reference);
  }

  // Another container's start codes are not units: such a file is refused
  // by what it begins with, whatever its name says.
  void otherContainersAreRefused_data() {
    QTest::addColumn<QString>("muxer");
    QTest::newRow("MPEG-TS") << "mpegts";
    QTest::newRow("MP4") << "mp4";
  }
  void otherContainersAreRefused() {
    QFETCH(QString, muxer);
    const QString path = m_dir.filePath(muxer + ".h264");
    QVERIFY(testmedia::writeContainerFile(path.toStdString(), muxer.toLatin1().constData(),
                                          m_packets, 352, 288, 25));
    Collector c;
    QVERIFY(
        !sdk().OpenFileEx(13, path.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
  }

  // Length-prefixed units behind a header that is not in the MP4 form (here
  // the parameter sets in start-code form) cannot be rewritten: the decoder
  // would find no picture in them. Refused at open, never played empty.
  void unitsWithoutStartCodesAreRefused() {
    std::vector<testmedia::Packet> prefixed = m_packets;
    for (testmedia::Packet &p : prefixed) p.data = lengthPrefixed(p.data);
    const std::vector<uint8_t> header = parameterSets(m_packets.front().data);
    QVERIFY(!header.empty());
    const QString path = m_dir.filePath("prefixed.avi");
    QVERIFY(testmedia::writeContainerFile(path.toStdString(), "avi", prefixed, 352, 288, 25, "avc1",
                                          &header));
    Collector c;
    QVERIFY(
        !sdk().OpenFileEx(16, path.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(!sdk().StartPlay(16, 0));
    QCOMPARE(c.pictures.load(), 0);
  }

  // Units that decode to no picture are not paced: a file of thousands of
  // empty IDR units ahead of a clip reaches the clip at once, not after
  // 2000 / 25 fps = 80 s. (The wait below is only an upper bound.)
  void unitsWithoutAPictureAreNotPaced() {
    const QString path = m_dir.filePath("empty_units.h264");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 2000; ++i) f.write(QByteArray("\0\0\0\1\x65\x80", 6));
    for (const auto &p : m_packets)
      f.write(reinterpret_cast<const char *>(p.data.data()), qint64(p.data.size()));
    f.close();
    Collector c;
    QVERIFY(
        sdk().OpenFileEx(14, path.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(14, playertest::fileEndCallback, &c));
    QVERIFY(sdk().StartPlay(14, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, 20000);
    QCOMPARE(c.pictures.load(), kFrames);
    QVERIFY(sdk().StopPlay(14));
    QVERIFY(sdk().CloseFile(14));
  }

  void stepAndSeek() {
    Collector c;
    QVERIFY(
        sdk().OpenFileEx(12, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().PlayPause(12, 1));
    QVERIFY(sdk().StartPlay(12, 0));
    for (int i = 1; i <= 3; ++i) {
      QVERIFY(sdk().PlayOneByOneForhead(12));
      QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), i, kWaitMs);
    }
    QCOMPARE(c.checksums, m_reference.mid(0, 3));
    QCOMPARE(sdk().GetPlayPos(12), 3.0f / kFrames);
    QVERIFY(sdk().PlayOneByOneBack(12));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), 4, kWaitMs);
    QCOMPARE(lastChecksum(c), m_reference[1]);
    // Half way: picture 15, decoded from the key picture before it.
    QVERIFY(sdk().SetPlayPos(12, 0.5f));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), 5, kWaitMs);
    QCOMPARE(lastChecksum(c), m_reference[15]);
    QCOMPARE(sdk().GetPlayPos(12), 16.0f / kFrames);
    QVERIFY(sdk().StopPlay(12));
    QVERIFY(sdk().CloseFile(12));
  }

  // A file that another process cuts short, empties or removes while it
  // plays ends its playback where it now ends, once, as its end does; the
  // pictures shown are the file's own, a clip cut from it meanwhile holds
  // them, and the process lives on. An AVI file is read as it plays, as a
  // raw one is; a removed file stays readable until it is closed and plays
  // to its end.
  void fileCutWhilePlayingEndsThere_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("keep");  // thirds of the file kept; -1 removed
    QTest::addColumn<bool>("seek");  // a seek past the cut before it plays on
    QTest::addColumn<bool>("whole");  // every picture is shown
    QTest::newRow("raw cut to a third") << "plain.h264" << 1 << false << false;
    QTest::newRow("raw with header emptied") << "header.h264" << 0 << false << false;
    QTest::newRow("raw cut, then a seek past the cut") << "header.h264" << 1 << true << false;
    QTest::newRow("raw removed") << "plain.h264" << -1 << false << true;
    QTest::newRow("AVI cut to a third") << "clip.avi" << 1 << false << false;
    QTest::newRow("AVI removed") << "copied.avi" << -1 << false << true;
  }
  void fileCutWhilePlayingEndsThere() {
    QFETCH(QString, source);
    QFETCH(int, keep);
    QFETCH(bool, seek);
    QFETCH(bool, whole);
    constexpr int kShownBefore = 3;
    const QString path = m_dir.filePath(QStringLiteral("cut-") + source);
    QFile::remove(path);
    QVERIFY(QFile::copy(m_dir.filePath(source), path));
    Collector c;
    QVERIFY(
        sdk().OpenFileEx(17, path.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(17, playertest::fileEndCallback, &c));
    QVERIFY(sdk().PlayPause(17, 1));
    QVERIFY(sdk().StartPlay(17, 0));
    const QString clip =
        m_dir.filePath(QStringLiteral("clip of %1.h264").arg(QTest::currentDataTag()));
    QVERIFY(sdk().StartDataRecord(17, clip.toUtf8().constData(), 0));
    for (int i = 1; i <= kShownBefore; ++i) {
      QVERIFY(sdk().PlayOneByOneForhead(17));
      QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), i, kWaitMs);
    }
    if (keep < 0)
      QVERIFY(QFile::remove(path));
    else
      QVERIFY(QFile::resize(path, QFileInfo(path).size() * keep / 3));
    if (seek) QVERIFY(sdk().SetPlayPos(17, 0.9f));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(17));
    QVERIFY(sdk().PlayPause(17, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QCOMPARE(sdk().GetPlayPos(17), 1.0f);
    QVERIFY(sdk().StopDataRecord(17));
    QVERIFY(sdk().StopPlay(17));
    QVERIFY(sdk().CloseFile(17));
    QCOMPARE(c.fileEnds.load(), 1);
    QVERIFY(c.checksums.size() >= kShownBefore);
    if (whole) {
      QCOMPARE(c.checksums, m_reference);
    } else {
      QVERIFY2(c.checksums.size() < kFrames, qPrintable(QString::number(c.checksums.size())));
      QCOMPARE(c.checksums, m_reference.mid(0, c.checksums.size()));
    }

    Collector played;
    QVERIFY(sdk().OpenFileEx(18, clip.toUtf8().constData(), nullptr, playertest::displayCallback,
                             &played));
    QVERIFY(sdk().SetFileEndCallBack(18, playertest::fileEndCallback, &played));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(18));
    QVERIFY(sdk().StartPlay(18, 0));
    QTRY_COMPARE_WITH_TIMEOUT(played.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopPlay(18));
    QVERIFY(sdk().CloseFile(18));
    QCOMPARE(played.checksums, c.checksums);
  }

  // An AVI cut short before its index (a clip whose writer ended early) plays
  // the units it holds, and a seek in it decodes from a true key picture.
  void aviWithoutItsIndexPlaysWhatItHolds() {
    const QString path = m_dir.filePath("no-index.avi");
    QFile::remove(path);
    QVERIFY(QFile::copy(m_avi, path));
    QVERIFY(QFile::resize(path, QFileInfo(path).size() * 2 / 3));
    Collector c;
    QVERIFY(
        sdk().OpenFileEx(19, path.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(19, playertest::fileEndCallback, &c));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(19));
    QVERIFY(sdk().StartPlay(19, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    const int held = c.pictures.load();
    QVERIFY2(held > 16 && held < kFrames, qPrintable(QString::number(held)));
    // The cut may fall inside the last unit: its picture is not compared.
    QCOMPARE(c.checksums.mid(0, held - 1), m_reference.mid(0, held - 1));
    // Unit 15 lies after the key unit 10: decoded from there, not from itself.
    QVERIFY(sdk().PlayPause(19, 1));
    QVERIFY(sdk().SetPlayPos(19, 15.0f / float(held)));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), held + 1, kWaitMs);
    QCOMPARE(lastChecksum(c), m_reference[15]);
    QVERIFY(sdk().StopPlay(19));
    QVERIFY(sdk().CloseFile(19));
  }

  // A record of a played file holds the pictures played while it ran, from
  // the first key picture on, and plays back as they were shown.
  void recordOfAPlayedFileHoldsWhatWasPlayed_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("stepsBefore");  // pictures shown before the record starts
    QTest::addColumn<int>("first");        // the record's first picture
    QTest::newRow("raw file to raw record") << "header.h264" << 0 << 0 << 0;
    QTest::newRow("raw file to AVI record") << "plain.h264" << 1 << 0 << 0;
    QTest::newRow("AVI file to raw record") << "clip.avi" << 0 << 0 << 0;
    QTest::newRow("AVI file to AVI record") << "clip.avi" << 1 << 0 << 0;
    QTest::newRow("started mid-group, raw") << "plain.h264" << 0 << 13 << 20;
    QTest::newRow("started mid-group, AVI") << "clip.avi" << 1 << 13 << 20;
  }
  void recordOfAPlayedFileHoldsWhatWasPlayed() {
    QFETCH(QString, source);
    QFETCH(int, fileType);
    QFETCH(int, stepsBefore);
    QFETCH(int, first);
    const QString record =
        m_dir.filePath(QStringLiteral("cut%1.%2").arg(QTest::currentDataTag()).arg(fileType));
    Collector c;
    QVERIFY(sdk().OpenFileEx(15, m_dir.filePath(source).toUtf8().constData(), nullptr,
                             playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(15, playertest::fileEndCallback, &c));
    QVERIFY(sdk().PlayPause(15, 1));
    QVERIFY(sdk().StartPlay(15, 0));
    for (int i = 1; i <= stepsBefore; ++i) {
      QVERIFY(sdk().PlayOneByOneForhead(15));
      QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), i, kWaitMs);
    }
    QVERIFY(sdk().StartDataRecord(15, record.toUtf8().constData(), fileType));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(15));
    QVERIFY(sdk().PlayPause(15, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopDataRecord(15));
    QVERIFY(sdk().StopPlay(15));
    QVERIFY(sdk().CloseFile(15));
    QCOMPARE(c.checksums, m_reference);

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(12);
    QVERIFY2(fileType == 1 ? head.startsWith("RIFF") && head.mid(8, 4) == "AVI "
                           : head.startsWith("264DV"),
             head.toHex().constData());
    QVERIFY2(file.size() > 5, qPrintable(QStringLiteral("%1 bytes").arg(file.size())));
    file.close();
    Collector played;
    QVERIFY(sdk().OpenFileEx(16, record.toUtf8().constData(), nullptr,
                             playertest::displayCallback, &played));
    QVERIFY(sdk().SetFileEndCallBack(16, playertest::fileEndCallback, &played));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(16));
    QVERIFY(sdk().StartPlay(16, 0));
    QTRY_COMPARE_WITH_TIMEOUT(played.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopPlay(16));
    QVERIFY(sdk().CloseFile(16));
    QCOMPARE(played.checksums, m_reference.mid(first));
  }

  // A file whose first picture comes out of the decoder late (B pictures
  // hold it back) is recorded on a port that played a larger file before:
  // the AVI record's header gives the size of the file it records.
  void aviRecordHasThePlayingFilesSize() {
    testmedia::ClipParams small;
    small.width = 176;
    small.height = 144;
    small.frames = kFrames;
    small.gop = 10;
    small.bFrames = 2;
    const QString later = m_dir.filePath(QStringLiteral("small-b.h264"));
    QVERIFY(testmedia::writeRawFile(later.toStdString(), testmedia::encodeClip(small), true));
    const QString record = m_dir.filePath(QStringLiteral("after-another.avi"));
    Collector before;
    QVERIFY(sdk().OpenFileEx(18, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback,
                             &before));
    QVERIFY(sdk().SetFileEndCallBack(18, playertest::fileEndCallback, &before));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(18));
    QVERIFY(sdk().StartPlay(18, 0));
    QTRY_COMPARE_WITH_TIMEOUT(before.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopPlay(18));
    QVERIFY(sdk().CloseFile(18));
    QCOMPARE(QSize(before.width, before.height), QSize(352, 288));

    Collector c;
    QVERIFY(
        sdk().OpenFileEx(18, later.toUtf8().constData(), nullptr, playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(18, playertest::fileEndCallback, &c));
    QVERIFY(sdk().PlayPause(18, 1));
    QVERIFY(sdk().StartPlay(18, 0));
    QVERIFY(sdk().StartDataRecord(18, record.toUtf8().constData(), 1));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(18));
    QVERIFY(sdk().PlayPause(18, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopDataRecord(18));
    QVERIFY(sdk().StopPlay(18));
    QVERIFY(sdk().CloseFile(18));
    QCOMPARE(QSize(c.width, c.height), QSize(176, 144));
    QCOMPARE(aviHeaderSize(record), QSize(176, 144));
  }

  // After a jump the record goes on from the next key picture, so that
  // every picture it holds decodes.
  void recordGoesOnFromAKeyPictureAfterAJump() {
    const QString record = m_dir.filePath(QStringLiteral("jump.h264"));
    Collector c;
    QVERIFY(sdk().OpenFileEx(15, m_raw.toUtf8().constData(), nullptr, playertest::displayCallback,
                             &c));
    QVERIFY(sdk().PlayPause(15, 1));
    QVERIFY(sdk().StartPlay(15, 0));
    QVERIFY(sdk().StartDataRecord(15, record.toUtf8().constData(), 0));
    for (int i = 1; i <= 3; ++i) {
      QVERIFY(sdk().PlayOneByOneForhead(15));
      QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), i, kWaitMs);
    }
    // To picture 15, decoded from the key picture 10; then 16 to 22 played.
    QVERIFY(sdk().SetPlayPos(15, 0.5f));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), 4, kWaitMs);
    for (int i = 5; i <= 11; ++i) {
      QVERIFY(sdk().PlayOneByOneForhead(15));
      QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), i, kWaitMs);
    }
    QVERIFY(sdk().StopDataRecord(15));
    QVERIFY(sdk().StopPlay(15));
    QVERIFY(sdk().CloseFile(15));

    Collector played;
    QVERIFY(sdk().OpenFileEx(16, record.toUtf8().constData(), nullptr,
                             playertest::displayCallback, &played));
    QVERIFY(sdk().SetFileEndCallBack(16, playertest::fileEndCallback, &played));
    QVERIFY(sdk().StartPlay(16, 0));
    QTRY_COMPARE_WITH_TIMEOUT(played.fileEnds.load(), 1, kWaitMs);
    QVERIFY(sdk().StopPlay(16));
    QVERIFY(sdk().CloseFile(16));
    QCOMPARE(played.checksums, m_reference.mid(0, 3) + m_reference.mid(20, 3));
  }

  // A record whose file cannot be written (a disk that fills, a folder
  // that is none) fails: at its start or at its stop, never as a whole
  // file, and the port says why.
  void recordThatCannotBeWrittenFailsAndSaysWhy_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("fault");
    QTest::newRow("raw, disk full") << "full.h264" << 0 << EFBIG;
    QTest::newRow("AVI, disk full") << "full.avi" << 1 << EFBIG;
    QTest::newRow("raw below a plain file") << "plain.h264/clip.h264" << 0 << ENOTDIR;
    QTest::newRow("AVI below a plain file") << "plain.h264/clip.avi" << 1 << ENOTDIR;
  }
  void recordThatCannotBeWrittenFailsAndSaysWhy() {
    QFETCH(QString, target);
    QFETCH(int, fileType);
    QFETCH(int, fault);
    const QString path = m_dir.filePath(target);
    Collector c;
    QVERIFY(sdk().OpenFileEx(19, m_raw.toUtf8().constData(), nullptr,
                             playertest::displayCallback, &c));
    QVERIFY(sdk().SetFileEndCallBack(19, playertest::fileEndCallback, &c));
    QVERIFY(sdk().PlayPause(19, 1));
    QVERIFY(sdk().StartPlay(19, 0));
    bool stoppedWhole = false;
    {
      FileSizeLimit limit(2048);
      QVERIFY(limit.set());
      if (sdk().StartDataRecord(19, path.toUtf8().constData(), fileType)) {
        for (int i = 0; i < 4; ++i) sdk().PlayFast(19);
        sdk().PlayPause(19, 0);
        QTRY_COMPARE_WITH_TIMEOUT(c.fileEnds.load(), 1, kWaitMs);
        stoppedWhole = sdk().StopDataRecord(19);
      }
    }
    int32_t error = 0;
    LONG size = 0;
    const bool told = sdk().QueryInfo(19, playapi::kInfoRecordFault,
                                      reinterpret_cast<char *>(&error), sizeof error, &size);
    sdk().StopPlay(19);
    sdk().CloseFile(19);
    QVERIFY2(!stoppedWhole, "a record that was not written stopped as whole");
    QVERIFY(told);
    QCOMPARE(int(size), int(sizeof error));
    QCOMPARE(int(error), fault);
  }
};

QTEST_GUILESS_MAIN(TstPlayerFile)
#include "tst_playerfile.moc"
