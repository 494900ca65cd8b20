// The picture loader: first picture of a file, sized as asked.
#include <QTemporaryDir>
#include <QtTest>

#include "cpximage.h"
#include "testmedia.h"

// Encodes one short 704x576 clip, stores it both as AVI and as raw H.264, and loads pictures from
// those files at various sizes. The files and the reference picture are made once in initTestCase
// and only read afterwards. Each test makes its own CPxImage, inspects the planes while that image
// lives and then releases it.
class TstPxImage : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_avi;
  QString m_raw;
  std::vector<uint8_t> m_firstPicture;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    testmedia::ClipParams clip;
    clip.width = 704;
    clip.height = 576;
    clip.frames = 3;
    const auto packets = testmedia::encodeClip(clip);
    QVERIFY(!packets.empty());
    m_firstPicture = testmedia::referenceDecode(packets).front();
    m_avi = m_dir.filePath("clip.avi");
    m_raw = m_dir.filePath("clip.h264");
    QVERIFY(testmedia::writeAviFile(m_avi.toStdString(), packets, 704, 576, 25));
    QVERIFY(testmedia::writeRawFile(m_raw.toStdString(), packets, false));
  }

  void loadFitsSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("outW");
    QTest::addColumn<int>("outH");
    // The exact height would be 320 * 576 / 704 = 261.8; 260 shows that it is cut down to an even
    // number, not rounded to the nearest.
    QTest::newRow("width with height following") << 320 << -1 << 320 << 260;
    QTest::newRow("source size") << 0 << 0 << 704 << 576;
    QTest::newRow("exact size") << 320 << 240 << 320 << 240;
    // A height of -2 also cancels the requested width of 320.
    QTest::newRow("-2 height is the source size") << 320 << -2 << 704 << 576;
  }
  void loadFitsSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, outW);
    QFETCH(int, outH);
    auto *image = new pixmill::CPxImage;
    PxImageInfo info{};
    // On success Load returns the height of the picture made, not the height asked for.
    QCOMPARE(image->Load(m_avi.toUtf8().constData(), width, height, &info), outH);
    QCOMPARE(info.width, outW);
    QCOMPARE(info.height, outH);
    QCOMPARE(info.lineSizes[0], outW);
    QCOMPARE(info.lineSizes[1], (outW + 1) / 2);
    QCOMPARE(info.lineSizes[3], 0);
    QVERIFY(info.planes[0] && info.planes[1] && info.planes[2]);
    QVERIFY(!info.planes[3]);
    // Packed rows: the planes follow one another.
    QCOMPARE(info.planes[1], info.planes[0] + outW * outH);
    image->Release();
  }

  void sourceSizeIsTheFirstPicture() {
    auto *image = new pixmill::CPxImage;
    PxImageInfo info{};
    QCOMPARE(image->Load(m_raw.toUtf8().constData(), 0, 0, &info), 576);
    const uint8_t *y = info.planes[0];
    // At source size the luma must match libavcodec's first picture byte for byte, so no scaling
    // may touch it.
    QVERIFY(std::equal(y, y + 704 * 576, m_firstPicture.begin()));
    // A second load replaces the picture.
    QCOMPARE(image->Load(m_avi.toUtf8().constData(), 352, 288, &info), 288);
    QCOMPARE(info.width, 352);
    image->Release();
  }

  void failuresLeaveOutUntouched() {
    auto *image = new pixmill::CPxImage;
    PxImageInfo info{};
    // A marker no load here would produce: if it is still 77 at the end, none of the failed calls
    // wrote the width.
    info.width = 77;
    QCOMPARE(image->Load(nullptr, 0, 0, &info), -1);
    QCOMPARE(image->Load(m_avi.toUtf8().constData(), 0, 0, nullptr), -1);
    QVERIFY(image->Load(m_dir.filePath("missing.avi").toUtf8().constData(), 0, 0, &info) < 0);
    const QString text = m_dir.filePath("text.avi");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a video at all");
    f.close();
    // Unlike a missing file, one that exists but holds no video may also give 0.
    QVERIFY(image->Load(text.toUtf8().constData(), 0, 0, &info) <= 0);
    QCOMPARE(info.width, 77);
    image->Release();
  }
};

QTEST_APPLESS_MAIN(TstPxImage)
#include "tst_pximage.moc"
