#include "cmythread.h"

#include <QtTest>

#include <atomic>

namespace {
struct Counter {
  std::atomic<int> runs{0};
  std::atomic<bool> stop{false};
};
int countOnce(void *arg) {
  static_cast<Counter *>(arg)->runs++;
  return 0;
}
int pollUntilStopped(void *arg) {
  auto *c = static_cast<Counter *>(arg);
  while (!c->stop) {
    c->runs++;
    CMyThread::Sleep(1);
  }
  return 0;
}
}  // namespace

class TstCMyThread : public QObject {
  Q_OBJECT
 private slots:
  void withoutBodyFinishesAtOnce() {
    CMyThread t;
    t.start();
    QVERIFY(t.wait(5000));
    QVERIFY(t.isFinished());
  }

  void bodyRunsOnceWithItsArgumentAndMayRunAgain() {
    Counter c;
    CMyThread t;
    t.SetCallback(countOnce, &c);
    t.start();
    QVERIFY(t.wait(5000));
    QCOMPARE(c.runs.load(), 1);
    t.start();  // a finished thread may be started again with the same body
    QVERIFY(t.wait(5000));
    QCOMPARE(c.runs.load(), 2);
  }

  void ownerStopsAPollingBody() {
    Counter c;
    CMyThread t;
    t.SetCallback(pollUntilStopped, &c);
    t.start();
    QTRY_VERIFY(c.runs.load() > 2);
    c.stop = true;
    QVERIFY(t.wait(5000));
  }

  void destroyingUnstartedOrFinishedIsHarmless() {
    { CMyThread never; }
    Counter c;
    auto *t = new CMyThread;
    t->SetCallback(countOnce, &c);
    t->start();
    QVERIFY(t->wait(5000));
    delete t;
    QCOMPARE(c.runs.load(), 1);
  }
};

QTEST_GUILESS_MAIN(TstCMyThread)
#include "tst_cmythread.moc"
