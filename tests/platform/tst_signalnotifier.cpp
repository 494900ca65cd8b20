#include <signal.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <thread>

#include "zsignalnotifier.h"

using zplatform::SignalNotifier;

namespace {

constexpr int kWaitMs = 5000;

volatile sig_atomic_t g_hangUps = 0;
void countHangUp(int) { g_hangUps = g_hangUps + 1; }

// The action the process has for `number` now.
void (*actionOf(int number))(int) {
  struct sigaction now {};
  sigaction(number, nullptr, &now);
  return now.sa_handler;
}

}  // namespace

class TstSignalNotifier : public QObject {
  Q_OBJECT

 private slots:
  // A signal that would end the process is told on the event loop instead,
  // not from inside the handler.
  void signalIsToldOnTheLoop_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void signalIsToldOnTheLoop() {
    QFETCH(int, number);
    SignalNotifier notifier({SIGTERM, SIGINT, SIGHUP});
    QCOMPARE(notifier.held(), QVector<int>({SIGTERM, SIGINT, SIGHUP}));
    QSignalSpy spy(&notifier, &SignalNotifier::raised);
    QThread *toldOn = nullptr;
    connect(&notifier, &SignalNotifier::raised, this,
            [&toldOn] { toldOn = QThread::currentThread(); });
    QCOMPARE(raise(number), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(kWaitMs));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), number);
    QCOMPARE(toldOn, thread());
  }

  // A signal the system hands to a worker thread is still told on the thread
  // that made the notifier.
  void signalInAWorkerIsToldOnTheNotifiersThread() {
    SignalNotifier notifier({SIGTERM});
    QThread *toldOn = nullptr;
    connect(&notifier, &SignalNotifier::raised, this,
            [&toldOn] { toldOn = QThread::currentThread(); });
    QSignalSpy spy(&notifier, &SignalNotifier::raised);
    std::thread worker([] { raise(SIGTERM); });
    worker.join();
    QVERIFY(spy.wait(kWaitMs));
    QCOMPARE(toldOn, thread());
  }

  // A second SIGTERM while the first is still unread is the same request;
  // another kind is told after it.
  void repeatsBeforeTheLoopAreToldOnce() {
    SignalNotifier notifier({SIGTERM, SIGHUP});
    QSignalSpy spy(&notifier, &SignalNotifier::raised);
    raise(SIGTERM);
    raise(SIGTERM);
    raise(SIGHUP);
    raise(SIGTERM);
    QVERIFY(spy.wait(kWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), int(SIGTERM));
    QCOMPARE(spy.at(1).at(0).toInt(), int(SIGHUP));
    // Told once each, also a signal coming after the first were told.
    raise(SIGTERM);
    QVERIFY(spy.wait(kWaitMs));
    QCOMPARE(spy.count(), 3);
  }

  // When the notifier ends, the signal has the action it had before.
  void endingGivesTheActionBack() {
    signal(SIGHUP, &countHangUp);
    {
      SignalNotifier notifier({SIGHUP});
      QCOMPARE(notifier.held(), QVector<int>({SIGHUP}));
      QVERIFY(actionOf(SIGHUP) != &countHangUp);
    }
    QVERIFY(actionOf(SIGHUP) == &countHangUp);
    raise(SIGHUP);
    QCOMPARE(int(g_hangUps), 1);
    signal(SIGHUP, SIG_DFL);
    // A later notifier may take the signal again.
    SignalNotifier again({SIGHUP});
    QCOMPARE(again.held(), QVector<int>({SIGHUP}));
  }

  // A process started to ignore a signal (nohup) keeps ignoring it.
  void anIgnoredSignalStaysIgnored() {
    signal(SIGHUP, SIG_IGN);
    SignalNotifier notifier({SIGHUP, SIGTERM});
    QCOMPARE(notifier.held(), QVector<int>({SIGTERM}));
    QVERIFY(actionOf(SIGHUP) == SIG_IGN);
    signal(SIGHUP, SIG_DFL);
  }

  // A signal belongs to one notifier at a time: a second one leaves it be.
  void aHeldSignalIsNotTakenTwice() {
    SignalNotifier first({SIGTERM});
    QTest::ignoreMessage(QtWarningMsg, "signal 15 is held by another notifier");
    SignalNotifier second({SIGTERM, SIGINT});
    QCOMPARE(second.held(), QVector<int>({SIGINT}));
    QSignalSpy toFirst(&first, &SignalNotifier::raised);
    QSignalSpy toSecond(&second, &SignalNotifier::raised);
    raise(SIGTERM);
    QVERIFY(toFirst.wait(kWaitMs));
    QCOMPARE(toSecond.count(), 0);
  }
};

QTEST_GUILESS_MAIN(TstSignalNotifier)
#include "tst_signalnotifier.moc"
