// Decoded pictures become tight I420 only when every row is really there.
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "cpixmillhost.h"

// Checks how a decoded frame with separate planes and line sizes becomes one packed I420 buffer,
// and how the buffers for such pictures are pooled. Qt Test runs each slot once per row of the
// matching _data slot. The two layout tests fill planes with byte patterns, point a PxFrame at
// them without giving up ownership, and compare the result with a packing done row by row in the
// test. The pool test works on a shared instance, so it first drains whatever is idle there.
class TstPixmillHost : public QObject {
  Q_OBJECT
 private slots:
  void copyTight_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lumaLine");
    QTest::addColumn<int>("chromaLine");
    QTest::addColumn<bool>("nullPlane");
    QTest::addColumn<bool>("copied");
    QTest::newRow("padded rows") << 64 << 32 << 96 << 48 << false << true;
    QTest::newRow("tight rows") << 64 << 32 << 64 << 32 << false << true;
    QTest::newRow("tight luma, padded chroma") << 64 << 32 << 64 << 48 << false << true;
    QTest::newRow("padded luma, tight chroma") << 64 << 32 << 96 << 32 << false << true;
    // Chroma halves round up: 63x31 needs chroma rows of 32 bytes, and 16 of them.
    QTest::newRow("odd size") << 63 << 31 << 64 << 32 << false << true;
    QTest::newRow("luma rows too short") << 64 << 32 << 60 << 32 << false << false;
    // One byte short of the 32 that a width of 64 needs.
    QTest::newRow("chroma rows too short") << 64 << 32 << 64 << 31 << false << false;
    QTest::newRow("missing plane") << 64 << 32 << 64 << 32 << true << false;
    QTest::newRow("no picture") << 0 << 32 << 64 << 32 << false << false;
  }
  void copyTight() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, lumaLine);
    QFETCH(int, chromaLine);
    QFETCH(bool, nullPlane);
    QFETCH(bool, copied);
    const int chromaRows = (height + 1) / 2;
    std::vector<uint8_t> y(size_t(lumaLine) * height), u(size_t(chromaLine) * chromaRows),
        v(size_t(chromaLine) * chromaRows);
    // The period of 251 is no divisor of the line sizes used, so neighbouring rows differ and a
    // row taken from the wrong place shows.
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i % 251);
    // Different periods for U and V reveal swapped chroma planes; both have the same size, so one
    // bound serves.
    for (size_t i = 0; i < u.size(); ++i) u[i] = uint8_t(i % 7), v[i] = uint8_t(i % 13);
    PxFrame frame{};
    frame.width = width;
    frame.height = height;
    frame.planes[0] = y.data();
    frame.planes[1] = nullPlane ? nullptr : u.data();
    frame.planes[2] = v.data();
    frame.lineSizes[0] = lumaLine;
    frame.lineSizes[1] = frame.lineSizes[2] = chromaLine;
    player::Picture picture;
    QCOMPARE(player::copyTight(frame, &picture), copied);
    // A refused frame must leave the picture empty, and there is nothing further to compare.
    if (!copied) {
      QVERIFY(picture.i420.empty());
      return;
    }
    const int cw = (width + 1) / 2;
    QCOMPARE(picture.i420.size(), player::i420Size(width, height));
    // For 63x31 this is 1953 luma bytes plus 2 * 32 * 16 chroma bytes, 2977 in all.
    QCOMPARE(picture.i420.size(), size_t(width * height + 2 * cw * chromaRows));
    // Every row lands where tight I420 puts it, whether its plane was
    // copied row by row or in one piece.
    std::vector<uint8_t> expected;
    // Takes the first w bytes of each row and skips the padding up to the next line.
    const auto append = [&expected](const std::vector<uint8_t> &plane, int line, int w, int rows) {
      for (int row = 0; row < rows; ++row)
        expected.insert(expected.end(), plane.begin() + ptrdiff_t(line) * row,
                        plane.begin() + ptrdiff_t(line) * row + w);
    };
    append(y, lumaLine, width, height);
    append(u, chromaLine, cw, chromaRows);
    append(v, chromaLine, cw, chromaRows);
    QVERIFY(picture.i420 == expected);
  }

  // Only planes laid out exactly as tight I420 count as one block.
  void isTightBlock_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("gap");        // bytes between the planes
    QTest::addColumn<int>("extraLine");  // added to every line size
    QTest::addColumn<bool>("tight");
    QTest::newRow("1280x720 block") << 1280 << 720 << 0 << 0 << true;
    QTest::newRow("odd size block") << 63 << 31 << 0 << 0 << true;
    QTest::newRow("padded rows") << 64 << 32 << 0 << 32 << false;
    QTest::newRow("rows between the planes") << 64 << 32 << 64 << 0 << false;
  }
  void isTightBlock() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, gap);
    QFETCH(int, extraLine);
    QFETCH(bool, tight);
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const int lines[3] = {width + extraLine, cw + extraLine, cw + extraLine};
    const size_t planeBytes[3] = {size_t(lines[0]) * height, size_t(lines[1]) * ch,
                                  size_t(lines[2]) * ch};
    // Room for two gaps, Y to U and U to V; none follows V.
    std::vector<uint8_t> block(planeBytes[0] + planeBytes[1] + planeBytes[2] + 2 * size_t(gap));
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 % 253);
    PxFrame frame{};
    frame.width = width;
    frame.height = height;
    frame.planes[0] = block.data();
    // The gap shifts the later planes but leaves every line size tight, so only the plane
    // addresses can give this layout away.
    frame.planes[1] = frame.planes[0] + planeBytes[0] + gap;
    frame.planes[2] = frame.planes[1] + planeBytes[1] + gap;
    for (int i = 0; i < 3; ++i) frame.lineSizes[i] = lines[i];
    QCOMPARE(player::isTightBlock(frame), tight);
    // The copy of a block is the block; any other layout is copied row by row
    // to the same tight picture.
    player::Picture picture;
    QVERIFY(player::copyTight(frame, &picture));
    std::vector<uint8_t> rows;
    const int widths[3] = {width, cw, cw}, heights[3] = {height, ch, ch};
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < heights[p]; ++y) {
        const uint8_t *row = frame.planes[p] + size_t(y) * lines[p];
        rows.insert(rows.end(), row, row + widths[p]);
      }
    QCOMPARE(picture.i420, rows);
    // Without padding or gaps the packed rows equal the block from its first byte to its last.
    if (tight) QVERIFY(std::equal(rows.begin(), rows.end(), block.begin()));
  }

  // Ports share scratch pictures: one given back is the next one taken, and
  // no more than a few are kept idle.
  void scratchPicturesAreReused() {
    player::CScratchPictures &scratch = player::CScratchPictures::instance();
    std::vector<std::unique_ptr<player::Picture>> taken;
    // Taking more than the pool may hold empties it, however many were idle before.
    const size_t many = player::CScratchPictures::kMaxIdle + 4;
    for (size_t i = 0; i < many; ++i) taken.push_back(scratch.take());
    QCOMPARE(scratch.idle(), size_t(0));
    // Kept only to compare addresses, as ownership moves back to the pool below.
    const player::Picture *first = taken.front().get();
    // The first picture goes back first, while there is still room; the last four exceed the
    // limit.
    for (auto &picture : taken) scratch.give(std::move(picture));
    QCOMPARE(scratch.idle(), player::CScratchPictures::kMaxIdle);
    std::vector<std::unique_ptr<player::Picture>> again;
    for (size_t i = 0; i < player::CScratchPictures::kMaxIdle; ++i) again.push_back(scratch.take());
    QCOMPARE(scratch.idle(), size_t(0));
    bool reused = false;
    // Any position will do: the order in which pictures come back is not checked.
    for (const auto &picture : again) reused = reused || picture.get() == first;
    QVERIFY(reused);
    for (auto &picture : again) scratch.give(std::move(picture));
  }
};

// Runs without an application object, as no slot here needs an event loop.
QTEST_APPLESS_MAIN(TstPixmillHost)
#include "tst_pixmillhost.moc"
