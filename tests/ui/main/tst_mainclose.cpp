// How the client ends: the main window's close ends the event loop whatever
// shows meanwhile.
#include <QTimer>
#include <QtTest>
#include <functional>

#include "baremainwidget.h"

namespace {

// What the event loop returns when nothing ended it: the guard's code.
constexpr int kRanOn = 99;
constexpr int kGuardMs = 10000;

// Runs the application's event loop, as the program does, with `first` as its
// first step; returns its code, kRanOn when nothing ended it.
int RunLoop(const std::function<void()> &first) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kRanOn); });
  guard.start(kGuardMs);
  QTimer::singleShot(0, first);
  return QApplication::exec();
}

}  // namespace

class TstMainClose : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    QApplication::setQuitOnLastWindowClosed(true);
    g_pMainWidget = nullptr;
  }

  // The close and the restart end the loop with their codes, also when a
  // window shows while the close runs (a tool tip under the resting
  // pointer): showing a window drops the quit Qt posts for the last window
  // closed.
  void closeEndsTheLoop_data() {
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("windowMeanwhile");
    QTest::addColumn<int>("code");
    QTest::newRow("close") << false << false << 0;
    QTest::newRow("close, a window shows meanwhile") << false << true << 0;
    QTest::newRow("restart, a window shows meanwhile") << true << true << kRestartExitCode;
  }
  void closeEndsTheLoop() {
    QFETCH(bool, restart);
    QFETCH(bool, windowMeanwhile);
    QFETCH(int, code);
    BareMainWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget tip(nullptr, Qt::ToolTip);
    tip.resize(60, 20);
    const int ended = RunLoop([&] {
      window.on_closeBtn_clicked(restart, false);
      if (windowMeanwhile) {
        tip.show();
        tip.close();
      }
    });
    QCOMPARE(ended, code);
    QVERIFY(!window.isVisible());
  }
};

QTEST_MAIN(TstMainClose)
#include "tst_mainclose.moc"
