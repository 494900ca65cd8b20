// The backup-program link against the real Archivist3 stand-in, each test in
// a program folder of its own with its own port.
#include <signal.h>

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "cappcontext.h"
#include "cbackuplink.h"
#include "cclock.h"
#include "cinitlanguage.h"
#include "cxmlbackupmanager.h"

namespace {

const QString kStoppedText = QStringLiteral("The backup program has stopped.");

// Records what the link shows; the wait dialog is a nested event loop.
class FakeNotifier : public CBackupNotifier {
 public:
  QStringList messages;
  QStringList waitTexts;
  QList<bool> closes;  // restart flag of each completed close
  int statusChanges = 0;
  bool waitTimedOut = false;
  std::function<void()> onWait;  // runs inside the wait, before the loop

  void ShowMessage(const QString &title, const QString &text) override {
    messages << title + ": " + text;
  }
  void RunWaitDialog(const QString &text) override {
    waitTexts << text;
    QEventLoop loop;
    m_loop = &loop;
    // Guards the test run only: a wait that never ends fails the test.
    QTimer::singleShot(20000, &loop, [this, &loop] {
      waitTimedOut = true;
      loop.quit();
    });
    if (onWait) QTimer::singleShot(0, &loop, onWait);
    if (!m_closed) loop.exec();
    m_loop = nullptr;
    m_closed = false;
  }
  void CloseWaitDialog() override {
    if (m_loop)
      m_loop->quit();
    else
      m_closed = true;
  }
  void BackStatusChanged() override { ++statusChanges; }
  void CompleteClose(bool restart) override { closes << restart; }

 private:
  QEventLoop *m_loop = nullptr;
  bool m_closed = false;
};

int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// "<tmp>/bin/Archivist3" (a copy, so that the /proc look-up sees only this
// test's program), "<tmp>/User/alice", a log and a port of its own.
struct Fixture {
  QTemporaryDir dir;
  int port = 0;
  QString bin() const { return dir.path() + "/bin"; }
  QString logPath() const { return dir.path() + "/archivist.log"; }
  bool make() {
    if (!dir.isValid() || !QDir().mkpath(bin()) || !QDir().mkpath(dir.path() + "/User/alice"))
      return false;
    if (!QFile::copy(QStringLiteral(ZORV_RUN_DIR "/bin/Archivist3"), bin() + "/Archivist3"))
      return false;
    port = freePort();
    qputenv(CBackupLink::kPortVariable, QByteArray::number(port));
    qputenv("ZORV_ARCHIVIST3_LOG", QFile::encodeName(logPath()));
    return true;
  }
  QString log() const {
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

}  // namespace

class TestBackupLink : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void commandWords_data();
  void commandWords();
  void startPassesUserAndRecordMode_data();
  void startPassesUserAndRecordMode();
  void commandsMoveTheState();
  void quitEndsTheProgram_data();
  void quitEndsTheProgram();
  void watchdogEndsProgramThatIgnoresQuit_data();
  void watchdogEndsProgramThatIgnoresQuit();
  void attachedProgramIsAskedForStatus();
  void programDyingOutsideShutdownIsReported();
  void stopWithoutProgram();
  void programNotYetListening();
  void repliesAreParsedAsBoundedWords_data();
  void repliesAreParsedAsBoundedWords();

 private:
  QTemporaryDir m_settings;
  APP_RUN_STATE m_state;
  CManualClock m_clock{1000000};
  std::unique_ptr<FakeNotifier> m_notifier;

  std::unique_ptr<CBackupLink> newLink(const Fixture &fx) {
    auto link =
        std::make_unique<CBackupLink>(m_notifier.get(), nullptr, fx.bin(), &m_clock, &m_state);
    link->SetUserName(QStringLiteral("alice"));
    return link;
  }
  // Starts the program and waits until it takes commands.
  static bool startAndListen(CBackupLink &link, const Fixture &fx, bool timeRecord) {
    return link.StartBackup(timeRecord) &&
           QTest::qWaitFor([&] { return fx.log().contains(QStringLiteral("listening")); });
  }
};

void TestBackupLink::initTestCase() {
  QVERIFY(CInitLanguage::GetInstance()->Init(QStringLiteral(ZORV_RUN_DIR "/bin")));
  // The link shows its texts translated: English from the staged tree.
  QVERIFY(m_settings.isValid());
  const QString config = m_settings.filePath("Config.ini");
  {
    QSettings ini(config, QSettings::IniFormat);
    ini.setValue("Basic/Language", "English");
  }
  QVERIFY(CInitLanguage::GetInstance()->LoadLanguage(config));
}

void TestBackupLink::init() {
  m_state = APP_RUN_STATE();
  m_notifier = std::make_unique<FakeNotifier>();
  for (const char *v :
       {"ZORV_ARCHIVIST3_IGNORE_QUIT", "ZORV_ARCHIVIST3_CRASH_ON", "ZORV_ARCHIVIST3_START_DELAY"})
    qunsetenv(v);
}

void TestBackupLink::cleanup() {
  qunsetenv(CBackupLink::kPortVariable);
  qunsetenv("ZORV_ARCHIVIST3_LOG");
}

void TestBackupLink::commandWords_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("start") << 0 << QByteArray("qprocess::start\n");
  QTest::newRow("pause") << 1 << QByteArray("qprocess::pause\n");
  QTest::newRow("resum") << 2 << QByteArray("qprocess::resum\n");
  QTest::newRow("quite") << 3 << QByteArray("qprocess::quite\n");
  QTest::newRow("restart") << 4 << QByteArray("qprocess::restart\n");
  QTest::newRow("status") << 5 << QByteArray("qprocess::status\n");
}

void TestBackupLink::commandWords() {
  QFETCH(int, code);
  QFETCH(QByteArray, text);
  QByteArray out = "unchanged";
  BackupCommandText(code, out);
  QCOMPARE(out, text);
  int back = -7;
  BackupCommandCode(text, back);
  QCOMPARE(back, code);
  // Without its newline, or with more after it, the word is not known.
  back = -7;
  BackupCommandCode(text.left(text.size() - 1), back);
  QCOMPARE(back, -7);
  BackupCommandCode(text + text, back);
  QCOMPARE(back, -7);
  out = "unchanged";
  BackupCommandText(code + 6, out);
  QCOMPARE(out, QByteArray("unchanged"));
}

void TestBackupLink::startPassesUserAndRecordMode_data() {
  QTest::addColumn<bool>("timeRecord");
  QTest::addColumn<QString>("argLine");
  QTest::addColumn<int>("state");
  QTest::newRow("time record") << true << "args alice TimeRecord" << 2;
  QTest::newRow("no time record") << false << "args alice NoTimeRecord" << 3;
}

void TestBackupLink::startPassesUserAndRecordMode() {
  QFETCH(bool, timeRecord);
  QFETCH(QString, argLine);
  QFETCH(int, state);
  Fixture fx;
  QVERIFY(fx.make());
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(link->StartBackup(timeRecord));
  QCOMPARE(m_state.backupState, state);
  QVERIFY(link->ChildPid() > 0);
  QVERIFY(!link->IsAttached());
  QTRY_VERIFY(fx.log().contains(QStringLiteral("listening %1").arg(fx.port)));
  QVERIFY(fx.log().startsWith(argLine + "\n"));
  QVERIFY(fx.log().contains("plan backup="));
  // A second start while it runs starts nothing more.
  const qint64 pid = link->ChildPid();
  QVERIFY(link->StartBackup(timeRecord));
  QCOMPARE(link->ChildPid(), pid);
  QCOMPARE(fx.log().count("args "), 1);
  QVERIFY(m_notifier->messages.isEmpty());
}

// Writes the user's storage plan with `channels` channels.
static void writePlan(const Fixture &fx, int channels) {
  CXmlBackUpManager plan;
  plan.Load(QFile::encodeName(fx.dir.path() + "/User/alice/backup.xml").constData());
  plan.ClearChannels();
  for (int i = 0; i < channels; ++i) plan.AddChannel(1, i, "cam", 0);
  QCOMPARE(plan.Save(), 0);
}

void TestBackupLink::commandsMoveTheState() {
  Fixture fx;
  QVERIFY(fx.make());
  writePlan(fx, 2);
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(startAndListen(*link, fx, true));
  QCOMPARE(m_state.backupState, 2);
  QVERIFY(fx.log().contains("plan backup=0 channels=2"));

  QVERIFY(link->SendPause());
  QTRY_COMPARE(m_state.backupState, 3);
  QCOMPARE(m_notifier->statusChanges, 1);
  QVERIFY(link->SendStart());
  QTRY_COMPARE(m_state.backupState, 2);
  // A restart reads the plan again.
  writePlan(fx, 3);
  QVERIFY(link->SendRestart());
  QTRY_COMPARE(fx.log().count("plan backup="), 2);
  QVERIFY(fx.log().contains("plan backup=0 channels=3"));
  QTRY_COMPARE(m_notifier->statusChanges, 3);
  QCOMPARE(m_state.backupState, 2);
  QVERIFY(fx.log().contains("command qprocess::restart"));
}

void TestBackupLink::quitEndsTheProgram_data() {
  QTest::addColumn<bool>("shutdown");
  QTest::newRow("shutdown") << true;
  QTest::newRow("stop outside shutdown") << false;
}

void TestBackupLink::quitEndsTheProgram() {
  QFETCH(bool, shutdown);
  Fixture fx;
  QVERIFY(fx.make());
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(startAndListen(*link, fx, true));
  m_state.closeRestarts = true;
  m_state.closePending = shutdown;

  QVERIFY(link->StopBackup());
  QVERIFY(!m_notifier->waitTimedOut);
  QCOMPARE(m_notifier->waitTexts,
           QStringList{QStringLiteral("Waiting for the backup program to quit...")});
  QCOMPARE(m_state.backupState, 0);
  QCOMPARE(link->ChildPid(), 0);
  QVERIFY(fx.log().contains("command qprocess::quite\nquit\n"));
  QVERIFY(!link->IsWatchdogRunning());
  if (shutdown) {
    QCOMPARE(m_notifier->closes, QList<bool>{true});
    QVERIFY(m_notifier->messages.isEmpty());
  } else {
    QVERIFY(m_notifier->closes.isEmpty());
    QCOMPARE(m_notifier->messages, QStringList{"Prompt: " + kStoppedText});
  }
  // After a quit, a new start launches the program again.
  QVERIFY(link->StartBackup(true));
  QVERIFY(link->ChildPid() > 0);
  QTRY_COMPARE(fx.log().count("listening"), 2);
}

void TestBackupLink::watchdogEndsProgramThatIgnoresQuit_data() {
  QTest::addColumn<int>("stateAtStop");
  QTest::addColumn<bool>("closes");
  // Shutdown (state left as it was until the stop returns): the forced end
  // completes the close.
  QTest::newRow("state running") << 2 << true;
  // The main window's stop sets the state to 0 before stopping: the program
  // is still ended, and no close follows.
  QTest::newRow("state already 0") << 0 << false;
}

void TestBackupLink::watchdogEndsProgramThatIgnoresQuit() {
  QFETCH(int, stateAtStop);
  QFETCH(bool, closes);
  Fixture fx;
  QVERIFY(fx.make());
  qputenv("ZORV_ARCHIVIST3_IGNORE_QUIT", "1");
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(startAndListen(*link, fx, true));
  const qint64 pid = link->ChildPid();
  m_state.backupState = stateAtStop;

  bool aliveBefore45s = false;
  m_notifier->onWait = [&] {
    QVERIFY(m_clock.waitForWaiters(1));
    QTRY_VERIFY(fx.log().contains("quit ignored"));
    QVERIFY(m_clock.advanceAndSettle(CBackupLink::kQuitWatchMs - 1000));
    aliveBefore45s = ::kill(static_cast<pid_t>(pid), 0) == 0 && !m_state.closePending;
    m_clock.advance(1000);
  };
  QVERIFY(link->StopBackup());
  QVERIFY(!m_notifier->waitTimedOut);
  QVERIFY(aliveBefore45s);
  QCOMPARE(m_state.backupState, 0);
  QCOMPARE(link->ChildPid(), 0);
  QCOMPARE(m_state.closePending, closes);
  QCOMPARE(m_notifier->closes.size(), closes ? 1 : 0);
  QCOMPARE(m_notifier->messages.size(), closes ? 0 : 1);
  QVERIFY(!link->IsWatchdogRunning());
}

void TestBackupLink::attachedProgramIsAskedForStatus() {
  Fixture fx;
  QVERIFY(fx.make());
  QProcess outside;
  outside.setProcessChannelMode(QProcess::ForwardedChannels);
  outside.start(fx.bin() + "/Archivist3", {"bob", "NoTimeRecord"});
  QVERIFY(outside.waitForStarted());
  QTRY_VERIFY(fx.log().contains("listening"));

  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(link->StartBackup(true));
  QVERIFY(link->IsAttached());
  QCOMPARE(link->ChildPid(), 0);
  // The outside program runs paused: its status reply says so.
  QTRY_COMPARE(m_state.backupState, 3);
  QVERIFY(fx.log().contains("command qprocess::status"));
  QCOMPARE(fx.log().count("args "), 1);

  // Stopping it sends the quit and returns at once, without a wait.
  QVERIFY(link->StopBackup());
  QVERIFY(m_notifier->waitTexts.isEmpty());
  QCOMPARE(m_state.backupState, 0);
  QVERIFY(outside.waitForFinished(10000));
  QVERIFY(fx.log().contains("command qprocess::quite"));
  // The attached program counts as stopped: the next start launches ours.
  QVERIFY(link->StartBackup(true));
  QVERIFY(!link->IsAttached());
  QVERIFY(link->ChildPid() > 0);
  QTRY_COMPARE(fx.log().count("args "), 2);
}

void TestBackupLink::programDyingOutsideShutdownIsReported() {
  Fixture fx;
  QVERIFY(fx.make());
  qputenv("ZORV_ARCHIVIST3_CRASH_ON", "pause");
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(startAndListen(*link, fx, true));
  QVERIFY(link->SendPause());
  QTRY_COMPARE(m_notifier->messages, QStringList{"Prompt: " + kStoppedText});
  QCOMPARE(m_state.backupState, 0);
  QCOMPARE(link->ChildPid(), 0);
  QVERIFY(m_notifier->closes.isEmpty());
  QVERIFY(m_notifier->statusChanges >= 1);
  // An ended program never blocks a later start.
  qunsetenv("ZORV_ARCHIVIST3_CRASH_ON");
  QVERIFY(link->StartBackup(false));
  QVERIFY(link->ChildPid() > 0);
  QCOMPARE(m_state.backupState, 3);
}

void TestBackupLink::stopWithoutProgram() {
  Fixture fx;
  QVERIFY(fx.make());
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  m_state.backupState = 2;
  QVERIFY(!link->StopBackup());
  QCOMPARE(m_state.backupState, 0);
  QVERIFY(m_notifier->waitTexts.isEmpty());
  // Nothing to start: the failure is shown and the state left alone.
  QVERIFY(QFile::remove(fx.bin() + "/Archivist3"));
  m_state.backupState = 3;
  QVERIFY(link->StartBackup(true));
  QCOMPARE(m_state.backupState, 3);
  QCOMPARE(m_notifier->messages, QStringList{"Prompt: The backup program could not be started."});
}

void TestBackupLink::programNotYetListening() {
  Fixture fx;
  QVERIFY(fx.make());
  qputenv("ZORV_ARCHIVIST3_START_DELAY", "3000");
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  QVERIFY(link->StartBackup(true));
  QCOMPARE(m_state.backupState, 2);
  const qint64 pid = link->ChildPid();
  QVERIFY(pid > 0);
  // Nobody listens yet: the command is not sent.
  QVERIFY(!link->SendPause());
  QCOMPARE(m_state.backupState, 2);
  // The quit cannot be sent either: the child is ended directly, no wait.
  QVERIFY(link->StopBackup());
  QVERIFY(m_notifier->waitTexts.isEmpty());
  QCOMPARE(m_state.backupState, 0);
  QCOMPARE(link->ChildPid(), 0);
  QVERIFY(::kill(static_cast<pid_t>(pid), 0) != 0);
  QVERIFY(!fx.log().contains("listening"));
  QVERIFY(!link->IsWatchdogRunning());
  // Its end after a stop is reported like any other end outside shutdown.
  QCOMPARE(m_notifier->messages, QStringList{"Prompt: " + kStoppedText});
}

void TestBackupLink::repliesAreParsedAsBoundedWords_data() {
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<int>("before");
  QTest::addColumn<int>("after");
  QTest::newRow("pause") << QByteArray("qprocess::pause\n") << 2 << 3;
  QTest::newRow("start") << QByteArray("qprocess::start\n") << 3 << 2;
  QTest::newRow("resum") << QByteArray("qprocess::resum\n") << 3 << 2;
  QTest::newRow("quite") << QByteArray("qprocess::quite\n") << 3 << 3;
  QTest::newRow("restart") << QByteArray("qprocess::restart\n") << 3 << 3;
  QTest::newRow("status") << QByteArray("qprocess::status\n") << 3 << 3;
  QTest::newRow("two words") << QByteArray("qprocess::pause\nqprocess::pause\n") << 3 << 2;
  QTest::newRow("no newline") << QByteArray("qprocess::pause") << 3 << 2;
  QTest::newRow("oversized") << QByteArray(100000, 'q') << 3 << 2;
}

void TestBackupLink::repliesAreParsedAsBoundedWords() {
  QFETCH(QByteArray, reply);
  QFETCH(int, before);
  QFETCH(int, after);
  Fixture fx;
  QVERIFY(fx.make());
  // The link talks to a peer of the test; the program it starts listens
  // elsewhere.
  QTcpServer peer;
  QVERIFY(peer.listen(QHostAddress::LocalHost, static_cast<quint16>(fx.port)));
  const std::unique_ptr<CBackupLink> link = newLink(fx);
  qputenv(CBackupLink::kPortVariable, QByteArray::number(freePort()));
  QVERIFY(link->StartBackup(true));
  QByteArray asked;
  bool peerClosed = false;
  connect(&peer, &QTcpServer::newConnection, &peer, [&] {
    QTcpSocket *s = peer.nextPendingConnection();
    connect(s, &QTcpSocket::readyRead, s, [&, s] {
      asked += s->readAll();
      if (asked.endsWith('\n')) s->write(reply);
    });
    connect(s, &QTcpSocket::disconnected, s, [&] { peerClosed = true; });
  });
  m_state.backupState = before;
  QVERIFY(link->SendStart());
  // The link closes its side once it has read the reply.
  QTRY_VERIFY(peerClosed);
  QCOMPARE(asked, QByteArray("qprocess::start\n"));
  QCOMPARE(m_state.backupState, after);
  QCOMPARE(m_notifier->statusChanges, after != before ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestBackupLink)
#include "tst_backuplink.moc"
