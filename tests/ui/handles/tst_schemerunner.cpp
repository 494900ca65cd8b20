// The monitor-scheme runner's passes on a hand-driven clock against a
// handler that only records what it is asked to do.
#include <QtTest>
#include <map>

#include "cclock.h"
#include "cprocessmonitorproject.h"

namespace {

constexpr qint64 kStartMs = 1700000000000LL;
constexpr int kDevA = 11, kDevB = 12;

// Windows show what the runner opened unless a test says otherwise.
class FakeHandler : public IMonitorProjectHandler {
 public:
  bool IsWindowBusy(int window) override { return busy.count(window) != 0; }
  void CloseWindows(int count) override {
    log << QStringLiteral("close-all %1").arg(count);
    for (int w = 0; w < count; ++w) shown.erase(w);
  }
  void GetWindowChannel(std::string *out, int window) override {
    auto it = shown.find(window);
    *out = it == shown.end() ? std::string() : it->second;
  }
  int OpenChannel(XMLChannel *channel, int window) override {
    log << QStringLiteral("open %1 %2:%3").arg(window).arg(channel->GetId()).arg(channel->GetNo());
    if (opensTake)
      shown[window] = std::to_string(channel->GetId()) + ":" + std::to_string(channel->GetNo());
    return 0;
  }
  int CloseChannel(int device, int channel, int window) override {
    log << QStringLiteral("close %1 %2:%3").arg(window).arg(device).arg(channel);
    return 0;
  }

  std::map<int, std::string> shown;
  std::map<int, bool> busy;
  QStringList log;
  bool opensTake = true;
};

// A runner of a task of `windows` windows on its own clock and handler.
struct Rig {
  explicit Rig(int windows) : task(1, "t", windows) { task.InitWindows(windows); }
  XMLWindow *window(int w) { return task.GetWindow(w); }
  // Advances the clock by `seconds` and runs one pass; what it asked for.
  QStringList passAfter(int seconds) {
    clock.advance(qint64(seconds) * 1000);
    handler.log.clear();
    runner.RunPass();
    return handler.log;
  }

  CManualClock clock{kStartMs};
  FakeHandler handler;
  CProcessMonitorProject runner{&handler, &clock};
  XMLTask task;
};

}  // namespace

class TstSchemeRunner : public QObject {
  Q_OBJECT

 private slots:
  void twoChannelsTakeTurnsByTheirStayTimes() {
    Rig r(1);
    r.window(0)->AddChannel(kDevA, 0, 1, 20, 0);
    r.window(0)->AddChannel(kDevB, 1, 1, 30, 0);
    r.runner.SetScheme(&r.task, false);
    QCOMPARE(r.passAfter(0), QStringList{"open 0 11:0"});
    QCOMPARE(r.passAfter(19), QStringList{});
    QCOMPARE(r.passAfter(1), QStringList{"open 0 12:1"});
    QCOMPARE(r.passAfter(29), QStringList{});
    QCOMPARE(r.passAfter(1), QStringList{"open 0 11:0"});
  }

  void aSingleChannelIsOpenedOnceThenConfirmed() {
    Rig r(1);
    r.window(0)->AddChannel(kDevA, 2, 1, 15, 0);
    r.runner.SetScheme(&r.task, false);
    QCOMPARE(r.passAfter(0), QStringList{"open 0 11:2"});
    QCOMPARE(r.passAfter(15), QStringList{});
    QCOMPARE(r.passAfter(15), QStringList{});
    // The user put something else there: the window is busy and left alone.
    r.handler.busy[0] = true;
    QCOMPARE(r.passAfter(60), QStringList{});
  }

  void anEmptiedWindowIsReopenedAfterTenSeconds() {
    Rig r(1);
    r.window(0)->AddChannel(kDevA, 2, 1, 60, 0);
    r.runner.SetScheme(&r.task, false);
    r.passAfter(0);
    r.handler.shown.erase(0);
    QCOMPARE(r.passAfter(9), QStringList{});
    QCOMPARE(r.passAfter(1), QStringList{"open 0 11:2"});
  }

  void aNewTaskWithCloseFirstClosesItsWindowsAndRestarts() {
    Rig r(2);
    r.window(0)->AddChannel(kDevA, 0, 1, 20, 0);
    r.window(0)->AddChannel(kDevB, 0, 1, 20, 0);
    r.window(1)->AddChannel(kDevB, 3, 1, 20, 0);
    r.runner.SetScheme(&r.task, false);
    r.passAfter(0);
    r.passAfter(20);           // window 0 moved on to B
    r.handler.busy[1] = true;  // closed first all the same
    r.runner.SetScheme(&r.task, true);
    QCOMPARE(r.passAfter(1), (QStringList{"close-all 2", "open 0 11:0"}));
  }

  void windowsWithoutChannelsDoNothing() {
    Rig r(3);
    r.runner.SetScheme(&r.task, false);
    QCOMPARE(r.passAfter(0), QStringList{});
  }

  void stoppingClosesOnlyWindowsThatAreNotBusy() {
    Rig r(2);
    r.window(0)->AddChannel(kDevA, 0, 1, 20, 0);
    r.window(1)->AddChannel(kDevB, 1, 1, 20, 0);
    r.runner.SetScheme(&r.task, false);
    QVERIFY(r.runner.Start());
    QVERIFY(r.clock.waitForWaiters(1));
    QTRY_COMPARE(int(r.handler.shown.size()), 2);
    r.handler.busy[1] = true;
    r.handler.log.clear();
    QVERIFY(r.runner.Stop());
    QCOMPARE(r.handler.log, QStringList{"close 0 11:0"});
  }

  void theThreadPassesOncePerSecondOfTheClock() {
    Rig r(1);
    r.window(0)->AddChannel(kDevA, 0, 1, 2, 0);
    r.window(0)->AddChannel(kDevB, 0, 1, 2, 0);
    r.runner.SetScheme(&r.task, false);
    QVERIFY(r.runner.Start());
    QVERIFY(r.clock.waitForWaiters(1));
    QCOMPARE(r.handler.shown[0], std::string("11:0"));
    QVERIFY(r.clock.advanceAndSettle(1000));
    QCOMPARE(r.handler.shown[0], std::string("11:0"));
    QVERIFY(r.clock.advanceAndSettle(1000));
    QCOMPARE(r.handler.shown[0], std::string("12:0"));
    QVERIFY(r.runner.Stop());
  }
};

QTEST_GUILESS_MAIN(TstSchemeRunner)
#include "tst_schemerunner.moc"
