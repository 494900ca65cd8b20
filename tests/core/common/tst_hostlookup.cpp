// Host look-up of device and DDNS names: localhost names answered without the
// system's resolver, also where no hosts file exists.

#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "hostlookup.h"

class HostLookupTest : public QObject {
  Q_OBJECT

 private slots:
  void localhostNamesAreLoopback_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "localhost";
    QTest::newRow("any case") << "LocalHost";
    QTest::newRow("trailing dot") << "localhost.";
    QTest::newRow("under localhost") << "cam1.localhost";
  }
  void localhostNamesAreLoopback() {
    QFETCH(QString, name);
    const QList<QHostAddress> found = LookUpHost(name);
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first(), QHostAddress(QHostAddress::LocalHost));
    for (const QHostAddress &a : found) QVERIFY2(a.isLoopback(), qPrintable(a.toString()));
  }

  void otherNamesGoToTheResolver() {
    QCOMPARE(LookUpHost(QStringLiteral("192.0.2.7")), QList<QHostAddress>{QHostAddress("192.0.2.7")});
    QVERIFY(LookUpHost(QString()).isEmpty());
    // Only the label "localhost" itself is special, not a name beginning so.
    QVERIFY(!LookUpHost(QStringLiteral("localhost.invalid")).contains(QHostAddress(QHostAddress::LocalHost)));
  }

  // A freshly made root file system has no hosts file: the simulated devices
  // on this machine are still reached by "localhost".
  void localhostWithoutAHostsFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
      if (chroot(dir.path().toLocal8Bit().constData()) != 0 || chdir("/") != 0) _exit(2);
      const QList<QHostAddress> found = LookUpHost(QStringLiteral("localhost"));
      _exit(!found.isEmpty() && found.first() == QHostAddress(QHostAddress::LocalHost) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) QSKIP("chroot needs privileges this run does not have");
    QCOMPARE(WEXITSTATUS(status), 0);
  }
};

QTEST_GUILESS_MAIN(HostLookupTest)
#include "tst_hostlookup.moc"
