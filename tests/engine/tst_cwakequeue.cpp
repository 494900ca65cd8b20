#include <QtTest>
#include <atomic>
#include <thread>

#include "cwakequeue.h"

namespace {

// Far longer than any QTRY deadline: a wait that ends before it was woken.
constexpr int kLongWaitMs = 30000;

}  // namespace

class TstCWakeQueue : public QObject {
  Q_OBJECT
 private slots:
  void waitingConsumerWakesWhenAnItemArrives() {
    CWakeQueue<int> queue;
    std::atomic<int> outcome{-1};
    std::thread consumer([&] { outcome = queue.WaitForItem(kLongWaitMs) ? 1 : 0; });
    queue.Push(7);
    QTRY_COMPARE(outcome.load(), 1);
    consumer.join();
    int item = 0;
    QVERIFY(queue.TryPop(&item));
    QCOMPARE(item, 7);
  }

  void wakeEndsAWaitWithoutAnItem() {
    CWakeQueue<int> queue;
    std::atomic<int> outcome{-1};
    std::thread consumer([&] { outcome = queue.WaitForItem(kLongWaitMs) ? 1 : 0; });
    // Woken before or during the wait, the consumer must not sleep on.
    queue.Wake();
    QTRY_COMPARE(outcome.load(), 0);
    consumer.join();
    QCOMPARE(queue.Size(), 0);
  }

  void waitReturnsAtOnceWhenItemsAreQueued() {
    CWakeQueue<int> queue;
    queue.Push(1);
    queue.Push(2);
    QVERIFY(queue.WaitForItem(kLongWaitMs));
    int item = 0;
    QVERIFY(queue.PeekFront(&item));
    QCOMPARE(item, 1);
    QCOMPARE(queue.Size(), 2);
    QVERIFY(queue.TryPop(&item));
    QCOMPARE(item, 1);
    QVERIFY(queue.TryPop(&item));
    QCOMPARE(item, 2);
    QVERIFY(!queue.TryPop(&item));
    QVERIFY(!queue.WaitForItem(1));
  }
};

QTEST_GUILESS_MAIN(TstCWakeQueue)
#include "tst_cwakequeue.moc"
