// The blocks pictures are decoded into: tight where the geometry allows it,
// FFmpeg's own padding otherwise, always room for every row the codec writes.
#include <QtTest>

#include "pxtightpool.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct Decoder {
  AVCodecContext *context = nullptr;
  explicit Decoder(int width, int height) {
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    // As the codec sets it from the stream before asking for a picture.
    if (context) context->pix_fmt = AV_PIX_FMT_YUV420P;
  }
  ~Decoder() { avcodec_free_context(&context); }
};

}  // namespace

class TstPxTightPool : public QObject {
  Q_OBJECT
 private slots:
  // Sizes as the codec allocates them: the coded size, whole macroblocks.
  void layoutHoldsWhatTheCodecWrites_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("codedHeight");
    QTest::addColumn<bool>("tight");
    QTest::newRow("1280x720") << 1280 << 720 << 720 << true;
    QTest::newRow("3840x2160") << 3840 << 2160 << 2160 << true;
    QTest::newRow("640x360") << 640 << 360 << 368 << false;
    QTest::newRow("1920x1080") << 1920 << 1080 << 1088 << false;
    QTest::newRow("176x144") << 176 << 144 << 144 << false;
    QTest::newRow("250x142") << 250 << 142 << 144 << false;
  }
  void layoutHoldsWhatTheCodecWrites() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, codedHeight);
    QFETCH(bool, tight);
    Decoder decoder(width, height);
    QVERIFY(decoder.context);
    // What get_buffer2 is handed: the coded size, the picture's format.
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = (width + 15) / 16 * 16;
    frame->height = codedHeight;
    QCOMPARE(pixmill::TightFits(decoder.context, frame), tight);
    pixmill::BlockLayout layout;
    QVERIFY(pixmill::BlockLayoutFor(decoder.context, frame, &layout));
    // FFmpeg's own buffer for the same picture: its line sizes are the least
    // the codec may be given, and its rows the most it writes.
    QCOMPARE(avcodec_default_get_buffer2(decoder.context, frame, 0), 0);
    const int rows[3] = {frame->height, (frame->height + 1) / 2, (frame->height + 1) / 2};
    for (int i = 0; i < 3; ++i) {
      QVERIFY(layout.lineSizes[i] >= (i == 0 ? frame->width : frame->width / 2));
      QCOMPARE(layout.lineSizes[i] % 16, 0);
      QCOMPARE(layout.offsets[i] % 16, size_t(0));
      const size_t end = i < 2 ? layout.offsets[i + 1] : layout.bytes;
      QVERIFY(end >= layout.offsets[i] + size_t(layout.lineSizes[i]) * rows[i]);
      if (!tight) QCOMPARE(layout.lineSizes[i], frame->linesize[i]);
    }
    if (tight) {
      QCOMPARE(layout.offsets[1], size_t(width) * height);
      QCOMPARE(layout.offsets[2], layout.offsets[1] + size_t(width / 2) * (height / 2));
      QCOMPARE(layout.bytes, pixmill::TightBlockBytes(width, height));
    }
    av_frame_unref(frame);
    av_frame_free(&frame);
  }

  // Other codecs and layouts are left to FFmpeg.
  void otherFormatsAreLeftToFfmpeg() {
    Decoder decoder(352, 288);
    QVERIFY(decoder.context);
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV444P;
    frame->width = 352;
    frame->height = 288;
    pixmill::BlockLayout layout;
    QVERIFY(!pixmill::BlockLayoutFor(decoder.context, frame, &layout));
    QVERIFY(!pixmill::TightFits(decoder.context, frame));
    av_frame_free(&frame);
  }
};

QTEST_APPLESS_MAIN(TstPxTightPool)
#include "tst_pxtightpool.moc"
