// Time stamps, aspect ratios and output sizes of delivered pictures.
#include <QtTest>
#include <deque>

#include "cpximage.h"
#include "pxtiming.h"

using namespace pixmill;
Q_DECLARE_METATYPE(PictureKind)

class TstPxTiming : public QObject {
  Q_OBJECT
 private slots:
  void settleStamp_data() {
    QTest::addColumn<qint64>("pts");
    QTest::addColumn<qint64>("pktPts");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("90 kHz base rescales own pts")
        << qint64(3600) << qint64(1) << 1 << 90000 << qint64(400000);
    QTest::newRow("no own pts takes packet stamp as is")
        << qint64(kNoStamp) << qint64(3600) << 1 << 90000 << qint64(3600);
    QTest::newRow("nothing at all")
        << qint64(kNoStamp) << qint64(kNoStamp) << 1 << 90000 << qint64(-1);
    QTest::newRow("1/1 base keeps packet stamp")
        << qint64(50) << qint64(77) << 1 << 1 << qint64(77);
    QTest::newRow("1/1 base without packet stamp")
        << qint64(50) << qint64(kNoStamp) << 1 << 1 << qint64(-1);
    QTest::newRow("zero numerator") << qint64(50) << qint64(9) << 0 << 25 << qint64(9);
    QTest::newRow("epoch milliseconds do not overflow")
        << qint64(1700000000000LL) << qint64(0) << 1 << 50 << qint64(340000000000000000LL);
    QTest::newRow("negative stamp rescales")
        << qint64(-90000) << qint64(0) << 1 << 90000 << qint64(-10000000);
    QTest::newRow("large stamp stays 64-bit")
        << qint64(90000LL * 3600 * 24) << qint64(0) << 1 << 90000 << qint64(3600LL * 24 * 10000000);
  }
  void settleStamp() {
    QFETCH(qint64, pts);
    QFETCH(qint64, pktPts);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(qint64, expected);
    QCOMPARE(SettleStamp(pts, pktPts, num, den), expected);
  }

  void takeStamp_data() {
    QTest::addColumn<QList<qint64>>("queue");
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("empty queue") << QList<qint64>{} << PictureKind::I << qint64(-1)
                                 << QList<qint64>{};
    QTest::newRow("I takes oldest") << QList<qint64>{0, 3600, 7200} << PictureKind::I
                                    << qint64(400000) << QList<qint64>{3600, 7200};
    QTest::newRow("P takes oldest")
        << QList<qint64>{5, 6} << PictureKind::P << qint64(400000) << QList<qint64>{6};
    QTest::newRow("B removes the out-of-order entry")
        << QList<qint64>{0, 7200, 3600} << PictureKind::B << qint64(400000)
        << QList<qint64>{0, 7200};
    QTest::newRow("B in ascending queue removes nothing")
        << QList<qint64>{0, 3600, 7200} << PictureKind::B << qint64(400000)
        << QList<qint64>{0, 3600, 7200};
    QTest::newRow("other kind hands the entry unscaled")
        << QList<qint64>{1234, 5} << PictureKind::Other << qint64(1234) << QList<qint64>{5};
  }
  void takeStamp() {
    QFETCH(QList<qint64>, queue);
    QFETCH(PictureKind, kind);
    QFETCH(qint64, expected);
    QFETCH(QList<qint64>, left);
    std::deque<int64_t> q(queue.begin(), queue.end());
    // The picture's own pts is 3600 in a 1/90000 base.
    QCOMPARE(TakeStamp(q, kind, 3600, 3600, 1, 90000), expected);
    QCOMPARE(QList<qint64>(q.begin(), q.end()), left);
  }

  void queueIsBounded() {
    std::deque<int64_t> q;
    for (int i = 0; i < int(kMaxQueuedStamps) + 100; ++i) QueueStamp(q, i);
    QCOMPARE(q.size(), kMaxQueuedStamps);
    QCOMPARE(q.front(), int64_t(100));
    QCOMPARE(q.back(), int64_t(kMaxQueuedStamps) + 99);
  }

  void displayAspect_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("sarNum");
    QTest::addColumn<int>("sarDen");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::newRow("PAL 16:15") << 720 << 576 << 16 << 15 << 4 << 3;
    QTest::newRow("no sample aspect") << 704 << 576 << 0 << 1 << 11 << 9;
    QTest::newRow("square 1080p") << 1920 << 1080 << 1 << 1 << 16 << 9;
    QTest::newRow("CIF") << 352 << 288 << 0 << 0 << 11 << 9;
    QTest::newRow("coprime") << 7 << 5 << 0 << 0 << 7 << 5;
  }
  void displayAspect() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, sarNum);
    QFETCH(int, sarDen);
    QFETCH(int, num);
    QFETCH(int, den);
    int n = 0, d = 0;
    DisplayAspect(w, h, sarNum, sarDen, &n, &d);
    QCOMPARE(n, num);
    QCOMPARE(d, den);
  }

  void fitSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("outW");
    QTest::addColumn<int>("outH");
    QTest::newRow("width kept, height follows, even") << 320 << -1 << 320 << 260;
    QTest::newRow("zero asks source size") << 0 << 0 << 704 << 576;
    QTest::newRow("exact size, aspect not kept") << 320 << 240 << 320 << 240;
    QTest::newRow("-2 height is source size") << 320 << -2 << 704 << 576;
    QTest::newRow("negative width is source size") << -5 << 100 << 704 << 576;
  }
  void fitSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, outW);
    QFETCH(int, outH);
    int w = 0, h = 0;
    CPxImage::FitSize(704, 576, width, height, &w, &h);
    QCOMPARE(w, outW);
    QCOMPARE(h, outH);
  }
};

QTEST_APPLESS_MAIN(TstPxTiming)
#include "tst_pxtiming.moc"
