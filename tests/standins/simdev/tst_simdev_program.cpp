// The simdev program as a process: reads a world file, reports its
// listeners, answers on its control port, stops cleanly on SIGTERM, and
// refuses a broken world with the line at fault.
#include <sys/socket.h>

#include <QtTest>

#include "simwire.h"

class TestSimdevProgram : public QObject {
  Q_OBJECT
 private slots:
  void runsAWorldAndStopsOnTerminate();
  void refusesABrokenWorld_data();
  void refusesABrokenWorld();

 private:
  // ZORV_RUN_DIR is a string literal set by the build and joined to the path at compile time.
  QString program() const { return QStringLiteral(ZORV_RUN_DIR "/bin/simdev"); }
};

void TestSimdevProgram::runsAWorldAndStopsOnTerminate() {
  QTemporaryDir dir;
  QFile world(dir.filePath("t.world"));
  QVERIFY(world.open(QIODevice::WriteOnly));
  world.write(
      "[world]\nmain-size = 160x96\nsub-size = 96x64\n"
      "[device one]\nfamily = Hcbridge\naddress = 127.0.1.51\npassword = x\nchannels = 2\n"
      "[device two]\nfamily = Modelbridge\npassword = y\n");
  // Closing flushes the text to disk before the program opens the file.
  world.close();
  QProcess p;
  p.start(program(), {"--ephemeral", world.fileName()});
  QVERIFY(p.waitForStarted());
  // Output may arrive in pieces, so it is gathered until the ready line is in. If the program
  // exits or stays silent for ten seconds, the loop ends and the next check fails with the text
  // received so far.
  QByteArray out;
  while (!out.contains("ready\n") && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
  QVERIFY2(out.contains("ready\n"), out.constData());
  QVERIFY(out.contains("device one Hcbridge"));
  QVERIFY(out.contains("device two Modelbridge"));
  // "control ADDRESS PORT" gives the control port.
  const QList<QByteArray> first = out.split('\n').first().split(' ');
  QCOMPARE(first.value(0), QByteArray("control"));
  const int fd =
      simwire::tcpConnect(first.value(1).toStdString(), uint16_t(first.value(2).toUInt()), 3000);
  QVERIFY(fd >= 0);
  // Both commands go out in one send, without the string's terminating zero. The receive loop
  // below has no time limit and ends when the other side closes, which is what quit is for.
  const char cmd[] = "list\nquit\n";
  QVERIFY(simwire::sendAll(fd, cmd, sizeof cmd - 1));
  QByteArray answer;
  char b[1024];
  for (;;) {
    const ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    answer.append(b, int(n));
  }
  simwire::closeSocket(fd);
  QVERIFY2(answer.startsWith("OK 2\none Hcbridge"), answer.constData());
  p.terminate();
  QVERIFY(p.waitForFinished(10000));
  // A process killed by the signal would count as CrashExit, so this and the exit code together
  // prove that SIGTERM is handled.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), 0);
}

void TestSimdevProgram::refusesABrokenWorld_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("message");
  QTest::newRow("unknown key") << QByteArray("[device a]\nwings = 2\n")
                               << QByteArray("line 2: unknown device key wings");
  // An empty text stands for a file that is never written, so the path leads nowhere.
  QTest::newRow("missing file") << QByteArray() << QByteArray("cannot read");
}

void TestSimdevProgram::refusesABrokenWorld() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, message);
  QTemporaryDir dir;
  QString path = dir.filePath("missing.world");
  // The file object ends with this block, which closes and flushes it before the program starts.
  if (!text.isEmpty()) {
    path = dir.filePath("bad.world");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QProcess p;
  p.start(program(), {"--ephemeral", path});
  // No signal is sent here: the program has to give up by itself.
  QVERIFY(p.waitForFinished(10000));
  QCOMPARE(p.exitCode(), 1);
  const QByteArray err = p.readAllStandardError();
  QVERIFY2(err.contains(message), err.constData());
}

QTEST_GUILESS_MAIN(TestSimdevProgram)
#include "tst_simdev_program.moc"
