// Cutting raw H.264 into one unit per picture: a picture whose first slice
// was lost still starts its own unit, and the two fields of a field-coded
// frame make one unit.
#include <QtTest>
#include <algorithm>

#include "h264headers.h"
#include "h264units.h"
#include "testmedia.h"

namespace {

// Writes the bits of a NAL unit's payload, with emulation prevention.
class BitWriter {
 public:
  // Writes the lowest `bits` bits of the value, highest first; with 0 bits it writes nothing.
  void u(int bits, uint32_t value) {
    for (int i = bits - 1; i >= 0; --i) bit((value >> i) & 1);
  }
  // Writes an Exp-Golomb number: value + 1 in binary, led by one zero fewer than it has digits. 0
  // becomes 1, and 5 becomes 00110. The largest value that fits is 0xFFFFFFFE, which takes 31
  // zeros and 32 digits.
  void ue(uint32_t value) {
    const uint32_t v = value + 1;
    int bits = 0;
    while ((v >> bits) > 1) ++bits;
    u(bits, 0);
    u(bits + 1, v);
  }
  // Ends the payload with the stop bit and some slice data that follows.
  std::vector<uint8_t> nal(uint8_t header) {
    // A 1 bit and then zeros up to the byte border, so the filler bytes start on a whole byte.
    u(1, 1);
    while (m_bits % 8) u(1, 0);
    for (int i = 0; i < 6; ++i) u(8, 0x5A);
    std::vector<uint8_t> out = {0, 0, 0, 1, header};
    int zeros = 0;
    for (uint8_t b : m_bytes) {
      // Two zeros followed by a byte of 0 to 3 could pass for a start code, so a 3 goes between:
      // 00 00 01 is written as 00 00 03 01.
      if (zeros >= 2 && b <= 3) {
        out.push_back(3);
        zeros = 0;
      }
      out.push_back(b);
      // A byte after an inserted 3 starts the count anew and may itself be the first zero of the
      // next run.
      zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
  }

 private:
  void bit(uint32_t b) {
    // A new byte is begun on every eighth bit and filled from its top bit down.
    if (m_bits % 8 == 0) m_bytes.push_back(0);
    m_bytes.back() |= uint8_t(b << (7 - m_bits % 8));
    ++m_bits;
  }
  std::vector<uint8_t> m_bytes;
  size_t m_bits = 0;
};

// Main profile, picture order type 0, frames or fields as asked.
std::vector<uint8_t> sps(bool frameMbsOnly, uint32_t frameNumBitsMinus4 = 0,
                         uint32_t orderLsbBitsMinus4 = 2) {
  BitWriter w;
  w.u(8, 77);
  // Two bytes in one: the constraint flags, all 0, and then the level, 30.
  w.u(16, 30);
  w.ue(0);  // id
  w.ue(frameNumBitsMinus4);
  w.ue(0);  // picture order type
  w.ue(orderLsbBitsMinus4);
  w.ue(1);    // reference frames
  w.u(1, 0);  // gaps
  w.ue(21);   // width in macroblocks - 1
  w.ue(8);    // height in map units - 1
  w.u(1, frameMbsOnly);
  return w.nal(0x67);
}

std::vector<uint8_t> pps() {
  BitWriter w;
  w.ue(0);
  w.ue(0);
  w.u(1, 0);
  // The second flag at 0 means that slices carry no extra order count for the bottom field, and
  // slice() writes none.
  w.u(1, 0);
  return w.nal(0x68);
}

// Writes a slice header in the order the format sets. A field of 0 is a top field, 1 a bottom
// field and -1 a frame. As -1 leaves out the field flag altogether, it goes only with sps(true).
// The frame number must stay below 16 and the order count below 64.
std::vector<uint8_t> slice(bool idr, int firstMb, int frameNum, int poc, int field) {
  BitWriter w;
  w.ue(firstMb);
  w.ue(idr ? 7 : 5);
  w.ue(0);
  w.u(4, frameNum);
  if (field >= 0) {
    w.u(1, 1);
    w.u(1, field);
  }
  if (idr) w.ue(0);
  w.u(6, poc);
  return w.nal(idr ? 0x65 : 0x61);
}

std::vector<uint8_t> aud() { return {0, 0, 0, 1, 0x09, 0xF0}; }

using Nals = std::vector<std::vector<uint8_t>>;

// Cuts the NAL units and tells which of them each unit begins with.
QList<int> unitStarts(const Nals &nals) {
  std::vector<uint8_t> stream;
  std::vector<size_t> offsets;
  for (const auto &n : nals) {
    offsets.push_back(stream.size());
    stream.insert(stream.end(), n.begin(), n.end());
  }
  QList<int> starts;
  for (const player::UnitSpan &u : player::splitAccessUnits(stream.data(), stream.size())) {
    // A unit has to begin at the first zero of the 4-byte start code to match. One that begins
    // anywhere else gives -1, which no row expects.
    const auto at = std::find(offsets.begin(), offsets.end(), u.offset);
    starts << (at == offsets.end() ? -1 : int(at - offsets.begin()));
  }
  return starts;
}

}  // namespace

Q_DECLARE_METATYPE(Nals)

class TstH264Units : public QObject {
  Q_OBJECT
 private slots:
  void unitsFollowThePictures_data() {
    QTest::addColumn<Nals>("nals");
    QTest::addColumn<QList<int>>("starts");
    const int frame = -1, top = 0, bottom = 1;
    // The parameter sets belong to the picture after them, so the first unit begins at entry 0 and
    // the second at the slice with the new frame number.
    QTest::newRow("frames of two slices") << Nals{sps(true),
                                                  pps(),
                                                  slice(true, 0, 0, 0, frame),
                                                  slice(true, 50, 0, 0, frame),
                                                  slice(false, 0, 1, 2, frame),
                                                  slice(false, 50, 1, 2, frame)}
                                          << QList<int>{0, 4};
    // Entry 4 starts at macroblock 50, not 0; only its new frame number and order count tell that
    // a picture begins there.
    QTest::newRow("a picture whose first slice was lost") << Nals{sps(true),
                                                                  pps(),
                                                                  slice(true, 0, 0, 0, frame),
                                                                  slice(true, 50, 0, 0, frame),
                                                                  slice(false, 50, 1, 2, frame),
                                                                  slice(false, 0, 2, 4, frame),
                                                                  slice(false, 50, 2, 4, frame)}
                                                          << QList<int>{0, 4, 5};
    QTest::newRow("fields make one frame") << Nals{sps(false),
                                                   pps(),
                                                   slice(true, 0, 0, 0, top),
                                                   slice(true, 0, 0, 1, bottom),
                                                   slice(false, 0, 1, 4, top),
                                                   slice(false, 0, 1, 5, bottom)}
                                           << QList<int>{0, 4};
    // The delimiters at 5 and 10 stand between two fields of one frame and must not cut it; the
    // one at 8 opens a new frame. The second frame has its bottom field first.
    QTest::newRow("fields of two slices, delimited") << Nals{sps(false),
                                                             pps(),
                                                             aud(),
                                                             slice(true, 0, 0, 0, top),
                                                             slice(true, 40, 0, 0, top),
                                                             aud(),
                                                             slice(true, 0, 0, 1, bottom),
                                                             slice(true, 40, 0, 1, bottom),
                                                             aud(),
                                                             slice(false, 0, 1, 4, bottom),
                                                             aud(),
                                                             slice(false, 0, 1, 5, top)}
                                                     << QList<int>{0, 8};
    // The top field at 3 has another frame number than the one before it, so they do not pair; the
    // bottom field after it joins it.
    QTest::newRow("a lone field stays alone")
        << Nals{sps(false), pps(), slice(true, 0, 0, 0, top), slice(false, 0, 1, 4, top),
                slice(false, 0, 1, 5, bottom)}
        << QList<int>{0, 3};
    // Without parameter sets the frame number cannot be read, so only a slice at macroblock 0
    // starts a unit.
    QTest::newRow("unknown parameter sets: first slices cut")
        << Nals{slice(true, 0, 0, 0, frame), slice(true, 50, 0, 0, frame),
                slice(false, 0, 1, 2, frame)}
        << QList<int>{0, 2};
  }
  void unitsFollowThePictures() {
    QFETCH(Nals, nals);
    QFETCH(QList<int>, starts);
    QCOMPARE(unitStarts(nals), starts);
  }

  // A stream handed over in pieces (as a file is read to be indexed) is cut
  // where the whole is, whatever piece a start code or a NAL header falls
  // across, and whether the units are taken as they come (a field still
  // joins the one before it); the stream ends with a start code and a
  // 4-byte one's zeros.
  void piecesCutAsTheWhole_data() {
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("taken");
    for (int piece : {1, 2, 3, 5, 7, 4096}) {
      QTest::addRow("%d-byte pieces", piece) << piece << false;
      QTest::addRow("%d-byte pieces, units taken as they come", piece) << piece << true;
    }
  }
  void piecesCutAsTheWhole() {
    QFETCH(int, piece);
    QFETCH(bool, taken);
    std::vector<std::vector<uint8_t>> streams;
    testmedia::ClipParams clip;
    clip.frames = 8;
    clip.slices = 2;
    std::vector<uint8_t> encoded = {0, 0, 0};  // zeros before the first start code
    for (const auto &p : testmedia::encodeClip(clip))
      encoded.insert(encoded.end(), p.data.begin(), p.data.end());
    encoded.insert(encoded.end(), {0, 0, 0, 1});
    streams.push_back(encoded);
    // The first stream ends on a field without its partner. The second has no parameter sets and
    // ends in a NAL unit that is nothing but a header, followed by loose zeros.
    for (const Nals &nals : {Nals{sps(false), pps(), slice(true, 0, 0, 0, 0),
                                  slice(true, 0, 0, 1, 1), slice(false, 0, 1, 4, 0)},
                             Nals{slice(true, 0, 0, 0, -1), slice(true, 50, 0, 0, -1),
                                  slice(false, 0, 1, 2, -1), {0, 0, 1, 0x65}, {0, 0, 0}}}) {
      std::vector<uint8_t> stream;
      for (const auto &n : nals) stream.insert(stream.end(), n.begin(), n.end());
      streams.push_back(stream);
    }
    for (const auto &stream : streams) {
      const auto whole = player::splitAccessUnits(stream.data(), stream.size());
      player::CUnitSplitter splitter;
      std::vector<player::UnitSpan> pieces;
      for (size_t at = 0; at < stream.size(); at += size_t(piece)) {
        splitter.feed(stream.data() + at, std::min(size_t(piece), stream.size() - at));
        // Taking after every piece empties the splitter early, so finish below returns only what
        // is left; otherwise it returns all units.
        if (taken) splitter.take(&pieces);
      }
      for (const auto &unit : splitter.finish()) pieces.push_back(unit);
      QVERIFY(!whole.empty());
      // The counts are compared first, since the loop below indexes both lists by the same i.
      QCOMPARE(pieces.size(), whole.size());
      for (size_t i = 0; i < whole.size(); ++i) {
        QCOMPARE(pieces[i].offset, whole[i].offset);
        QCOMPARE(pieces[i].size, whole[i].size);
        QCOMPARE(pieces[i].key, whole[i].key);
      }
    }
  }

  // Field widths a stream gives beyond the format's range (4 to 16 bits)
  // make its sequence header unusable, whatever number they wrap to.
  void sequenceHeaderWidthsOutOfRange_data() {
    QTest::addColumn<uint>("frameNumMinus4");
    QTest::addColumn<uint>("orderLsbMinus4");
    QTest::addColumn<bool>("usable");
    // The header stores each width less 4, so 12 stands for 16 bits, the widest allowed.
    QTest::newRow("widest") << 12u << 12u << true;
    QTest::newRow("frame number one bit wider") << 13u << 2u << false;
    QTest::newRow("frame number past the signed range") << 0x7FFFFFFFu << 2u << false;
    // 0xFFFFFFFE + 4 wraps to 2 in 32 bits, so the range has to be checked on more than the
    // wrapped sum.
    QTest::newRow("frame number wrapping to 2 bits") << 0xFFFFFFFEu << 2u << false;
    QTest::newRow("order count wrapping to 2 bits") << 0u << 0xFFFFFFFEu << false;
  }
  void sequenceHeaderWidthsOutOfRange() {
    QFETCH(uint, frameNumMinus4);
    QFETCH(uint, orderLsbMinus4);
    QFETCH(bool, usable);
    player::H264Headers headers;
    // The 4 bytes left out are the start code; the header byte is passed along.
    for (const auto &nal : {sps(true, frameNumMinus4, orderLsbMinus4), pps()})
      headers.takeParameterSet(nal.data() + 4, nal.size() - 4);
    // The slice is written with the narrow widths, yet it can be read with the widest: 9 + 16 + 1
    // + 16 = 42 bits are needed, and the filler bytes bring the payload to 72.
    const std::vector<uint8_t> idr = slice(true, 0, 0, 0, -1);
    player::SliceId id;
    QCOMPARE(headers.readSlice(idr.data() + 4, idr.size() - 4, &id), usable);
  }

  // A stream of several slices per picture from the encoder, with the first
  // slice of some pictures taken out: still one unit per picture.
  void encodedPicturesWithLostFirstSlices_data() {
    QTest::addColumn<int>("bFrames");
    QTest::newRow("P pictures") << 0;
    QTest::newRow("with B pictures") << 2;
  }
  void encodedPicturesWithLostFirstSlices() {
    QFETCH(int, bFrames);
    testmedia::ClipParams clip;
    clip.frames = 12;
    clip.gop = 12;
    clip.slices = 4;
    clip.bFrames = bFrames;
    const auto packets = testmedia::encodeClip(clip);
    // One packet per picture is what lets the loop below pick out pictures by packet index.
    QCOMPARE(int(packets.size()), clip.frames);
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < packets.size(); ++i) {
      std::vector<uint8_t> unit = packets[i].data;
      if (i == 3 || i == 7) {
        // Drop the NAL unit that carries first_mb_in_slice 0.
        for (size_t k = 0; k + 4 < unit.size(); ++k) {
          const int type = unit[k + 3] & 0x1F;
          if (unit[k] == 0 && unit[k + 1] == 0 && unit[k + 2] == 1 && (type == 1 || type == 5) &&
              (unit[k + 4] & 0x80)) {
            // Looks for the next start code; if there is none, the slice runs to the end of the
            // unit.
            size_t end = k + 3;
            while (end + 3 <= unit.size() &&
                   !(unit[end] == 0 && unit[end + 1] == 0 && unit[end + 2] == 1))
              ++end;
            if (end + 3 > unit.size())
              end = unit.size();
            else if (unit[end - 1] == 0)
              --end;
            // The same goes for the dropped slice: if its start code has 4 bytes, the extra zero
            // is removed with it.
            const size_t begin = k > 0 && unit[k - 1] == 0 ? k - 1 : k;
            unit.erase(unit.begin() + ptrdiff_t(begin), unit.begin() + ptrdiff_t(end));
            break;
          }
        }
        // Proves that a slice was really taken out; otherwise the count below would pass without
        // testing anything.
        QVERIFY(unit.size() < packets[i].data.size());
      }
      stream.insert(stream.end(), unit.begin(), unit.end());
    }
    QCOMPARE(int(player::splitAccessUnits(stream.data(), stream.size()).size()), clip.frames);
  }
};

QTEST_GUILESS_MAIN(TstH264Units)
#include "tst_h264units.moc"
