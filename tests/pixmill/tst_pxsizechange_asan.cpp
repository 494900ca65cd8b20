// A picture-size change in one opening, run under AddressSanitizer: the
// conversion buffers must follow the new size.
#include <QtTest>

#include "cpxdecoder.h"
#include "pxcollector.h"
#include "testmedia.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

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
