/*
 * Tests the platform helpers: file extensions, library loading, disk space and mount points, crash
 * dumps, the single-instance guard, trace output and the clocks. Most rules are given as data rows
 * that one test body checks. Cases that would end or confine the process, or that need a second
 * process, run in a forked child which reports by its exit code or its fatal signal. The logging
 * tests share one list of captured lines, filled by a message handler that they install only for
 * the calls under test.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <thread>

#include "cclock.h"
#include "zcrashdump.h"
#include "zdiskspace.h"
#include "zdynlib.h"
#include "zfileext.h"
#include "zsingleinstance.h"
#include "ztrace.h"

namespace {

// Holds copies of the category and text, so a line can be checked after the handler has returned.
struct CapturedLine {
  QtMsgType type;
  QByteArray category;
  QString text;
};
// Global because a Qt message handler is a plain function and can carry no state. Each test that
// installs Capture clears it first.
QList<CapturedLine> g_lines;

void Capture(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  g_lines.append({type, QByteArray(context.category), text});
}

}  // namespace

class TstPlatform : public QObject {
  Q_OBJECT
 private slots:
  void extensionIsTheLastSuffixInAnyCase_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("avi");
    QTest::newRow("lower") << QByteArray("/rec/1_clip.avi") << true;
    QTest::newRow("upper") << QByteArray("/rec/1_clip.AVI") << true;
    QTest::newRow("mixed") << QByteArray("clip.aVi") << true;
    QTest::newRow("raw") << QByteArray("/rec/clip.h264") << false;
    QTest::newRow("not the last") << QByteArray("/rec/clip.avi.h264") << false;
    // The dot belongs to a folder's name; the file itself, "clip", has no suffix.
    QTest::newRow("in a folder") << QByteArray("/rec/x.avi/clip") << false;
    // A name that only starts with its dot is a hidden file without an extension.
    QTest::newRow("hidden file") << QByteArray("/rec/.avi") << false;
    QTest::newRow("longer") << QByteArray("/rec/clip.avis") << false;
    QTest::newRow("none") << QByteArray("avi") << false;
  }
  void extensionIsTheLastSuffixInAnyCase() {
    QFETCH(QByteArray, path);
    QFETCH(bool, avi);
    QCOMPARE(HasFileExtension(path.constData(), "avi"), avi);
  }

  void loadsByPathWithDllFallback_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loads");
    QTest::newRow("real file") << "libFixture.so" << true;
    QTest::newRow(".dll falls back to lib<name>.so") << "Fixture.dll" << true;
    QTest::newRow("missing .dll with no .so") << "Missing.dll" << false;
    // libFixture.so stands in the same folder, yet this must fail: the "lib" prefix is tried for
    // .dll names only.
    QTest::newRow("missing .so is not rewritten") << "Fixture.so" << false;
  }
  void loadsByPathWithDllFallback() {
    QFETCH(QString, name);
    QFETCH(bool, loads);
    // The environment names the folder that holds the built fixture. Without it the paths start at
    // "/" and the rows that should load fail.
    const QString dir = qEnvironmentVariable("ZORV_DYNLIB_DIR");
    QString error;
    void *h = zplatform::loadLibrary(dir + "/" + name, &error);
    QCOMPARE(h != nullptr, loads);
    if (!loads) {
      QVERIFY(!error.isEmpty());
      return;
    }
    using Answer = int (*)();
    // The symbol comes back untyped, so the cast must match the fixture's own signature, int
    // (void).
    auto fn = reinterpret_cast<Answer>(zplatform::resolveSymbol(h, "fixture_answer"));
    QVERIFY(fn);
    QCOMPARE(fn(), 42);
    QVERIFY(!zplatform::resolveSymbol(h, "no_such_export"));
    // The library's code may be unmapped from here on, so fn must not be called after this.
    zplatform::freeLibrary(h);
  }

  void diskSpaceOfAPathAndItsMissingChild() {
    QTemporaryDir dir;
    zplatform::DiskSpace here, missing;
    QVERIFY(zplatform::diskSpace(dir.path(), &here));
    QVERIFY(here.total > 0);
    // A file system may keep blocks back for root, so the caller can have less than all that is
    // free.
    QVERIFY(here.freeToCaller <= here.totalFree);
    // A folder that does not exist yet answers for its file system.
    QVERIFY(zplatform::diskSpace(dir.filePath("a/b/c"), &missing));
    // Only the totals are compared: other processes may change the free space between the two
    // calls.
    QCOMPARE(missing.total, here.total);
    QCOMPARE(zplatform::mountPointOf(dir.filePath("a/b")), zplatform::mountPointOf(dir.path()));
    QVERIFY(!zplatform::diskSpace(QString(), &here));
  }

  // A path's drive is the longest mount point the table lists that holds
  // it, else "/" (a chroot's table may list only /proc).
  void mountPointFromTable_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    const QByteArray disks =
        "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data ext4 rw 0 0\n"
        "/dev/sdc1 /data/sub xfs rw 0 0\n";
    QTest::newRow("only /proc listed") << QByteArray("proc /proc proc rw 0 0\n") << "/tmp/rec"
                                       << "/";
    QTest::newRow("no table") << QByteArray() << "/tmp/rec"
                              << "/";
    // "/", "/data" and "/data/sub" all hold this path; the longest wins.
    QTest::newRow("longest prefix") << disks << "/data/sub/rec/a.avi"
                                    << "/data/sub";
    QTest::newRow("mount point itself") << disks << "/data"
                                        << "/data";
    // "/database" begins with the characters of "/data", but the next one is "b" and not "/", so
    // only the root holds it.
    QTest::newRow("prefix only at a name boundary") << disks << "/database/rec"
                                                    << "/";
    // The mount table writes a space as the four characters \040. They must be decoded before the
    // path is compared, or the disk would never match.
    QTest::newRow("escaped space")
        << QByteArray("/dev/sda1 / ext4 rw 0 0\n/dev/sdd1 /mnt/my\\040disk ext4 rw 0 0\n")
        << "/mnt/my disk/rec"
        << "/mnt/my disk";
  }
  void mountPointFromTable() {
    QFETCH(QByteArray, table);
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QTemporaryDir dir;
    QFile file(dir.filePath("mounts"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    // Closing flushes the buffered table, so the reader below finds it complete.
    file.close();
    QCOMPARE(zplatform::mountPointIn(path, zplatform::readMountPoints(file.fileName())), drive);
  }

  void mountPointOfAPathIsListedOrRoot() {
    const QString drive = zplatform::mountPointOf(QDir::tempPath());
    QVERIFY(drive == QLatin1String("/") || zplatform::readMountPoints().contains(drive));
  }

  // In a chroot the mount table lists no "/": a path still has its space
  // and its drive.
  void diskSpaceAndDriveInAChroot() {
    QTemporaryDir dir;
    // A pristine chroot with /proc bound in: the table lists /proc, no "/".
    QVERIFY(QDir(dir.path()).mkpath("proc/self"));
    // On Linux /proc/mounts is a link to self/mounts. Here both are plain files with the same
    // line, so either path gives the same table.
    for (const char *table : {"proc/mounts", "proc/self/mounts"}) {
      QFile file(dir.filePath(table));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n");
    }
    QFile info(dir.filePath("proc/self/mountinfo"));
    QVERIFY(info.open(QIODevice::WriteOnly));
    info.write("22 1 0:5 / /proc rw,nosuid - proc proc rw\n");
    info.close();
    // A chroot cannot simply be undone, so a child enters it. Its exit code tells the result: 0
    // for success, 1 for no disk space answer, 2 for a refused chroot, 3 for a wrong drive.
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
      if (chroot(dir.path().toLocal8Bit().constData()) != 0 || chdir("/") != 0) _exit(2);
      zplatform::DiskSpace space;
      if (!zplatform::diskSpace(QStringLiteral("/"), &space) || space.total == 0) _exit(1);
      // No table at all here: every path still has a drive.
      _exit(zplatform::mountPointOf(QStringLiteral("/rec/a.h264")) == QLatin1String("/") ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFEXITED(status));
    // Must come before the comparison with 0, or a run without privileges would count as a
    // failure.
    if (WEXITSTATUS(status) == 2) QSKIP("chroot needs privileges this run does not have");
    QCOMPARE(WEXITSTATUS(status), 0);
  }

  void crashWritesOwnerOnlyDumpInCurrentDirectory() {
    QTemporaryDir dir;
    // The child has to die by the signal. Its own exits, 3 when the folder cannot be entered and 4
    // when the fault did not end it, both fail the WIFSIGNALED check below.
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
      // The dump's name is relative, so the child moves into the temporary folder first.
      if (chdir(dir.path().toLocal8Bit().constData()) != 0) _exit(3);
      zplatform::installCrashHandler("Test.dmp");
      // volatile keeps the compiler from dropping the store through the null pointer.
      volatile int *null = nullptr;
      *null = 1;  // the fault under test
      _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGSEGV);  // re-raised: the process still ends by the signal
    QFile dump(dir.filePath("Test.dmp"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    QVERIFY(text.contains("signal: 11 (SIGSEGV)"));
    QVERIFY(text.contains("address: 0x0"));
    QVERIFY(text.contains("backtrace:"));
    struct stat st {};
    QCOMPARE(stat(dir.filePath("Test.dmp").toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner alone.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
  }

  void secondGuardOfTheSameKeySeesTheFirst() {
    // The process id in the key keeps two test runs at the same time from finding each other's
    // guard.
    const QString key = QStringLiteral("/test/%1/Zorv3").arg(QCoreApplication::applicationPid());
    zplatform::SingleInstanceGuard first(key);
    QVERIFY(!first.isRunning());
    QVERIFY(first.ownsGuard());
    // QLockFile is per process: ask from a child process as a second start would.
    const pid_t pid = fork();
    if (pid == 0) {
      zplatform::SingleInstanceGuard second(key);
      // _exit runs no destructors, so the child's copy of the first guard cannot release the
      // parent's lock.
      _exit(second.isRunning() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    zplatform::SingleInstanceGuard other(key + "-other");
    QVERIFY(!other.isRunning());
  }

  void traceIsADebugLineOfItsCategory_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    QTest::newRow("default") << QString() << false;
    QTest::newRow("all debug on") << QStringLiteral("zorv.*.debug=true") << true;
    QTest::newRow("trace on") << QStringLiteral("zorv.trace.debug=true") << true;
    QTest::newRow("other area on") << QStringLiteral("zorv.core.debug=true") << false;
  }
  void traceIsADebugLineOfItsCategory() {
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    QLoggingCategory::setFilterRules(rules);
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    zplatform::debugOutput("login failed 7\n");
    // The old handler is put back before the first check: a failing QCOMPARE returns at once and
    // would otherwise leave Capture installed for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(g_lines.size(), shown ? 1 : 0);
    if (!shown) return;
    QCOMPARE(g_lines[0].type, QtDebugMsg);
    QCOMPARE(g_lines[0].category, QByteArray("zorv.trace"));
    // The newline given to debugOutput is gone, as a message handler gets one line without its
    // end.
    QCOMPARE(g_lines[0].text, QStringLiteral("login failed 7"));
  }

  // No filter rule is set here: warnings and infos pass unaided, while the debug line above needs
  // a rule.
  void warningsOfACategoryShowByDefault() {
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    qCWarning(lcTrace) << "disk full";
    qCInfo(lcTrace) << "started";
    qInstallMessageHandler(previous);
    QCOMPARE(g_lines.size(), 2);
    QCOMPARE(g_lines[0].type, QtWarningMsg);
    QCOMPARE(g_lines[1].type, QtInfoMsg);
  }

  // A step of the wall clock moves what is stamped and nothing that is
  // measured: a waiter sleeps on, and the monotonic reading stays.
  void wallStepWakesNoWaiter_data() {
    QTest::addColumn<qint64>("stepMs");
    QTest::newRow("a day forward") << qint64(24 * 3600 * 1000LL);
    QTest::newRow("an hour back") << qint64(-3600 * 1000LL);
  }
  void wallStepWakesNoWaiter() {
    QFETCH(qint64, stepMs);
    CManualClock clock(1000000);
    QMutex mutex;
    QWaitCondition cond;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
      QMutexLocker lock(&mutex);
      // The predicate stays false, so only the clock reaching 5000 ms can end the wait.
      clock.waitFor(cond, mutex, 5000, [] { return false; });
      woke = true;
    });
    // Without this the step could come before the waiter sleeps, and the test would prove nothing.
    QVERIFY(clock.waitForWaiters(1));
    clock.stepWall(stepMs);
    QCOMPARE(clock.nowMs(), 1000000 + stepMs);
    QCOMPARE(clock.steadyMs(), qint64(1000000));
    // After 4999 of the 5000 ms the waiter must still be asleep; the one millisecond that follows
    // takes the steady reading from 1004999 to 1005000 and ends the wait.
    QVERIFY(clock.advanceAndSettle(4999) && clock.waitForWaiters(1));
    QVERIFY(!woke);
    clock.advance(1);
    // Joining first makes sure that the thread has set woke before it is read.
    waiter.join();
    QVERIFY(woke);
    QCOMPARE(clock.steadyMs() - 1000000, qint64(5000));
  }

  // The real clock's monotonic reading stands far above 0, so that 0 can
  // mean "not yet" to its readers.
  void systemSteadyReadingIsNeverNearZero() {
    // The bound is one day, 86400 seconds. A plain count since boot would miss it on a machine
    // started less than a day ago.
    QVERIFY(CClock::system()->steadySeconds() >= 24 * 3600);
  }
};

QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"
