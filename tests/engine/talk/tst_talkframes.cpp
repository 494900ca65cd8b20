// G.711 codes and the talk frames built from captured audio.
#include <QtTest>
#include <vector>

#include "ctalkchannel.h"
#include "g711.h"

// Checks the two G.711 encoders against fixed codes and the frame builder against the size, header
// and payload expected for each format. Both tests are table driven: a _data method supplies the
// rows and the method of the same name runs once per row. Frames are built from a generated
// pattern, so no capture device is involved.
class TstTalkFrames : public QObject {
  Q_OBJECT
 private slots:
  void g711_data() {
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("alaw");
    QTest::addColumn<int>("mulaw");
    QTest::newRow("0") << 0 << 0xD5 << 0xFF;
    QTest::newRow("-1") << -1 << 0x55 << 0x7F;
    QTest::newRow("32767") << 32767 << 0xAA << 0x80;
    QTest::newRow("-32767") << -32767 << 0x2A << 0x00;
    // 32768 does not fit a positive 16-bit sample, so negating this one would overflow; it has to
    // give the codes of -32767.
    QTest::newRow("-32768") << -32768 << 0x2A << 0x00;
    QTest::newRow("3") << 3 << 0xD5 << 0xFF;
    QTest::newRow("1000") << 1000 << 0xFA << 0xCE;
    QTest::newRow("-1000") << -1000 << 0x7A << 0x4E;
  }
  void g711() {
    QFETCH(int, sample);
    QFETCH(int, alaw);
    QFETCH(int, mulaw);
    // The sample is passed twice: 4 bytes are 2 samples. The A-law check reads the first code and
    // the mu-law check the second, so both positions are covered.
    const short s[2] = {short(sample), short(sample)};
    unsigned char out[2] = {};
    int count = 0;
    QCOMPARE(EncodeALaw(s, out, 4, &count), 1);
    QCOMPARE(count, 2);
    QCOMPARE(int(out[0]), alaw);
    QCOMPARE(EncodeMuLaw(s, out, 4, &count), 1);
    QCOMPARE(int(out[1]), mulaw);
  }

  void frames_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("captured");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("payload");
    QTest::newRow("A-law") << 2 << 16 << 960 << 14 << 480;
    QTest::newRow("mu-law") << 4 << 16 << 320 << 10 << 160;
    QTest::newRow("PCM 16") << 1 << 16 << 1024 << 12 << 1024;
    QTest::newRow("PCM 8") << 0 << 8 << 1024 << 7 << 1024;
    // A payload of -1 marks a format that builds no frame; its capture size is checked all the
    // same.
    QTest::newRow("silent format") << 3 << 16 << 320 << 0 << -1;
    QTest::newRow("unknown format") << 9 << 16 << 1024 << 0 << -1;
  }
  void frames() {
    QFETCH(int, format);
    QFETCH(int, bits);
    QFETCH(int, captured);
    QFETCH(int, codec);
    QFETCH(int, payload);
    QCOMPARE(CTalkChannel::CaptureBytes(format), captured);
    std::vector<char> audio(static_cast<size_t>(captured));
    // Multiples of 7 modulo 256 repeat only after 256 bytes, so a shifted or swapped byte shows
    // up.
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = char(i * 7);
    const std::vector<char> before = audio;
    uint8_t frame[CTalkChannel::kFrameBufferBytes];
    const int size = CTalkChannel::BuildFrame(format, bits, audio.data(), captured, frame);
    if (payload < 0) {
      QCOMPARE(size, 0);
      return;
    }
    QCOMPARE(size, payload + 8);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(frame), 4), QByteArray("\x00\x00\x01\xF0", 4));
    QCOMPARE(int(frame[4]), codec);
    QCOMPARE(int(frame[5]), 2);
    // The length is stored low byte first: 480 is 0x01E0, so frame[6] is 0xE0 and frame[7] is
    // 0x01.
    QCOMPARE(frame[6] | (frame[7] << 8), payload);
    QVERIFY(audio == before);  // the capture buffer is left as it came
    // PCM payload bytes are moved by 128 modulo 256, in the 16-bit format too: 7 becomes 135 and
    // 200 becomes 72.
    if (format <= 1)
      for (int i = 0; i < payload; ++i)
        QCOMPARE(int(frame[8 + i]), (uint8_t(before[size_t(i)]) + 128) & 0xFF);
  }

  void talkPorts() {
    QCOMPARE(CTalkChannel::TalkPort(0), 100);
    for (int f : {1, 2, 3, 4, 7}) QCOMPARE(CTalkChannel::TalkPort(f), 99);
  }
};

QTEST_GUILESS_MAIN(TstTalkFrames)
#include "tst_talkframes.moc"
