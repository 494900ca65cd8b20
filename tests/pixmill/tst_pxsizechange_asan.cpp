// A picture-size change in one opening, and how long delivered planes stay
// readable, run under AddressSanitizer: the conversion buffers must follow
// the new size, and a kept picture is never read after it is let go.
#include <QtTest>

#include "cpxdecoder.h"
#include "pxcollector.h"
#include "testmedia.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// The picture delivered last, as its planes and as the bytes they held then.
struct Kept {
  bool valid = false;
  PxFrame frame{};
  std::vector<uint8_t> bytes;
  int checked = 0;
  int changed = 0;
};
Kept g_kept;

bool keptUnchanged() { return pxtest::tightCopy(g_kept.frame) == g_kept.bytes; }

// Reads the previous picture's planes while the next one is delivered.
void keepingCallback(PxFrame *frame) {
  if (g_kept.valid) {
    ++g_kept.checked;
    if (!keptUnchanged()) ++g_kept.changed;
  }
  g_kept.frame = *frame;
  g_kept.bytes = pxtest::tightCopy(*frame);
  g_kept.valid = true;
}

}  // namespace

class TstPxSizeChangeAsan : public QObject {
  Q_OBJECT
 private slots:
  void growAndShrink_data() {
    QTest::addColumn<bool>("yuv444");
    QTest::newRow("4:2:0") << false;
    QTest::newRow("4:4:4") << true;
  }
  void growAndShrink() {
    QFETCH(bool, yuv444);
    std::vector<testmedia::Packet> packets;
    const int sizes[3][2] = {{352, 288}, {704, 576}, {176, 144}};
    for (const auto &size : sizes) {
      testmedia::ClipParams clip;
      clip.width = size[0];
      clip.height = size[1];
      clip.frames = 3;
      clip.yuv444 = yuv444;
      const auto part = testmedia::encodeClip(clip);
      packets.insert(packets.end(), part.begin(), part.end());
    }
    pxtest::collected().clear();
    auto *decoder = new pixmill::CPxDecoder;
    int id = AV_CODEC_ID_H264;
    decoder->SetParam(kPxParamCodecId, &id, 0);
    PxMediaParams params{};
    params.width = 352;
    params.height = 288;
    params.frameCallback = pxtest::frameCallback;
    QCOMPARE(decoder->Open(&params), 0);
    pxtest::decodeAll(decoder, packets);
    decoder->Release();
    const auto &pictures = pxtest::collected();
    QCOMPARE(int(pictures.size()), 9);
    for (int i = 0; i < 9; ++i) {
      QCOMPARE(pictures[i].width, sizes[i / 3][0]);
      QCOMPARE(int(pictures[i].i420.size()), sizes[i / 3][0] * sizes[i / 3][1] * 3 / 2);
    }
  }

  // The last picture's planes stay as they were until the next picture's
  // callback has returned, and after Flush, until Release.
  void previousPictureStaysUntilTheNextCallbackReturns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("yuv444");
    QTest::addColumn<int>("bFrames");
    QTest::newRow("1280x720, one tight block") << 1280 << 720 << false << 0;
    QTest::newRow("1280x720 with B pictures") << 1280 << 720 << false << 2;
    QTest::newRow("640x360, padded") << 640 << 360 << false << 2;
    QTest::newRow("4:4:4, converted") << 352 << 288 << true << 0;
  }
  void previousPictureStaysUntilTheNextCallbackReturns() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, yuv444);
    QFETCH(int, bFrames);
    testmedia::ClipParams clip;
    clip.width = width;
    clip.height = height;
    clip.frames = 8;
    clip.gop = 4;
    clip.bFrames = bFrames;
    clip.yuv444 = yuv444;
    const auto packets = testmedia::encodeClip(clip);
    g_kept = Kept();
    auto *decoder = new pixmill::CPxDecoder;
    int id = AV_CODEC_ID_H264;
    decoder->SetParam(kPxParamCodecId, &id, 0);
    PxMediaParams params{};
    params.width = width;
    params.height = height;
    params.frameCallback = keepingCallback;
    QCOMPARE(decoder->Open(&params), 0);
    PxFrame out{};
    out.wantOutput = 1;
    for (const auto &packet : packets) {
      PxPacket in{packet.data.data(), int32_t(packet.data.size()), 0, 0};
      decoder->Decode(&in, &out);
    }
    decoder->Flush(&out);
    // Flushing with output off delivers nothing, so it keeps the picture too.
    PxFrame quiet{};
    decoder->Flush(&quiet);
    QVERIFY(g_kept.valid);
    QVERIFY(keptUnchanged());
    decoder->Release();
    QCOMPARE(g_kept.checked, clip.frames - 1);
    QCOMPARE(g_kept.changed, 0);
  }

  void deliveredPlanesOutliveTheCall() {
    testmedia::ClipParams clip;
    clip.frames = 3;
    const auto packets = testmedia::encodeClip(clip);
    const auto reference = testmedia::referenceDecode(packets);
    auto *decoder = new pixmill::CPxDecoder;
    int id = AV_CODEC_ID_H264;
    decoder->SetParam(kPxParamCodecId, &id, 0);
    PxMediaParams params{};
    QCOMPARE(decoder->Open(&params), 0);
    PxFrame out{};
    out.wantOutput = 1;
    for (size_t i = 0; i < packets.size(); ++i) {
      PxPacket in{packets[i].data.data(), int32_t(packets[i].data.size()), 0, uint32_t(i)};
      QCOMPARE(decoder->Decode(&in, &out), 0);
      // Read after the call returned: still the picture just delivered.
      PxFrame copy = out;
      pxtest::collected().clear();
      pxtest::frameCallback(&copy);
      QCOMPARE(pxtest::collected().back().i420, reference[i]);
    }
    decoder->Release();
  }
};

QTEST_APPLESS_MAIN(TstPxSizeChangeAsan)
#include "tst_pxsizechange_asan.moc"
