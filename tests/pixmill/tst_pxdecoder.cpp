// The decoder as the player sees it: through the plug-in's exports.
#include <QtTest>
#include <algorithm>

#include "cpxdecoder.h"
#include "pxcollector.h"
#include "testmedia.h"
#include "zdynlib.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

using testmedia::ClipParams;
// QTest keeps the clip columns in a QVariant, which needs ClipParams known as a metatype. The
// macro must stand at global scope and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ClipParams)

namespace {

// SetParam takes the codec id by address, so the enum value needs an int of its own to point at.
int h264Id = AV_CODEC_ID_H264;

// The library's entry points, found by name at run time. A pointer is null until loadPlugin has
// filled it in.
struct Plugin {
  void *handle = nullptr;
  PxCreateAVDecoderFn createDecoder = nullptr;
  PxCreatePxImageFn createImage = nullptr;
  PxCheckMediaTypeFn checkMediaType = nullptr;
  PxSetMapFileFn setMapFile = nullptr;
};

// Checks nothing itself: a missing library or symbol is left for initTestCase to report. The
// library is not unloaded here, so the function pointers stay usable for the whole run.
Plugin loadPlugin() {
  Plugin p;
  p.handle = zplatform::loadLibrary(QStringLiteral(ZORV_RUN_DIR "/bin/SDK/Player/libPixmill.so"));
  p.createDecoder =
      reinterpret_cast<PxCreateAVDecoderFn>(zplatform::resolveSymbol(p.handle, "CreateAVDecoder"));
  p.createImage =
      reinterpret_cast<PxCreatePxImageFn>(zplatform::resolveSymbol(p.handle, "CreatePxImage"));
  p.checkMediaType =
      reinterpret_cast<PxCheckMediaTypeFn>(zplatform::resolveSymbol(p.handle, "CheckMediaType"));
  p.setMapFile = reinterpret_cast<PxSetMapFileFn>(zplatform::resolveSymbol(p.handle, "SetMapFile"));
  return p;
}

// The braces zero the fields that are not set here. The callback is what fills
// pxtest::collected(), where the tests look for their pictures.
PxMediaParams paramsFor(int width, int height) {
  PxMediaParams params{};
  params.width = width;
  params.height = height;
  params.frameCallback = pxtest::frameCallback;
  return params;
}

}  // namespace

// Most tests follow one path: encode a clip, open a decoder through the exports, feed it the
// packets, release it, then examine what the callback collected. The collected list is shared by
// all tests, so each one relies on init having emptied it.
class TstPxDecoder : public QObject {
  Q_OBJECT
  Plugin m_plugin;

  // Returns an opened decoder that the caller must Release, or null. When Open fails the decoder
  // already exists, so it is released here before null is returned.
  IPxDecoder *openDecoder(int width, int height) {
    IPxDecoder *decoder = nullptr;
    if (m_plugin.createDecoder(&decoder) != 0 || !decoder) return nullptr;
    // The codec id has to come before Open, which answers -1 without one;
    // decodeBeforeOpenDeliversNothing checks that.
    decoder->SetParam(kPxParamCodecId, &h264Id, 0);
    PxMediaParams params = paramsFor(width, height);
    if (decoder->Open(&params) != 0) {
      decoder->Release();
      return nullptr;
    }
    return decoder;
  }

 private slots:
  void initTestCase() {
    m_plugin = loadPlugin();
    QVERIFY(m_plugin.handle);
    QVERIFY(m_plugin.createDecoder && m_plugin.createImage && m_plugin.checkMediaType &&
            m_plugin.setMapFile);
  }
  // Runs before every test row, not just every test, so pictures of one row cannot be counted in
  // the next.
  void init() { pxtest::collected().clear(); }

  void exports() {
    QCOMPARE(m_plugin.checkMediaType(), 1);
    QCOMPARE(m_plugin.createDecoder(nullptr), -1);
    QCOMPARE(m_plugin.createImage(nullptr), -1);
    IPxImage *image = nullptr;
    QCOMPARE(m_plugin.createImage(&image), 0);
    QVERIFY(image);
    QCOMPARE(image->Release(), 0);
    // A map-file path longer than its buffer is cut, not written past.
    const QByteArray longPath(1000, 'x');
    m_plugin.setMapFile(longPath.constData());
    // A null path must be survived too. There is no result to compare, so the check is that the
    // call returns.
    m_plugin.setMapFile(nullptr);
  }

  // Sizes whose coded picture is the picture itself come as one tight block;
  // sizes the codec decodes taller (or with chroma rows narrower than FFmpeg
  // aligns) come padded. Either way the samples are libavcodec's own.
  void picturesEqualLibavcodec_data() {
    QTest::addColumn<ClipParams>("clip");
    QTest::addColumn<int>("tight");  // 1 yes, 0 no, -1 as FFmpeg's alignment has it
    ClipParams cif;
    cif.frames = 12;
    QTest::newRow("CIF, P pictures only") << cif << -1;
    ClipParams bframes = cif;
    bframes.bFrames = 2;
    bframes.gop = 6;
    QTest::newRow("CIF with B pictures") << bframes << -1;
    // A size is tight when its rows are whole macroblocks and its chroma rows need no padding.
    // 1280x720 has 45 * 16 rows and chroma rows of 640 = 10 * 64, so 1; 320x180 is decoded as 192
    // rows, so 0. The chroma rows of 704x576 are 352 = 11 * 32, no multiple of 64, so the answer
    // depends on the alignment FFmpeg uses and the row says -1.
    const struct {
      const char *name;
      int width, height, bFrames, tight;
    } sizes[] = {{"320x180", 320, 180, 0, 0},
                 {"1280x720", 1280, 720, 0, 1},
                 {"1280x720 with B pictures", 1280, 720, 2, 1},
                 {"3840x2160", 3840, 2160, 0, 1},
                 {"640x360, decoded as 368 rows", 640, 360, 0, 0},
                 {"1920x1080, decoded as 1088 rows", 1920, 1080, 0, 0},
                 {"704x576, chroma rows of 352", 704, 576, 0, -1},
                 {"176x144, chroma rows of 88", 176, 144, 0, 0},
                 {"250x142, no whole macroblocks", 250, 142, 2, 0}};
    for (const auto &size : sizes) {
      ClipParams clip;
      clip.width = size.width;
      clip.height = size.height;
      // One 3840x2160 picture is 12441600 bytes of I420, and both the reference and the collected
      // copies are held at once, so this size gets 3 pictures instead of 6.
      clip.frames = size.width > 2000 ? 3 : 6;
      clip.bFrames = size.bFrames;
      clip.gop = 4;
      QTest::newRow(size.name) << clip << size.tight;
    }
  }
  void picturesEqualLibavcodec() {
    QFETCH(ClipParams, clip);
    QFETCH(int, tight);
    const auto packets = testmedia::encodeClip(clip);
    QVERIFY(!packets.empty());
    const auto reference = testmedia::referenceDecode(packets);
    // With this check and the same one on the collected pictures, both lists have clip.frames
    // entries, so reference[i] in the loop stays in range.
    QCOMPARE(int(reference.size()), clip.frames);

    IPxDecoder *decoder = openDecoder(clip.width, clip.height);
    QVERIFY(decoder);
    pxtest::decodeAll(decoder, packets);
    decoder->Release();

    const auto &pictures = pxtest::collected();
    QCOMPARE(int(pictures.size()), clip.frames);
    for (size_t i = 0; i < pictures.size(); ++i) {
      QCOMPARE(pictures[i].width, clip.width);
      QCOMPARE(pictures[i].height, clip.height);
      if (tight >= 0) QCOMPARE(pictures[i].tight, tight == 1);
      // Holds for the -1 rows as well: whichever layout the alignment gives, it must not vary
      // within one clip.
      QCOMPARE(pictures[i].tight, pictures.front().tight);
      QVERIFY2(pictures[i].i420 == reference[i], qPrintable(QStringLiteral("picture %1").arg(i)));
    }
    QVERIFY(pictures.front().flags & kPxFlagIntra);
    // Compares the masked value with the whole flag, so every bit of it must be set; the line
    // above is content with any bit.
    QCOMPARE(pictures.front().flags & kPxFlagProgressive, kPxFlagProgressive);
    // Multiplied crosswise, so the aspect may come in lowest terms. For 352x288 given as 11:9,
    // both sides are 3168.
    QCOMPARE(pictures.front().aspectNum * clip.height, pictures.front().aspectDen * clip.width);
  }

  // The picture's range and matrix come with it as the stream says; a
  // layout the decoder converts keeps its samples' range (grey luma of 226
  // stays 226).
  void colourIsReportedAsTheStreamSays_data() {
    QTest::addColumn<ClipParams>("clip");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<bool>("bt709");
    ClipParams plain;
    plain.frames = 3;
    QTest::newRow("limited BT.601") << plain << false << false;
    ClipParams full = plain;
    full.fullRange = true;
    QTest::newRow("full range (yuvj420p)") << full << true << false;
    ClipParams hd = plain;
    hd.bt709 = true;
    QTest::newRow("BT.709") << hd << false << true;
    ClipParams both = full;
    both.bt709 = true;
    QTest::newRow("full range BT.709") << both << true << true;
    ClipParams gray = plain;
    gray.gray = true;
    QTest::newRow("grey 4:0:0") << gray << false << false;
    ClipParams grayFull = gray;
    grayFull.fullRange = true;
    QTest::newRow("grey 4:0:0 full range") << grayFull << true << false;
  }
  void colourIsReportedAsTheStreamSays() {
    QFETCH(ClipParams, clip);
    QFETCH(bool, fullRange);
    QFETCH(bool, bt709);
    const auto packets = testmedia::encodeClip(clip);
    QVERIFY(!packets.empty());
    const auto reference = testmedia::referenceDecode(packets);
    IPxDecoder *decoder = openDecoder(clip.width, clip.height);
    QVERIFY(decoder);
    pxtest::decodeAll(decoder, packets);
    decoder->Release();
    const auto &pictures = pxtest::collected();
    QCOMPARE(pictures.size(), reference.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      QCOMPARE(bool(pictures[i].flags & kPxFlagFullRange), fullRange);
      QCOMPARE(bool(pictures[i].flags & kPxFlagBt709), bt709);
      // The Y plane comes first in I420, here 352 * 288 = 101376 bytes. Chroma is not compared,
      // since a grey stream has none of its own and what fills those planes is the converter's
      // matter.
      const size_t luma = size_t(clip.width) * clip.height;
      QVERIFY(std::equal(reference[i].begin(), reference[i].begin() + ptrdiff_t(luma),
                         pictures[i].i420.begin()));
    }
  }

  void sizeChangeMidStream_data() {
    QTest::addColumn<bool>("yuv444");
    QTest::newRow("4:2:0 handed over") << false;
    QTest::newRow("4:4:4 converted") << true;
  }
  // Two clips are joined into one stream and fed to a decoder opened once, for the small size.
  // Nothing but the stream announces the new size. Pictures 0 to 3 belong to the first clip and 4
  // to 7 to the second, so indexes 3 and 4 are the two sides of the change.
  void sizeChangeMidStream() {
    QFETCH(bool, yuv444);
    ClipParams small;
    small.frames = 4;
    small.yuv444 = yuv444;
    ClipParams big = small;
    big.width = 704;
    big.height = 576;
    auto packets = testmedia::encodeClip(small);
    const auto second = testmedia::encodeClip(big);
    packets.insert(packets.end(), second.begin(), second.end());
    IPxDecoder *decoder = openDecoder(352, 288);
    QVERIFY(decoder);
    pxtest::decodeAll(decoder, packets);
    decoder->Release();
    const auto &pictures = pxtest::collected();
    QCOMPARE(int(pictures.size()), 8);
    QCOMPARE(pictures[3].width, 352);
    QCOMPARE(pictures[4].width, 704);
    QCOMPARE(pictures[4].height, 576);
    QCOMPARE(int(pictures[7].i420.size()), 704 * 576 * 3 / 2);
    // Exact samples are demanded only where the decoder hands over the codec's own. For converted
    // 4:4:4 the test stops at count and size.
    if (!yuv444) {
      const auto reference = testmedia::referenceDecode(packets);
      QCOMPARE(pictures[7].i420, reference[7]);
    }
  }

  void stampsComeBackInHostUnitsAndDisplayOrder_data() {
    QTest::addColumn<int>("bFrames");
    QTest::addColumn<bool>("decodeOrderStamps");
    QTest::newRow("no B pictures") << 0 << true;
    QTest::newRow("B pictures, stamps given in decode order") << 2 << true;
    QTest::newRow("B pictures, presentation stamps") << 2 << false;
  }
  // Each packet carries a stamp, and the pictures must bring back exactly that set in rising
  // order, whether the stamps were given in decode order or belong to the pictures themselves.
  void stampsComeBackInHostUnitsAndDisplayOrder() {
    QFETCH(int, bFrames);
    QFETCH(bool, decodeOrderStamps);
    ClipParams clip;
    clip.frames = 12;
    clip.bFrames = bFrames;
    const auto packets = testmedia::encodeClip(clip);
    IPxDecoder *decoder = openDecoder(clip.width, clip.height);
    QVERIFY(decoder);
    // Milliseconds since 1970, as a device stamps its frames: more than 32 bits.
    const int64_t base = 1700000000000LL;
    std::vector<int64_t> given;
    PxFrame out{};
    out.wantOutput = 1;
    for (size_t i = 0; i < packets.size(); ++i) {
      // Steps of 40 ms, as at 25 pictures a second. In decode order the third packet gets base +
      // 80 whatever its place on screen; otherwise its pts decides.
      const int64_t stamp = base + 40 * (decodeOrderStamps ? int64_t(i) : packets[i].pts);
      given.push_back(stamp);
      PxPacket in{packets[i].data.data(), int32_t(packets[i].data.size()), 0, 0};
      // The packet carries the stamp in two fields, since 1700000000000 is 395 * 2^32 + 3487918080
      // and does not fit in 32 bits.
      pxSplitStamp(stamp, &in.stampHigh, &in.stampLow);
      decoder->Decode(&in, &out);
    }
    // With B pictures the codec holds some back for reordering. Without this call the last stamps
    // would be missing from the comparison.
    decoder->Flush(&out);
    decoder->Release();
    // Sorting turns packet order into display order. Comparing whole vectors then catches a lost,
    // doubled or misplaced stamp.
    std::sort(given.begin(), given.end());
    std::vector<int64_t> delivered;
    for (const auto &picture : pxtest::collected()) delivered.push_back(picture.stamp);
    QCOMPARE(delivered, given);
  }

  // The order of calls matters: the decoder goes from no codec id, through a refused parameter, to
  // an id without a decoder, and must deliver nothing in any of these states. Null arguments give
  // -1, while valid calls on an unopened decoder give 0.
  void decodeBeforeOpenDeliversNothing() {
    IPxDecoder *decoder = nullptr;
    QCOMPARE(m_plugin.createDecoder(&decoder), 0);
    const auto packets = testmedia::encodeClip(ClipParams{});
    PxFrame out{};
    out.wantOutput = 1;
    PxPacket in{packets[0].data.data(), int32_t(packets[0].data.size()), 0, 0};
    QCOMPARE(decoder->Decode(&in, &out), 0);
    QCOMPARE(decoder->Flush(&out), 0);
    QCOMPARE(decoder->Decode(nullptr, &out), -1);
    QCOMPARE(decoder->Decode(&in, nullptr), -1);
    QCOMPARE(decoder->Flush(nullptr), -1);
    QCOMPARE(decoder->Open(nullptr), -1);
    PxMediaParams params = paramsFor(352, 288);
    QCOMPARE(decoder->Open(&params), -1);  // no codec id yet
    QCOMPARE(decoder->SetParam(1, &h264Id, 0), -1);
    int noDecoder = 999999;
    // SetParam accepts an id it cannot serve; the failure shows only in Open.
    QCOMPARE(decoder->SetParam(kPxParamCodecId, &noDecoder, 0), 0);
    QCOMPARE(decoder->Open(&params), -1);
    // After a failed Open the decoder answers as if it had never been opened.
    QCOMPARE(decoder->Decode(&in, &out), 0);
    decoder->Release();
    QVERIFY(pxtest::collected().empty());
  }

  void wantOutputOffHoldsPicturesUntilFlush() {
    ClipParams clip;
    clip.frames = 8;
    clip.bFrames = 2;
    const auto packets = testmedia::encodeClip(clip);
    IPxDecoder *decoder = openDecoder(clip.width, clip.height);
    QVERIFY(decoder);
    // The braces leave wantOutput at 0, so decoding goes on but the callback must not run.
    PxFrame out{};
    for (const auto &p : packets) {
      PxPacket in{p.data.data(), int32_t(p.data.size()), 0, uint32_t(p.pts)};
      QCOMPARE(decoder->Decode(&in, &out), 0);
    }
    QVERIFY(pxtest::collected().empty());
    out.wantOutput = 1;
    decoder->Flush(&out);
    // Pictures FFmpeg still held come out; those decoded while output was off
    // are gone.
    QVERIFY(pxtest::collected().size() < packets.size());
    // After a flush the decoder takes a new stream from its key frame.
    pxtest::collected().clear();
    pxtest::decodeAll(decoder, packets);
    QCOMPARE(int(pxtest::collected().size()), clip.frames);
    decoder->Release();
  }

  void resetReopensWithSavedParameters() {
    ClipParams clip;
    clip.frames = 5;
    const auto packets = testmedia::encodeClip(clip);
    IPxDecoder *decoder = openDecoder(clip.width, clip.height);
    QVERIFY(decoder);
    pxtest::decodeAll(decoder, {packets[0], packets[1]}, false);
    // Neither SetParam nor Open is called again, so the full clip below decodes only if Reset
    // brings back the codec id, the size and the callback.
    QCOMPARE(decoder->Reset(0), 0);
    // Drops what the first two packets delivered, which would otherwise add to the count.
    pxtest::collected().clear();
    pxtest::decodeAll(decoder, packets);
    QCOMPARE(int(pxtest::collected().size()), clip.frames);
    decoder->Release();
  }

  // Makes the class directly instead of going through the exports, because it reads queuedStamps.
  void stampQueueStaysBounded() {
    pixmill::CPxDecoder *decoder = new pixmill::CPxDecoder;
    decoder->SetParam(kPxParamCodecId, &h264Id, 0);
    PxMediaParams params = paramsFor(352, 288);
    QCOMPARE(decoder->Open(&params), 0);
    PxFrame out{};  // output off: nothing takes stamps out
    const uint8_t junk[8] = {0, 0, 0, 1, 0x09, 0xF0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
      PxPacket in{junk, 8, 0, uint32_t(i)};
      decoder->Decode(&in, &out);
    }
    QVERIFY(decoder->queuedStamps() <= 512);
    // Shows that stamps were queued at all; an always empty queue would pass the upper bound too.
    QVERIFY(decoder->queuedStamps() > 0);
    // Flush must empty the queue even with output off, or old stamps would reach the pictures of
    // the next stream.
    decoder->Flush(&out);
    QCOMPARE(decoder->queuedStamps(), size_t(0));
    decoder->Release();
  }

  void corruptDataIsNotAnError() {
    ClipParams clip;
    clip.frames = 6;
    auto packets = testmedia::encodeClip(clip);
    // Packet 0 stays whole so that there is a picture to start from. In the others the first 8
    // bytes are kept, which leaves the start code in place, and every seventh byte after that has
    // four bits flipped.
    for (size_t i = 1; i < packets.size(); ++i)
      for (size_t b = 8; b < packets[i].data.size(); b += 7) packets[i].data[b] ^= 0x5A;
    IPxDecoder *decoder = openDecoder(clip.width, clip.height);
    QVERIFY(decoder);
    pxtest::decodeAll(decoder, packets);
    decoder->Release();
    QVERIFY(!pxtest::collected().empty());
    // Damage may change samples or cost pictures, so neither is compared. What is delivered must
    // still be a full picture of 152064 bytes.
    for (const auto &p : pxtest::collected()) QCOMPARE(int(p.i420.size()), 352 * 288 * 3 / 2);
  }
};

QTEST_APPLESS_MAIN(TstPxDecoder)
#include "tst_pxdecoder.moc"
