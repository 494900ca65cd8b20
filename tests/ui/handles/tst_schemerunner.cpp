// The monitor-scheme runner's passes on a hand-driven clock against a
// handler that only records what it is asked to do.
#include <QtTest>
#include <map>

#include "cclock.h"
#include "cprocessmonitorproject.h"

namespace {

// Drives CProcessMonitorProject through scripted time: a test fills an XMLTask with windows and
// channels, hands it to SetScheme, moves the manual clock and compares the handler's log with the
// exact calls it expects. Five tests run passes on their own thread through PassAfter; the last
// two start the runner's thread and must wait on the clock before they look at the handler. What a
// pass opens stays in `shown`, which is what the next pass is told. The runner receives pointers
// to the clock and the handler, so both are declared before it and outlive it.
constexpr qint64 kStartMs = 1700000000000LL;
constexpr int kDevA = 11, kDevB = 12;

// Windows show what the runner opened unless a test says otherwise.
class FakeHandler : public IMonitorProjectHandler {
 public:
  // The key alone makes a window busy, not its value: `busy[0] = false` would still report window
  // 0 as busy. Erase the key to free a window.
  bool IsWindowBusy(int window) override { return busy.count(window) != 0; }
  void CloseWindows(int count) override {
    log << QStringLiteral("close-all %1").arg(count);
    // Only `shown` is emptied; a window marked busy stays busy after it is closed.
    for (int w = 0; w < count; ++w) shown.erase(w);
  }
  void GetWindowChannel(std::string *out, int window) override {
    auto it = shown.find(window);
    *out = it == shown.end() ? std::string() : it->second;
  }
  int OpenChannel(XMLChannel *channel, int window) override {
    log << QStringLiteral("open %1 %2:%3").arg(window).arg(channel->GetId()).arg(channel->GetNo());
    // With `opensTake` false an open is logged and answered with 0, yet the window goes on showing
    // what it did before.
    if (opensTake)
      shown[window] = std::to_string(channel->GetId()) + ":" + std::to_string(channel->GetNo());
    return 0;
  }
  // Leaves `shown` as it is, so a close can be checked only through the log.
  int CloseChannel(int device, int channel, int window) override {
    log << QStringLiteral("close %1 %2:%3").arg(window).arg(device).arg(channel);
    return 0;
  }

  std::map<int, std::string> shown;
  std::map<int, bool> busy;
  QStringList log;
  bool opensTake = true;
};

}  // namespace

class TstSchemeRunner : public QObject {
  Q_OBJECT

  // Advances the clock by `seconds` and runs one pass; what it opened.
  static QStringList PassAfter(CManualClock &clock, CProcessMonitorProject &runner,
                               FakeHandler &handler, int seconds) {
    clock.advance(qint64(seconds) * 1000);
    // Cleared after the clock moves and before the pass, so the result holds this pass's calls
    // alone.
    handler.log.clear();
    runner.RunPass();
    return handler.log;
  }

 private slots:
  void twoChannelsTakeTurnsByTheirStayTimes() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 1);
    QCOMPARE(task.InitWindows(1), 0);
    // The fourth argument is the stay in seconds. A opens at 0 and holds through 19, B opens at 20
    // and holds through 49, and A returns at 50.
    task.GetWindow(0)->AddChannel(kDevA, 0, 1, 20, 0);
    task.GetWindow(0)->AddChannel(kDevB, 1, 1, 30, 0);
    runner.SetScheme(&task, false);
    QCOMPARE(PassAfter(clock, runner, handler, 0), QStringList{"open 0 11:0"});
    QCOMPARE(PassAfter(clock, runner, handler, 19), QStringList{});
    QCOMPARE(PassAfter(clock, runner, handler, 1), QStringList{"open 0 12:1"});
    QCOMPARE(PassAfter(clock, runner, handler, 29), QStringList{});
    QCOMPARE(PassAfter(clock, runner, handler, 1), QStringList{"open 0 11:0"});
  }

  void aSingleChannelIsOpenedOnceThenConfirmed() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 1);
    QCOMPARE(task.InitWindows(1), 0);
    task.GetWindow(0)->AddChannel(kDevA, 2, 1, 15, 0);
    runner.SetScheme(&task, false);
    QCOMPARE(PassAfter(clock, runner, handler, 0), QStringList{"open 0 11:2"});
    // The stay has run out, but the only channel to turn to is the one already shown, so nothing
    // is logged.
    QCOMPARE(PassAfter(clock, runner, handler, 15), QStringList{});
    QCOMPARE(PassAfter(clock, runner, handler, 15), QStringList{});
    // The user put something else there: the window is busy and left alone.
    handler.busy[0] = true;
    QCOMPARE(PassAfter(clock, runner, handler, 60), QStringList{});
  }

  void anEmptiedWindowIsReopenedAfterTenSeconds() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 1);
    QCOMPARE(task.InitWindows(1), 0);
    // The 60-second stay is far longer than the ten seconds tested, so the open at second 10
    // cannot be an ordinary change of turn.
    task.GetWindow(0)->AddChannel(kDevA, 2, 1, 60, 0);
    runner.SetScheme(&task, false);
    PassAfter(clock, runner, handler, 0);
    handler.shown.erase(0);
    QCOMPARE(PassAfter(clock, runner, handler, 9), QStringList{});
    QCOMPARE(PassAfter(clock, runner, handler, 1), QStringList{"open 0 11:2"});
  }

  void aNewTaskWithCloseFirstClosesItsWindowsAndRestarts() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 2);
    QCOMPARE(task.InitWindows(2), 0);
    task.GetWindow(0)->AddChannel(kDevA, 0, 1, 20, 0);
    task.GetWindow(0)->AddChannel(kDevB, 0, 1, 20, 0);
    task.GetWindow(1)->AddChannel(kDevB, 3, 1, 20, 0);
    runner.SetScheme(&task, false);
    PassAfter(clock, runner, handler, 0);
    PassAfter(clock, runner, handler, 20);  // window 0 moved on to B
    handler.busy[1] = true;                 // closed first all the same
    runner.SetScheme(&task, true);
    // Window 0 starts again at its first channel although it had reached B. Window 1 is closed
    // with the rest but gets no open, because it still counts as busy. The extra parentheses keep
    // the macro from splitting the list at its comma.
    QCOMPARE(PassAfter(clock, runner, handler, 1), (QStringList{"close-all 2", "open 0 11:0"}));
  }

  void windowsWithoutChannelsDoNothing() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 3);
    QCOMPARE(task.InitWindows(3), 0);
    runner.SetScheme(&task, false);
    QCOMPARE(PassAfter(clock, runner, handler, 0), QStringList{});
  }

  void stoppingClosesOnlyWindowsThatAreNotBusy() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 2);
    QCOMPARE(task.InitWindows(2), 0);
    task.GetWindow(0)->AddChannel(kDevA, 0, 1, 20, 0);
    task.GetWindow(1)->AddChannel(kDevB, 1, 1, 20, 0);
    runner.SetScheme(&task, false);
    QVERIFY(runner.Start());
    // The handler has no lock, so the runner's thread has to be idle on the clock before the test
    // changes `busy` and `log`.
    QVERIFY(clock.waitForWaiters(1));
    QTRY_COMPARE(int(handler.shown.size()), 2);
    handler.busy[1] = true;
    // Drops the two opens, leaving only what Stop() asks for.
    handler.log.clear();
    QVERIFY(runner.Stop());
    QCOMPARE(handler.log, QStringList{"close 0 11:0"});
  }

  void theThreadPassesOncePerSecondOfTheClock() {
    CManualClock clock(kStartMs);
    FakeHandler handler;
    CProcessMonitorProject runner(&handler, &clock);
    XMLTask task(1, "t", 1);
    QCOMPARE(task.InitWindows(1), 0);
    // Stays of two seconds tell the passes apart: A is still shown after the first second and B
    // replaces it after the second.
    task.GetWindow(0)->AddChannel(kDevA, 0, 1, 2, 0);
    task.GetWindow(0)->AddChannel(kDevB, 0, 1, 2, 0);
    runner.SetScheme(&task, false);
    QVERIFY(runner.Start());
    QVERIFY(clock.waitForWaiters(1));
    QCOMPARE(handler.shown[0], std::string("11:0"));
    QVERIFY(clock.advanceAndSettle(1000));
    QCOMPARE(handler.shown[0], std::string("11:0"));
    QVERIFY(clock.advanceAndSettle(1000));
    QCOMPARE(handler.shown[0], std::string("12:0"));
    QVERIFY(runner.Stop());
  }
};

QTEST_GUILESS_MAIN(TstSchemeRunner)
#include "tst_schemerunner.moc"
