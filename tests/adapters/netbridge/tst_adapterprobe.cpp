// adapter-probe run as a process against the simulated devices: its live
// command, its Annex-B dump and its failures.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/log.h>
}

#include "netbridgeharness.h"

// The rows share one simulated device, "dvr", started once in initTestCase, while every row spawns
// its own probe process that logs in through the device's ephemeral port. What is checked is what
// a user of the tool would see: the exit code, the two output streams and the dump file.
class TstAdapterProbe : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void liveDumpDecodesEveryCountedFrame_data();
  void liveDumpDecodesEveryCountedFrame();
  void failureExitsWithMessage_data();
  void failureExitsWithMessage();

 private:
  QStringList baseArgs(const QString &adapter, const QString &password);
  int run(const QStringList &args, QByteArray *out, QByteArray *err);

  NetbridgeHarness m_h;
  QTemporaryDir m_dir;
};

void TstAdapterProbe::initTestCase() {
  av_log_set_level(AV_LOG_ERROR);
  // Both the dumps and the path of the missing library lie in this directory, so nothing after
  // this makes sense without it.
  QVERIFY(m_dir.isValid());
  simdev::World w = SmallWorld();
  // Two channels are enough for the live test, which asks for channel 1, and leave channel 9 of
  // the failure rows outside the device.
  w.devices.push_back(NetbridgeDevice("dvr", 2));
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
}

void TstAdapterProbe::cleanupTestCase() { m_h.stop(); }

// These options come before the command word, which callers append. Library and password are
// parameters so that a failure row can spoil one of them and keep the rest right.
QStringList TstAdapterProbe::baseArgs(const QString &adapter, const QString &password) {
  return {"--adapter",  adapter,
          "--sdk-id",   "1",
          "--address",  QString::fromStdString(m_h.address("dvr")),
          "--port",     QString::number(m_h.port("dvr")),
          "--user",     "admin",
          "--password", password};
}

int TstAdapterProbe::run(const QStringList &args, QByteArray *out, QByteArray *err) {
  QProcess p;
  p.start(QString(ZORV_RUN_DIR) + "/bin/adapter-probe", args);
  // False covers a probe that could not be started as well as one still running after a minute;
  // `out` and `err` are then left as they were.
  if (!p.waitForFinished(60000)) return -1;
  *out = p.readAllStandardOutput();
  *err = p.readAllStandardError();
  // After a crash the exit code means nothing, so a crash is reported as -1, which no row expects.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TstAdapterProbe::liveDumpDecodesEveryCountedFrame_data() {
  QTest::addColumn<int>("stream");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("main") << 0 << 320 << 240;
  QTest::newRow("sub") << 2 << 160 << 128;
}

void TstAdapterProbe::liveDumpDecodesEveryCountedFrame() {
  QFETCH(int, stream);
  QFETCH(int, width);
  QFETCH(int, height);
  // The stream number in the name keeps the dumps of the two rows apart.
  const QString dump = m_dir.filePath(QString("live%1.h264").arg(stream));
  QByteArray out, err;
  const int code =
      run(baseArgs(NetbridgeHarness::AdapterPath(), m_h.device("dvr").def().password.c_str()) +
              QStringList{"live", "--channel", "1", "--stream", QString::number(stream),
                          "--seconds", "1", "--dump", dump},
          &out, &err);
  QVERIFY2(code == 0, err.constData());
  // Without the trim, the final newline would make the last item an empty line instead of the
  // totals.
  const QList<QByteArray> lines = out.trimmed().split('\n');
  QVERIFY(lines.first().startsWith("init sdk-id=1 ok"));
  QVERIFY(out.contains("\nlogin handle="));
  QVERIFY(out.contains("\nlive handle="));
  QRegularExpression last("^frames=(\\d+) bytes=(\\d+)$");
  const QRegularExpressionMatch m = last.match(QString::fromLatin1(lines.last()));
  QVERIFY2(m.hasMatch(), lines.last().constData());
  const int frames = m.captured(1).toInt();
  // A run without frames could still have matching totals, zero bytes counted and an empty dump,
  // so it is ruled out first.
  QVERIFY(frames > 0);
  QCOMPARE(QFileInfo(dump).size(), m.captured(2).toLongLong());
  const Decoded d = DecodeAnnexB(dump);
  QVERIFY(d.ok);
  // One decoded picture for each counted frame shows that the dump holds whole frames from the
  // first one on.
  QCOMPARE(d.frames, frames);
  QCOMPARE(d.width, width);
  QCOMPARE(d.height, height);
}

void TstAdapterProbe::failureExitsWithMessage_data() {
  QTest::addColumn<bool>("goodLibrary");
  QTest::addColumn<bool>("goodPassword");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("message");
  // Each row spoils one thing only, so the exit code tells the stages apart: 2 for the library, 3
  // for the login, 4 for the channel.
  QTest::newRow("wrong password") << true << false << 0 << 3 << "refused";
  QTest::newRow("no such channel") << true << true << 9 << 4 << "no such channel 9";
  QTest::newRow("library missing") << false << true << 0 << 2 << "cannot load the adapter";
}

void TstAdapterProbe::failureExitsWithMessage() {
  QFETCH(bool, goodLibrary);
  QFETCH(bool, goodPassword);
  QFETCH(int, channel);
  QFETCH(int, exitCode);
  QFETCH(QString, message);
  // Nothing creates this file, so loading it has to fail.
  const QString lib = goodLibrary ? NetbridgeHarness::AdapterPath() : m_dir.filePath("libNone.so");
  const QString password =
      goodPassword ? QString::fromStdString(m_h.device("dvr").def().password) : "wrong-one";
  QByteArray out, err;
  const int code =
      run(baseArgs(lib, password) + QStringList{"live", "--channel", QString::number(channel),
                                                "--stream", "0", "--seconds", "1"},
          &out, &err);
  QCOMPARE(code, exitCode);
  QVERIFY2(err.contains(message.toLatin1()), err.constData());
  QVERIFY(!out.contains("frames="));
  // Only the wrong-password row passes this text to the probe, so that is the row where this check
  // counts.
  QVERIFY(!err.contains("wrong-one"));  // no password in what the probe prints
}

QTEST_GUILESS_MAIN(TstAdapterProbe)
#include "tst_adapterprobe.moc"
