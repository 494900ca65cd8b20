// Time stamps, aspect ratios and output sizes of delivered pictures.
#include <QtTest>
#include <deque>

#include "cpximage.h"
#include "pxtiming.h"

using namespace pixmill;
// Lets QTest carry the picture kind in a data column; it must stand at global scope, before
// takeStamp_data uses it.
Q_DECLARE_METATYPE(PictureKind)

class TstPxTiming : public QObject {
  Q_OBJECT
 private slots:
  void takeStamp_data() {
    QTest::addColumn<QList<qint64>>("queue");
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<qint64>("own");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("empty queue gives the picture's own stamp")
        << QList<qint64>{} << PictureKind::P << qint64(3600) << qint64(3600) << QList<qint64>{};
    // Without a queued stamp or one of its own the picture gets -1, so kNoStamp itself is not
    // passed on.
    QTest::newRow("empty queue without own stamp")
        << QList<qint64>{} << PictureKind::B << qint64(kNoStamp) << qint64(-1) << QList<qint64>{};
    QTest::newRow("B picture takes the earliest, not its own")
        << QList<qint64>{40, 80, 120} << PictureKind::B << qint64(120) << qint64(40)
        << QList<qint64>{80, 120};
    // The earliest stamp is the smallest value, not the front: 40 is taken from the middle, and
    // 120 and 80 keep their order.
    QTest::newRow("presentation stamps in decode order")
        << QList<qint64>{120, 40, 80} << PictureKind::B << qint64(40) << qint64(40)
        << QList<qint64>{120, 80};
    QTest::newRow("copies of one stamp leave together")
        << QList<qint64>{40, 40, 80} << PictureKind::P << qint64(40) << qint64(40)
        << QList<qint64>{80};
    // The key picture takes its own 120 and everything up to it leaves the queue. Keeping 40 and
    // 80 would make each later picture come out with too early a stamp.
    QTest::newRow("key picture drops the stamps of lost pictures")
        << QList<qint64>{40, 80, 120, 160} << PictureKind::I << qint64(120) << qint64(120)
        << QList<qint64>{160};
    QTest::newRow("epoch milliseconds stay whole")
        << QList<qint64>{1700000000040LL, 1700000000080LL} << PictureKind::P
        << qint64(1700000000080LL) << qint64(1700000000040LL) << QList<qint64>{1700000000080LL};
  }
  // TakeStamp changes the queue in place, so both its result and what it leaves behind are
  // checked.
  void takeStamp() {
    QFETCH(QList<qint64>, queue);
    QFETCH(PictureKind, kind);
    QFETCH(qint64, own);
    QFETCH(qint64, expected);
    QFETCH(QList<qint64>, left);
    std::deque<int64_t> q(queue.begin(), queue.end());
    QCOMPARE(TakeStamp(q, kind, own), expected);
    QCOMPARE(QList<qint64>(q.begin(), q.end()), left);
  }

  void queueIsBounded() {
    std::deque<int64_t> q;
    // Pushes 100 stamps more than fit. The oldest, 0 to 99, must go, which leaves 100 at the front
    // and the newest at the back.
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
    // 720 * 16 to 576 * 15 is 11520 to 8640, which reduces to 4:3.
    QTest::newRow("PAL 16:15") << 720 << 576 << 16 << 15 << 4 << 3;
    // A zero in the sample aspect counts as square samples, so 704:576 is simply divided by 64 to
    // give 11:9. The CIF row does the same with a zero denominator.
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
    // The height of 100 is dropped along with the negative width.
    QTest::newRow("negative width is source size") << -5 << 100 << 704 << 576;
  }
  void fitSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, outW);
    QFETCH(int, outH);
    int w = 0, h = 0;
    // Called without an image or a file: the result depends on the source size and the request
    // alone.
    CPxImage::FitSize(704, 576, width, height, &w, &h);
    QCOMPARE(w, outW);
    QCOMPARE(h, outH);
  }
};

QTEST_APPLESS_MAIN(TstPxTiming)
#include "tst_pxtiming.moc"
