// Decoded pictures become tight I420 only when every row is really there.
#include <QtTest>
#include <vector>

#include "cpixmillhost.h"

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
    QTest::newRow("odd size") << 63 << 31 << 64 << 32 << false << true;
    QTest::newRow("luma rows too short") << 64 << 32 << 60 << 32 << false << false;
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
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i % 251);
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
    if (!copied) {
      QVERIFY(picture.i420.empty());
      return;
    }
    const int cw = (width + 1) / 2;
    QCOMPARE(picture.i420.size(), player::i420Size(width, height));
    QCOMPARE(picture.i420.size(), size_t(width * height + 2 * cw * chromaRows));
    // Last luma row and last V row land where tight I420 puts them.
    const size_t lastY = size_t(width) * (height - 1);
    QCOMPARE(picture.i420[lastY], y[size_t(lumaLine) * (height - 1)]);
    QCOMPARE(picture.i420.back(), v[size_t(chromaLine) * (chromaRows - 1) + cw - 1]);
  }
};

QTEST_APPLESS_MAIN(TstPixmillHost)
#include "tst_pixmillhost.moc"
