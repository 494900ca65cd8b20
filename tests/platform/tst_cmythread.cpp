/*
 * Runs small C-style bodies on a CMyThread and checks that they start, end, run again and stop on
 * request. Counter carries results and the stop request between the body and the test. The stack
 * overflow case runs in a forked child, because it ends the process that meets it.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>

#include "cmythread.h"
#include "zcrashdump.h"

namespace {
// Both fields are atomic because the test reads or sets them while the body runs. It must outlive
// the thread it is handed to.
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
// Recurses until the stack runs out; the array keeps each frame real.
volatile bool g_deeper = true;
// The addition after the call keeps this from being a tail call that could become a loop, and the
// volatile flag keeps the compiler from assuming endless recursion.
int overflowStack(void *depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(reinterpret_cast<quintptr>(depth));
  if (!g_deeper) return frame[0];
  return overflowStack(reinterpret_cast<void *>(reinterpret_cast<quintptr>(depth) + 1)) + frame[0];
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
    // Waits for a third pass, so the stop reaches a body that is really looping.
    QTRY_VERIFY(c.runs.load() > 2);
    c.stop = true;
    QVERIFY(t.wait(5000));
  }

  void stackOverflowOnTheThreadWritesTheDump() {
    QTemporaryDir dir;
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
      if (chdir(dir.path().toLocal8Bit().constData()) != 0) _exit(3);
      zplatform::installCrashHandler("Test.dmp");
      CMyThread t;
      // With more than 1 KiB a frame, 256 KiB run out in under 256 calls. The handler needs a
      // stack other than the exhausted one to write its dump.
      t.setStackSize(256 * 1024);
      t.SetCallback(overflowStack, nullptr);
      t.start();
      t.wait();
      _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGSEGV);
    QFile dump(dir.filePath("Test.dmp"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.readAll().contains("signal: 11 (SIGSEGV)"));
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
