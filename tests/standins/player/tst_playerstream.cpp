// Stream ports: framed input in any chunking, snapshots, recording, stops.
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "playerfixture.h"

using playertest::Collector;
using playertest::sdk;

namespace {
// The class's shared clip uses this size and length: 20 pictures of 352x288, each 352 * 288 * 3 /
// 2 = 152064 bytes once decoded to planar 4:2:0. Tests that need other sizes or lengths encode a
// clip of their own.
constexpr int kWidth = 352, kHeight = 288, kFrames = 20;
constexpr int kWaitMs = 10000;  // upper bound only; the waits end as soon as the pictures are in
}  // namespace

// One clip is encoded and framed in initTestCase, decoded once for reference, and then shared
// unchanged by the tests. A typical test opens a port with a Collector on its stack, feeds it the
// framed bytes and polls the Collector's counters, which the port's thread raises through the
// display callback. It then stops and closes the port and compares the checksums the callback
// gathered with the reference, in order. The other tests check what calls return, snapshots,
// recordings and stops in the middle of playback. Tests work on numbered ports that outlast a
// test, so each port has to be closed again.
class TstPlayerStream : public QObject {
  Q_OBJECT
  std::vector<testmedia::Packet> m_packets;
  // The packets as framedStream wraps them; this is what InputData receives, while the reference
  // decode takes the bare packets.
  std::vector<uint8_t> m_stream;
  // Checksum i belongs to decoded picture i of the clip, so comparing whole lists also catches
  // missing, extra and reordered pictures.
  QVector<uint64_t> m_reference;
  QTemporaryDir m_dir;

  // Feeds the stream in chunks of 1..maxChunk bytes.
  void feed(int port, int maxChunk, quint32 seed) {
    // The seed comes from the caller, so the same chunk sizes return on every run and a failure
    // can be repeated.
    QRandomGenerator random(seed);
    size_t offset = 0;
    while (offset < m_stream.size()) {
      // bounded(n) gives 0 to n - 1, so the + 1 keeps a chunk from being empty, which would stall
      // the loop. With maxChunk 3 the chunks are 1, 2 or 3 bytes, and the last one is cut to what
      // is left of the stream.
      const size_t chunk = std::min(m_stream.size() - offset, size_t(random.bounded(maxChunk) + 1));
      QVERIFY(sdk().InputData(port, reinterpret_cast<const char *>(m_stream.data() + offset),
                              DWORD(chunk), 0));
      offset += chunk;
    }
  }

  // The Collector is handed over as a bare pointer and written from the port's thread, so it must
  // outlive the playback. A failed check returns from this helper only; the calling test runs on
  // with the failure recorded.
  void openAndPlay(int port, Collector *c) {
    QVERIFY(sdk().OpenStreamEx(port, 7680000, 0, playertest::displayCallback, 1, c));
    QVERIFY(sdk().StartPlay(port, 0));
  }

  // Stopping comes first because StopPlay waits for a running callback. After it the Collector no
  // longer changes, and its plain fields can be read without a race.
  void close(int port) {
    QVERIFY(sdk().StopPlay(port));
    QVERIFY(sdk().CloseStream(port));
  }

 private slots:
  void initTestCase() {
    QVERIFY(sdk().handle);
    // These entries are function pointers, so they are tested for null before anything calls
    // through them.
    QVERIFY(sdk().OpenStreamEx && sdk().SetFileRefCallBack);
    testmedia::ClipParams clip;
    clip.frames = kFrames;
    // A key frame every 8 pictures puts them at 0, 8 and 16, so the clip also holds pictures that
    // depend on earlier ones.
    clip.gop = 8;
    m_packets = testmedia::encodeClip(clip);
    QCOMPARE(int(m_packets.size()), kFrames);
    m_stream = playertest::framedStream(m_packets, kWidth, kHeight);
    // The reference comes from decoding the same packets outside the player, so the expected
    // values do not rest on the code under test.
    for (const auto &picture : testmedia::referenceDecode(m_packets))
      m_reference.push_back(testmedia::checksum(picture.data(), picture.size()));
  }

  void randomChunksGiveOneCallbackPerFrame_data() {
    QTest::addColumn<int>("maxChunk");
    QTest::addColumn<int>("port");
    // Despite the row's name, the chunks here are 1 to 3 bytes long. They split each frame header
    // and payload across many calls, so the port has to carry partial frames over from one call to
    // the next.
    QTest::newRow("byte by byte") << 3 << 0;
    QTest::newRow("small chunks") << 700 << 5;
    // Port 89 is the last ordinary one: portsAndValues expects 90 to be refused, while 99 and 100
    // open as talk ports.
    QTest::newRow("large chunks") << 60000 << 89;
    QTest::newRow("talk port") << 4096 << 99;
  }
  void randomChunksGiveOneCallbackPerFrame() {
    QFETCH(int, maxChunk);
    QFETCH(int, port);
    Collector c;
    openAndPlay(port, &c);
    feed(port, maxChunk, quint32(maxChunk));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    close(port);
    // The wait ends as soon as the count reaches 20. A picture delivered after that, before the
    // close, would make this list longer than the reference and fail here.
    QCOMPARE(c.checksums, m_reference);
    for (int size : c.sizes) QCOMPARE(size, kWidth * kHeight * 3 / 2);
    QCOMPARE(c.width, kWidth);
    QCOMPARE(c.height, kHeight);
  }

  // Sizes the decoder hands as one tight block (1280x720) go to the callback
  // as they are; the others are copied tight. Either way the callback sees
  // libavcodec's own pictures, and colour work never touches the decoder's.
  void picturesAtEverySizeAreTheDecodersOwn_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("colour");
    QTest::newRow("1280x720") << 1280 << 720 << false;
    QTest::newRow("1280x720 in other colours") << 1280 << 720 << true;
    QTest::newRow("640x360") << 640 << 360 << false;
    QTest::newRow("704x576") << 704 << 576 << false;
    QTest::newRow("250x142") << 250 << 142 << false;
  }
  void picturesAtEverySizeAreTheDecodersOwn() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, colour);
    testmedia::ClipParams clip;
    clip.width = width;
    clip.height = height;
    clip.frames = 10;
    clip.gop = 5;
    const auto packets = testmedia::encodeClip(clip);
    const std::vector<uint8_t> stream = playertest::framedStream(packets, width, height);
    QVector<uint64_t> reference;
    for (const auto &picture : testmedia::referenceDecode(packets))
      reference.push_back(testmedia::checksum(picture.data(), picture.size()));
    QCOMPARE(reference.size(), clip.frames);
    Collector c;
    openAndPlay(21, &c);
    // Set before any input arrives, so that the first picture already goes through the colour
    // work.
    if (colour) QVERIFY(sdk().SetColor(21, 0, 90, 70, 30, 64));
    QVERIFY(sdk().InputData(21, reinterpret_cast<const char *>(stream.data()), DWORD(stream.size()),
                            0));
    // This wait also separates the two passes: the defaults set below must not reach pictures of
    // the first pass, or some of those would equal the reference.
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), clip.frames, kWaitMs);
    if (colour) {
      // Back to the defaults: the stream again, as decoded, so the colour
      // work before left the decoder's reference pictures alone.
      QVERIFY(sdk().SetColor(21, 0, 64, 64, 64, 64));
      QVERIFY(sdk().InputData(21, reinterpret_cast<const char *>(stream.data()),
                              DWORD(stream.size()), 0));
      QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), 2 * clip.frames, kWaitMs);
    }
    close(21);
    // Each chroma side is rounded up, as 4:2:0 needs for odd sizes. For 250x142 that gives 35500 +
    // 2 * 125 * 71 = 53250 bytes, with no row padding left in.
    for (int size : c.sizes)
      QCOMPARE(size, width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2));
    if (colour) {
      // The first 10 checksums are from the pass with changed colours and must all differ; those
      // from index 10 on are from the second pass and must match exactly.
      for (int i = 0; i < clip.frames; ++i) QVERIFY(c.checksums[i] != reference[i]);
      QCOMPARE(c.checksums.mid(clip.frames), reference);
    } else {
      QCOMPARE(c.checksums, reference);
    }
  }

  void queryInfoGivesTheShownPictureTime() {
    Collector c;
    openAndPlay(14, &c);
    char buffer[24] = {};
    // Starts at -1 so that the 0 expected after the refused query can only have been written by
    // the call.
    LONG outSize = -1;
    QVERIFY(!sdk().QueryInfo(14, 1, buffer, sizeof buffer, &outSize));  // nothing shown yet
    QCOMPARE(outSize, LONG(0));
    feed(14, 50000, 19);
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    // The time takes six 32-bit values, 24 bytes, so a buffer of 20 must be refused rather than
    // partly filled.
    QVERIFY(!sdk().QueryInfo(14, 1, buffer, 20, &outSize));  // too small
    QVERIFY(!sdk().QueryInfo(14, 9, buffer, sizeof buffer, &outSize));  // no such kind
    int32_t fault = -1;
    QVERIFY(sdk().QueryInfo(14, 2, reinterpret_cast<char *>(&fault), sizeof fault, &outSize));
    QCOMPARE(fault, 0);  // no clip failed
    QVERIFY(sdk().QueryInfo(14, 1, buffer, sizeof buffer, &outSize));
    close(14);
    QCOMPARE(outSize, LONG(24));
    // Copied out rather than cast, since a char array need not be aligned for int32_t.
    int32_t v[6];
    memcpy(v, buffer, sizeof v);
    // The framed test stream stamps picture n at 1700000000000 + n * 40 ms.
    const QDateTime last =
        QDateTime::fromMSecsSinceEpoch(1700000000000LL + (kFrames - 1) * 40).toLocalTime();
    QCOMPARE(QList<int>({v[0], v[1], v[2], v[3], v[4], v[5]}),
             QList<int>({last.date().year(), last.date().month(), last.date().day(),
                         last.time().hour(), last.time().minute(), last.time().second()}));
  }

  void portsDecodeSideBySide() {
    Collector c[3];
    const int ports[3] = {30, 31, 32};
    for (int i = 0; i < 3; ++i) openAndPlay(ports[i], &c[i]);
    // Interleaved input: each port's thread takes its own stream.
    for (size_t offset = 0; offset < m_stream.size(); offset += 1000) {
      // The last slice is shorter than 1000 bytes unless the stream's length is a multiple of
      // 1000. The slices ignore frame borders, so each port has a partial frame pending while the
      // others are fed.
      const DWORD chunk = DWORD(std::min<size_t>(1000, m_stream.size() - offset));
      for (int port : ports)
        QVERIFY(sdk().InputData(port, reinterpret_cast<const char *>(m_stream.data() + offset),
                                chunk, 0));
    }
    for (int i = 0; i < 3; ++i) {
      QTRY_COMPARE_WITH_TIMEOUT(c[i].pictures.load(), kFrames, kWaitMs);
      close(ports[i]);
      QCOMPARE(c[i].checksums, m_reference);
    }
  }

  void corruptBytesCostOnlyTheirFrames() {
    Collector c;
    openAndPlay(1, &c);
    std::vector<uint8_t> stream = m_stream;
    // Garbage before the stream is skipped until the first frame header.
    const std::vector<uint8_t> junk(5000, 0x5A);
    QVERIFY(sdk().InputData(1, reinterpret_cast<const char *>(junk.data()), DWORD(junk.size()), 0));
    QVERIFY(
        sdk().InputData(1, reinterpret_cast<const char *>(stream.data()), DWORD(stream.size()), 0));
    // The junk lies wholly before the first frame, so skipping it may not cost a single picture:
    // all 20 are expected, with the checksums of the undamaged stream.
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    close(1);
    QCOMPARE(c.checksums, m_reference);
  }

  void catchPicDecodesAtStreamSize_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << 0 << QByteArray("jpeg");
    QTest::newRow("BMP") << 1 << QByteArray("bmp");
  }
  void catchPicDecodesAtStreamSize() {
    QFETCH(int, type);
    QFETCH(QByteArray, format);
    Collector c;
    openAndPlay(2, &c);
    // The neutral suffix names no image format, so the reader has to tell JPEG from BMP by the
    // file's content.
    const QString path = m_dir.filePath(QStringLiteral("snap%1.pic").arg(type));
    QVERIFY(!sdk().CatchPic(2, path.toUtf8().constData(), type));  // nothing decoded yet
    feed(2, 30000, 7);
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    QVERIFY(sdk().CatchPic(2, path.toUtf8().constData(), type));
    close(2);
    QImageReader reader(path);
    // Asked before read(), because QImageReader reports no format once no image is left to read.
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(kWidth, kHeight));
  }

  // A camera's full-range or HD picture is snapped as FFmpeg converts it
  // with the stream's own range and matrix, column for column; the display
  // callback tells the panes the same.
  void snapshotFollowsTheStreamsColour_data() {
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<bool>("bt709");
    QTest::newRow("limited BT.601") << false << false;
    QTest::newRow("full range BT.601") << true << false;
    QTest::newRow("limited BT.709") << false << true;
    QTest::newRow("full range BT.709") << true << true;
  }
  void snapshotFollowsTheStreamsColour() {
    QFETCH(bool, fullRange);
    QFETCH(bool, bt709);
    testmedia::ClipParams clip;
    clip.width = 426;  // also a width whose remainder by 16 is 10
    clip.height = 240;
    clip.frames = 2;
    clip.fullRange = fullRange;
    clip.bt709 = bt709;
    const auto packets = testmedia::encodeClip(clip);
    const auto reference = testmedia::referenceDecode(packets);
    QCOMPARE(int(reference.size()), clip.frames);
    const std::vector<uint8_t> stream = playertest::framedStream(packets, clip.width, clip.height);
    Collector c;
    openAndPlay(17, &c);
    QVERIFY(sdk().InputData(17, reinterpret_cast<const char *>(stream.data()), DWORD(stream.size()),
                            0));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), clip.frames, kWaitMs);
    // These flags arrive with the pictures, so they are read only after the wait has seen both of
    // them.
    QCOMPARE(bool(c.type & kPlayPictureFullRange), fullRange);
    QCOMPARE(bool(c.type & kPlayPictureBt709), bt709);
    const QString path = m_dir.filePath(QStringLiteral("colour.bmp"));
    QVERIFY(sdk().CatchPic(17, path.toUtf8().constData(), 1));
    close(17);

    // Both sides are compared through pixel(). A format without alpha makes each snapshot pixel
    // opaque, so only its colour can differ.
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shot.size(), QSize(clip.width, clip.height));
    // The snapshot shows the last picture decoded, so it is held against the last of the two
    // reference pictures.
    const QImage want =
        playertest::ffmpegRgb(reference.back(), clip.width, clip.height, fullRange, bt709);
    // The match is exact, with no tolerance for rounding. The first differing pixel ends the test
    // and names its place, which helps tell an edge column from a wrong matrix.
    for (int row = 0; row < clip.height; ++row)
      for (int col = 0; col < clip.width; ++col)
        if (shot.pixel(col, row) != want.pixel(col, row))
          QFAIL(qPrintable(QStringLiteral("row %1 column %2 differs").arg(row).arg(col)));
  }

  void recordedStreamPlaysBackToOneFileEnd_data() {
    QTest::addColumn<int>("fileType");
    QTest::newRow("raw with header") << 0;
    QTest::newRow("AVI") << 1;
  }
  void recordedStreamPlaysBackToOneFileEnd() {
    QFETCH(int, fileType);
    const QString path = m_dir.filePath(
        QStringLiteral("record%1.%2").arg(fileType).arg(fileType == 1 ? "avi" : "h264"));
    Collector live;
    openAndPlay(3, &live);
    // Recording starts before the first byte is fed, so the file holds the clip from its first key
    // frame and can match the full reference later.
    QVERIFY(sdk().StartDataRecord(3, path.toUtf8().constData(), fileType));
    feed(3, 9000, 3);
    // Recording stops only once all pictures have been shown, so no frame is still waiting in the
    // input at that point.
    QTRY_COMPARE_WITH_TIMEOUT(live.pictures.load(), kFrames, kWaitMs);
    QVERIFY(sdk().StopDataRecord(3));
    close(3);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An AVI file opens with "RIFF", a 4-byte length and then "AVI " at offset 8, so 12 bytes are
    // enough to recognise it.
    const QByteArray head = file.read(12);
    if (fileType == 1)
      QVERIFY(head.startsWith("RIFF") && head.mid(8, 4) == "AVI ");
    else
      QVERIFY(head.startsWith("264DV"));
    file.close();

    Collector played;
    QVERIFY(sdk().OpenFileEx(4, path.toUtf8().constData(), playertest::fileRefCallback,
                             playertest::displayCallback, &played));
    // Registered before StartPlay, so that even a very short file cannot end before the callback
    // is in place.
    QVERIFY(sdk().SetFileEndCallBack(4, playertest::fileEndCallback, &played));
    for (int i = 0; i < 4; ++i) QVERIFY(sdk().PlayFast(4));
    QVERIFY(sdk().StartPlay(4, 0));
    QTRY_COMPARE_WITH_TIMEOUT(played.fileEnds.load(), 1, kWaitMs);
    QCOMPARE(sdk().GetPlayPos(4), 1.0f);
    QVERIFY(sdk().StopPlay(4));
    QVERIFY(sdk().CloseFile(4));
    // Checked again after the close: stopping and closing must not report the file's end a second
    // time.
    QCOMPARE(played.fileEnds.load(), 1);
    QCOMPARE(played.fileRefs.load(), 1);
    QCOMPARE(played.checksums, m_reference);
  }

  void colourValuesChangeThePicture() {
    Collector c;
    openAndPlay(13, &c);
    QVERIFY(sdk().SetColor(13, 0, 100, 80, 20, 64));
    feed(13, 50000, 17);
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    // The wait above has seen every picture of the first pass, so nothing is being appended while
    // these entries are read.
    for (int i = 0; i < kFrames; ++i) QVERIFY(c.checksums[i] != m_reference[i]);
    // Back to the defaults: pictures as decoded.
    QVERIFY(sdk().SetColor(13, 0, 64, 64, 64, 64));
    feed(13, 50000, 18);
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), 2 * kFrames, kWaitMs);
    close(13);
    QCOMPARE(c.checksums.mid(kFrames), m_reference);
  }

  void stopFromCallbackDoesNotDeadlock() {
    Collector c;
    // Both fields are set before the port opens, because the callback reads them on the port's
    // thread. On the third picture it stops the port itself, from inside the call that a stop
    // otherwise waits for.
    c.stopOnPicture = 3;
    c.port = 6;
    openAndPlay(6, &c);
    feed(6, 50000, 11);
    // Two waits are needed: the flag tells that the stop was called from the callback, but the
    // callback may still be on its way out.
    QTRY_VERIFY_WITH_TIMEOUT(c.stopCalled.load(), kWaitMs);
    // The port was closed from its own callback: no picture follows.
    QTRY_VERIFY_WITH_TIMEOUT(!c.inCallback.load(), kWaitMs);
    QCOMPARE(c.pictures.load(), 3);
    QVERIFY(!sdk().InputData(6, reinterpret_cast<const char *>(m_stream.data()), 64, 0));
    // The port opens again (the open waits for the old thread to end).
    Collector again;
    QVERIFY(sdk().OpenStreamEx(6, 7680000, 0, playertest::displayCallback, 1, &again));
    QVERIFY(sdk().StartPlay(6, 0));
    feed(6, 50000, 12);
    QTRY_COMPARE_WITH_TIMEOUT(again.pictures.load(), kFrames, kWaitMs);
    close(6);
  }

  void stopPlayWaitsForRunningCallback() {
    Collector c;
    // At 50 ms a picture, the 20 pictures need about a second, so a stop after the first one lands
    // in the middle of playback. The check that fewer than 20 were seen confirms it.
    c.delayMs = 50;
    openAndPlay(7, &c);
    feed(7, 50000, 13);
    QTRY_VERIFY_WITH_TIMEOUT(c.pictures.load() >= 1, kWaitMs);
    QVERIFY(sdk().StopPlay(7));
    // StopPlay returned: no callback runs, and none starts afterwards.
    QVERIFY(!c.inCallback.load());
    const int seen = c.pictures.load();
    QVERIFY(seen < kFrames);
    QVERIFY(sdk().CloseStream(7));
    // The close must not flush pictures that were still queued when playback stopped.
    QCOMPARE(c.pictures.load(), seen);
  }

  void stopFromAnotherThreadKeepsTheLastShownPicture_data() {
    QTest::addColumn<int>("smallWidth");
    QTest::addColumn<int>("smallHeight");
    QTest::addColumn<int>("bigWidth");
    QTest::addColumn<int>("bigHeight");
    QTest::addColumn<bool>("colour");
    QTest::newRow("CIF and 4CIF, colour work") << 352 << 288 << 704 << 576 << true;
    QTest::newRow("360 rows copied, 720p in place") << 640 << 360 << 1280 << 720 << false;
    QTest::newRow("360 rows and 720p, colour work") << 640 << 360 << 1280 << 720 << true;
  }
  void stopFromAnotherThreadKeepsTheLastShownPicture() {
    QFETCH(int, smallWidth);
    QFETCH(int, smallHeight);
    QFETCH(int, bigWidth);
    QFETCH(int, bigHeight);
    QFETCH(bool, colour);
    // Pictures alternate in size and in brightness, so a picture kept for
    // CatchPic but never shown differs in size from the last one shown, and
    // one read after the decoder let go of it would not keep its brightness.
    testmedia::ClipParams small;
    // One frame makes each unit a key frame, so units of the two sizes can alternate and still
    // decode on their own.
    small.frames = 1;
    small.width = smallWidth;
    small.height = smallHeight;
    // Flat luma with both chroma planes at 128 gives plain grey, so one pixel is enough to
    // identify the picture.
    small.draw = [](int, uint8_t *const planes[3], const int strides[3], int w, int h) {
      for (int y = 0; y < h; ++y) memset(planes[0] + y * strides[0], 40, size_t(w));
      for (int i = 1; i < 3; ++i)
        for (int y = 0; y < h / 2; ++y) memset(planes[i] + y * strides[i], 128, size_t(w / 2));
    };
    testmedia::ClipParams big = small;
    big.width = bigWidth;
    big.height = bigHeight;
    big.draw = [](int, uint8_t *const planes[3], const int strides[3], int w, int h) {
      for (int y = 0; y < h; ++y) memset(planes[0] + y * strides[0], 210, size_t(w));
      for (int i = 1; i < 3; ++i)
        for (int y = 0; y < h / 2; ++y) memset(planes[i] + y * strides[i], 128, size_t(w / 2));
    };
    const std::vector<uint8_t> smallUnit =
        playertest::framedStream(testmedia::encodeClip(small), small.width, small.height);
    const std::vector<uint8_t> bigUnit =
        playertest::framedStream(testmedia::encodeClip(big), big.width, big.height);
    std::vector<uint8_t> stream;
    // Even entries are small and dark, odd ones big and bright: 20 of each, the first shown being
    // small. Neighbours always differ in both size and brightness.
    for (int i = 0; i < 40; ++i) {
      const std::vector<uint8_t> &unit = i % 2 ? bigUnit : smallUnit;
      stream.insert(stream.end(), unit.begin(), unit.end());
    }
    Collector c;
    openAndPlay(16, &c);
    // Colour work lies between the decode and the show.
    if (colour) QVERIFY(sdk().SetColor(16, 0, 100, 80, 20, 64));
    QVERIFY(sdk().InputData(16, reinterpret_cast<const char *>(stream.data()), DWORD(stream.size()),
                            0));
    QTRY_VERIFY_WITH_TIMEOUT(c.pictures.load() >= 1, kWaitMs);
    QVERIFY(sdk().StopPlay(16));  // while pictures are coming
    const QString path = m_dir.filePath(QStringLiteral("stopped.bmp"));
    // Taken between StopPlay and CloseStream: playback has ended, but the port still holds its
    // last picture.
    QVERIFY(sdk().CatchPic(16, path.toUtf8().constData(), 1));
    QVERIFY(sdk().CloseStream(16));
    QImageReader reader(path);
    const QImage image = reader.read();
    // The width and height are those of the last callback, and StopPlay has made sure that no
    // later one can change them.
    QCOMPARE(image.size(), QSize(c.width, c.height));
    const int grey = qGray(image.pixel(image.width() / 2, image.height() / 2));
    // Luma 40 and 210 lie well to either side of the bounds 110 and 150. A picture of the right
    // size whose memory had been reused for the other brightness would fail here.
    if (c.width == bigWidth)
      QVERIFY2(grey > 150, qPrintable(QString::number(grey)));
    else
      QVERIFY2(grey < 110, qPrintable(QString::number(grey)));
  }

  void fullInputQueueDropsUpToTheNextKeyFrame() {
    testmedia::ClipParams clip;
    clip.frames = 120;
    clip.gop = 30;
    const auto packets = testmedia::encodeClip(clip);
    // The key frames must fall at 0, 30, 60 and 90, since the dropped and kept ranges expected
    // below are worked out from these positions.
    for (size_t i = 0; i < packets.size(); ++i) QCOMPARE(packets[i].key, i % 30 == 0);
    const std::vector<uint8_t> stream = playertest::framedStream(packets, kWidth, kHeight);
    QVector<uint64_t> reference;
    for (const auto &picture : testmedia::referenceDecode(packets))
      reference.push_back(testmedia::checksum(picture.data(), picture.size()));
    Collector c;
    // Not started: nothing drains the queue while the whole clip arrives.
    QVERIFY(sdk().OpenStreamEx(8, 7680000, 0, playertest::displayCallback, 1, &c));
    QVERIFY(
        sdk().InputData(8, reinterpret_cast<const char *>(stream.data()), DWORD(stream.size()), 0));
    // Only frames 60 to 109 remain, 50 of 120, so less than half of the bytes may still be
    // counted.
    QVERIFY(sdk().GetSourceBufferRemain(8) < DWORD(stream.size() / 2));
    QVERIFY(sdk().StartPlay(8, 0));
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), 50, kWaitMs);
    close(8);
    // The queue holds 50 frames: frames 50-59 found it full and were dropped
    // up to the key frame 60, which replaced the stale 0-49; 110-119 found it
    // full again with no key frame after them. Every picture shown decodes
    // cleanly.
    QCOMPARE(c.checksums, reference.mid(60, 50));
  }

  void resetAndRemoteSeekEmptyTheInput() {
    Collector c;
    QVERIFY(sdk().OpenStreamEx(8, 1000, 0, playertest::displayCallback, 1, &c));
    const auto *bytes = reinterpret_cast<const char *>(m_stream.data());
    // Half the stream may end inside a frame. That does no harm here, since the port is never
    // started and only the amount of buffered input matters.
    const DWORD part = DWORD(m_stream.size() / 2);
    QVERIFY(sdk().InputData(8, bytes, part, 0));
    QVERIFY(sdk().GetSourceBufferRemain(8) > 0);
    QVERIFY(sdk().ResetSourceBuffer(8));
    QCOMPARE(sdk().GetSourceBufferRemain(8), DWORD(0));
    // A remote seek sets the position to -1: the buffered bytes go too.
    QVERIFY(sdk().InputData(8, bytes, part, 0));
    QVERIFY(sdk().SetPlayPos(8, -1.0f));
    QCOMPARE(sdk().GetSourceBufferRemain(8), DWORD(0));
    QVERIFY(!sdk().SetPlayPos(8, 0.5f));  // no position within a stream
    QVERIFY(sdk().CloseStream(8));
    QVERIFY(!sdk().InputData(8, bytes, part, 0));
  }

  void portsAndValues() {
    Collector c;
    // 90 and -1 lie just outside the ordinary ports 0 to 89.
    QVERIFY(!sdk().OpenStreamEx(90, 7680000, 0, playertest::displayCallback, 1, &c));
    QVERIFY(!sdk().OpenStreamEx(-1, 7680000, 0, playertest::displayCallback, 1, &c));
    QVERIFY(!sdk().StartPlay(9, 0));  // nothing open
    QVERIFY(sdk().OpenStreamEx(9, 7680000, 0, playertest::displayCallback, 1, &c));
    QVERIFY(!sdk().OpenStreamEx(9, 7680000, 0, playertest::displayCallback, 1, &c));
    QCOMPARE(int(sdk().GetVolume(9)), 65535);
    QVERIFY(sdk().SetVolume(9, 1000));
    QCOMPARE(int(sdk().GetVolume(9)), 1000);
    LONG b = 0, ct = 0, s = 0, h = 0;
    QVERIFY(sdk().GetColor(9, 0, &b, &ct, &s, &h));
    QCOMPARE(QList<LONG>({b, ct, s, h}), QList<LONG>({64, 64, 64, 64}));
    QVERIFY(sdk().SetColor(9, 0, 10, 20, 30, 40));
    // A refused call must leave the earlier values alone: the read below still expects 10, 20, 30
    // and 40, not a partly stored set.
    QVERIFY(!sdk().SetColor(9, 0, 10, 20, 30, 400));
    QVERIFY(sdk().GetColor(9, 0, &b, &ct, &s, &h));
    QCOMPARE(QList<LONG>({b, ct, s, h}), QList<LONG>({10, 20, 30, 40}));
    // Sound on a machine without an output device is not an error.
    QVERIFY(sdk().PlaySound(9));
    QVERIFY(sdk().StopSoundShare(9));
    QVERIFY(sdk().StopSound());
    QVERIFY(sdk().SetParam(9, 10, nullptr));
    QVERIFY(sdk().RefreshPlay(9));
    QVERIFY(sdk().ResetBuffer(9, 3));
    QVERIFY(sdk().ResetBuffer(9, 1));
    QVERIFY(sdk().CloseStream(9));
    QVERIFY(!sdk().CloseStream(9));
    // Bound but never called by the engine.
    QVERIFY(sdk().InitDDraw(0));
    // Port 9 is closed by now. OpenFile must refuse, while the callback setters still report
    // success.
    QVERIFY(!sdk().OpenFile(9, "x"));
    QVERIFY(sdk().SetDisplayCallBack(9, nullptr));
    QVERIFY(sdk().SetFileRefCallBack(9, nullptr, nullptr));
  }

  void soundWithoutOutputDeviceIsNotAnError() {
    Collector c;
    openAndPlay(15, &c);
    QVERIFY(sdk().SetVolume(15, 30000));
    QVERIFY(sdk().PlaySound(15));
    feed(15, 5000, 23);
    // Each picture's audio unit comes before the next picture: by the last
    // picture the sound path has taken nearly every unit.
    QTRY_COMPARE_WITH_TIMEOUT(c.pictures.load(), kFrames, kWaitMs);
    QVERIFY(sdk().StopSoundShare(15));
    // The volume is kept apart from whether sound is playing, so stopping the sound leaves it at
    // 30000.
    QCOMPARE(int(sdk().GetVolume(15)), 30000);
    close(15);
    QCOMPARE(c.checksums, m_reference);
  }

  void talkPortOpensThePlayerWay() {
    const int port = 100;
    // This way of opening takes no display callback, so there is no Collector and no picture to
    // wait for. The test checks that each call succeeds in this order, even with input still
    // queued at the stop.
    QVERIFY(sdk().OpenStream(port, nullptr, 0, 1024000));
    QVERIFY(sdk().SetStreamOpenMode(port, 0));
    QVERIFY(sdk().SetDisplayBuf(port, 6));
    QVERIFY(sdk().StartPlay(port, 0));
    QVERIFY(sdk().PlaySound(port));
    feed(port, 2000, 5);
    QVERIFY(sdk().StopSound());
    QVERIFY(sdk().StopPlay(port));
    QVERIFY(sdk().CloseStream(port));
  }
};

// Runs on QCoreApplication, so no display is needed; QImage and QImageReader work without one.
QTEST_GUILESS_MAIN(TstPlayerStream)
#include "tst_playerstream.moc"
