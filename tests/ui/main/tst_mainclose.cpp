// How the client ends: the main window's close ends the event loop whatever
// shows meanwhile, and the session's end signals close it as the operator's
// close does.
#include <signal.h>

#include <QDialog>
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "baremainwidget.h"
#include "cdatamanager.h"
#include "closeonendsignals.h"
#include "damageddatabase.h"
#include "logindialog.h"
#include "passwordcipher.h"
#include "tipsdlg.h"
#include "userstestworld.h"
#include "zsignalnotifier.h"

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
    CDataManager::destroyInstance();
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

  // A signal that closed no more than a box of the login (the login goes on
  // to the main window) leaves the next one free to close the client.
  void signalAfterOneThatClosedABoxCloses() {
    zplatform::SignalNotifier notifier({SIGTERM});
    QVERIFY(notifier.held().contains(SIGTERM));
    CloseOnEndSignals(&notifier);
    QDialog box;
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    QCOMPARE(box.exec(), int(QDialog::Rejected));
    BareMainWidget window;
    g_pMainWidget = &window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(RunLoop([] { raise(SIGTERM); }), 0);
    QVERIFY(!window.isVisible());
  }

  // A signal while a box of the login is up (a log database that cannot be
  // opened, a refused password) ends the login there: it accepts no one, so
  // the program start goes no further, and the dialog is not shown again.
  void signalAtALoginBoxEndsTheLogin_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("automatic login, the log database's box") << true << true;
    QTest::newRow("OK, the log database's box") << false << true;
    QTest::newRow("automatic login, the password's box") << true << false;
    QTest::newRow("OK, the password's box") << false << false;
  }
  void signalAtALoginBoxEndsTheLogin() {
    QFETCH(bool, automatic);
    QFETCH(bool, rightPassword);
    userstest::World tree;
    QVERIFY(tree.putUser("User/bob", "b2"));
    // A sound log that cannot be opened: nothing of it is kept aside.
    QVERIFY(putUnopenableSoundDatabase(tree.users() + "/ProcessInfo.db"));
    QString remembered;
    QVERIFY(EncryptPassword(rightPassword ? "b2" : "wrong", &remembered));
    {
      QSettings ini(tree.config(), QSettings::IniFormat);
      ini.setValue("Login/User", "bob");
      ini.setValue("Login/RemeberPW", 1);
      ini.setValue("Login/AutoLogin", automatic);
      ini.setValue("Login/PW", remembered);
    }
    CDataManager::instance()->setDatabaseErrorNotifier([](DatabaseFault, const QString &) {
      TipsDlg().ShowTips("The log database cannot be opened.", "Prompt", true, 0);
    });
    zplatform::SignalNotifier notifier({SIGTERM});
    CloseOnEndSignals(&notifier);
    QTimer atTheBox;
    connect(&atTheBox, &QTimer::timeout, [&atTheBox] {
      if (!qobject_cast<TipsDlg *>(QApplication::activeModalWidget())) return;
      atTheBox.stop();
      raise(SIGTERM);
    });
    atTheBox.start(10);
    bool ranOn = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&ranOn] {
      ranOn = true;
      QApplication::closeAllWindows();
    });
    guard.start(kGuardMs);
    LoginDialog login;
    if (!automatic)
      QTimer::singleShot(0, &login, [&login] { QMetaObject::invokeMethod(&login, "onOkClicked"); });
    const int result = login.Exec();
    QVERIFY2(!atTheBox.isActive(), "no box of the login came up");
    QVERIFY2(!ranOn, "the login was shown again after the signal");
    QCOMPARE(result, 0);
    QVERIFY(!login.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
  }

  // A signal while the close runs (its waits run the loop) is the same
  // request: the close is not asked again.
  void signalWhileClosingChangesNothing() {
    zplatform::SignalNotifier notifier({SIGTERM});
    CloseOnEndSignals(&notifier);
    BareMainWidget window;
    g_pMainWidget = &window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A window that waits, in its close, for a second signal to be told.
    class Waiting : public QWidget {
     public:
      explicit Waiting(zplatform::SignalNotifier *n) : m_notifier(n) {}
      int closes = 0;

     protected:
      void closeEvent(QCloseEvent *event) override {
        ++closes;
        QEventLoop wait;
        connect(m_notifier, &zplatform::SignalNotifier::raised, &wait, &QEventLoop::quit);
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        wait.exec();
        QWidget::closeEvent(event);
      }

     private:
      zplatform::SignalNotifier *m_notifier;
    } waiting(&notifier);
    waiting.show();
    QVERIFY(QTest::qWaitForWindowExposed(&waiting));
    QTest::ignoreMessage(QtInfoMsg, "signal 15 closes the client");
    QTest::ignoreMessage(QtInfoMsg, "signal 15 while closing");
    QCOMPARE(RunLoop([] { raise(SIGTERM); }), 0);
    QCOMPARE(waiting.closes, 1);
    QVERIFY(!window.isVisible());
  }
};

QTEST_MAIN(TstMainClose)
#include "tst_mainclose.moc"
