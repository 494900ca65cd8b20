/*
 * Checks that the frame parser gives back whole frames however the bytes are cut, and finds its
 * way again after damage. makeStream builds the bytes and keeps a copy of each payload, which the
 * tests compare with what the parser returns. Each test feeds a parser of its own and calls next
 * until it returns false, since one feed may complete several frames or none.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "zframe.h"

namespace {
// Payload i has 1 + (977 * i) % 5000 bytes and so is never empty: payload 0 has 1 byte, payload 6
// has 863.
std::vector<uint8_t> makeStream(int frames, std::vector<std::vector<uint8_t>> *payloads) {
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    std::vector<uint8_t> payload(static_cast<size_t>(1 + (i * 977) % 5000));
    for (size_t j = 0; j < payload.size(); ++j) payload[j] = static_cast<uint8_t>(i + j);
    zframe::Header h = zframe::makeHeader(i % 3 ? zframe::KindVideo : zframe::KindAudio,
                                          zframe::CodecH264, static_cast<uint32_t>(payload.size()));
    h.sequence = static_cast<uint32_t>(i);
    zframe::append(out, h, payload.data());
    payloads->push_back(payload);
  }
  return out;
}
}  // namespace

class TstZFrame : public QObject {
  Q_OBJECT
 private slots:
  void chunkedInputGivesEveryFrameOnce_data() {
    QTest::addColumn<int>("chunk");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("odd chunks") << 37;
    QTest::newRow("header size") << 32;
    QTest::newRow("large") << 65536;
    QTest::newRow("random") << 0;
  }
  void chunkedInputGivesEveryFrameOnce() {
    QFETCH(int, chunk);
    std::vector<std::vector<uint8_t>> payloads;
    const std::vector<uint8_t> stream = makeStream(50, &payloads);
    zframe::Parser parser;
    std::vector<zframe::Parser::Frame> got;
    // A chunk of 0 means random lengths from 1 to 3000 bytes; the fixed seed gives the same cuts
    // on every run.
    QRandomGenerator rng(7);
    for (size_t pos = 0; pos < stream.size();) {
      const size_t n =
          std::min(stream.size() - pos, static_cast<size_t>(chunk ? chunk : 1 + rng.bounded(3000)));
      parser.feed(stream.data() + pos, n);
      pos += n;
      zframe::Parser::Frame f;
      while (parser.next(&f)) got.push_back(f);
    }
    QCOMPARE(got.size(), payloads.size());
    for (size_t i = 0; i < got.size(); ++i) {
      QCOMPARE(got[i].header.sequence, static_cast<uint32_t>(i));
      QVERIFY(got[i].payload == payloads[i]);
    }
    QCOMPARE(parser.skippedBytes(), quint64(0));
    QCOMPARE(parser.pendingBytes(), size_t(0));
  }

  void corruptBytesCostOnlyTheDamagedFrame() {
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<uint8_t> stream = makeStream(5, &payloads);
    // Garbage in front and a broken magic on the second frame.
    std::vector<uint8_t> junk(100, 0xAB);
    stream.insert(stream.begin(), junk.begin(), junk.end());
    // Payload 0 is a single byte, so the second header starts at 100 + 32 + 1 = 133.
    const size_t second = 100 + 32 + payloads[0].size();
    stream[second] = 'X';
    zframe::Parser parser;
    parser.feed(stream.data(), stream.size());
    std::vector<uint32_t> seqs;
    zframe::Parser::Frame f;
    while (parser.next(&f)) seqs.push_back(f.header.sequence);
    QCOMPARE(seqs, (std::vector<uint32_t>{0, 2, 3, 4}));
    QVERIFY(parser.skippedBytes() >= 100);
  }

  void oversizedPayloadIsNotAFrame() {
    zframe::Header h = zframe::makeHeader(zframe::KindVideo, zframe::CodecH264, 0);
    h.payloadSize = zframe::kMaxPayloadBytes + 1;
    QVERIFY(!zframe::isValid(h));
    zframe::Parser parser;
    // Only the header is fed. It must be refused at once, not held while its payload is awaited,
    // and the skipped bytes show that.
    parser.feed(reinterpret_cast<const uint8_t *>(&h), sizeof h);
    QVERIFY(!parser.next(nullptr));
    QVERIFY(parser.skippedBytes() > 0);
  }
};

QTEST_APPLESS_MAIN(TstZFrame)
#include "tst_zframe.moc"
