// adapter-probe's device commands run as a process against the sample
// world's archive device (pictures kept small so that loops encode quickly).
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/log.h>
}

#include "netbridgeharness.h"

namespace {

// Both the lookup in the sample world and every later harness call use this name; initTestCase
// fails if the sample world has no such device.
const char kDevice[] = "nb-archive";

}  // namespace

// One archive device is started for the whole run and each test runs the probe against it one or
// more times. Some tests read the simulator's own state afterwards (presets, position, talk
// bytes), so that the probe's word is not the only evidence.
class TstAdapterProbeCommands : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void recordsOfTheDayComeOverSeveralPages_data();
  void recordsOfTheDayComeOverSeveralPages();
  void downloadWritesADecodableFile();
  void playbackFramesLieInTheSpan();
  void searchFindsTheDeviceWithDefaultAccount();
  void ptzPresetSetThenRecalled();
  void talkExchangesAudio();
  void configSetThenGet();
  void badCommandLinesExitWithUsage_data();
  void badCommandLinesExitWithUsage();

 private:
  QStringList base() const;
  int run(const QStringList &args, QByteArray *out, QByteArray *err = nullptr);
  NetbridgeHarness m_h;
  QTemporaryDir m_dir;
};

void TstAdapterProbeCommands::initTestCase() {
  av_log_set_level(AV_LOG_ERROR);
  QVERIFY(m_dir.isValid());
  simdev::DeviceDef d;
  std::string error;
  QVERIFY2(SampleDevice(kDevice, &d, &error), error.c_str());
  simdev::World w = SmallWorld();
  w.devices.push_back(d);
  QString e;
  QVERIFY2(m_h.start(w, &e), qPrintable(e));
  // The probe inherits this environment. The tests pass and expect times without a zone, and a
  // fixed zone keeps them the same on every machine.
  qputenv("TZ", "UTC");
  // This has to follow the start, as it is this world's directory that child processes are pointed
  // to. The search test gives no address and depends on it.
  m_h.useDirectory();
}

void TstAdapterProbeCommands::cleanupTestCase() { m_h.stop(); }

QStringList TstAdapterProbeCommands::base() const {
  // The harness accessors are not const, though nothing is changed through them here.
  auto &h = const_cast<NetbridgeHarness &>(m_h);
  return {"--adapter",  NetbridgeHarness::AdapterPath(),
          "--sdk-id",   "3",
          "--address",  QString::fromStdString(h.address(kDevice)),
          "--port",     QString::number(h.port(kDevice)),
          "--user",     "admin",
          "--password", QString::fromStdString(h.device(kDevice).def().password)};
}

int TstAdapterProbeCommands::run(const QStringList &args, QByteArray *out, QByteArray *err) {
  return RunAdapterProbe(args, out, err);
}

// The probe's verdict is its last line. Trimming drops the final newline, which would otherwise
// yield an empty last item; empty output gives an empty array, so a comparison fails instead of
// crashing.
static QByteArray lastLine(const QByteArray &out) { return out.trimmed().split('\n').last(); }

void TstAdapterProbeCommands::recordsOfTheDayComeOverSeveralPages_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<int>("count");
  QTest::newRow("130 files") << 0 << "2026-12-13T00:00:00"
                             << "2026-12-14T00:00:00" << 130;
  QTest::newRow("afternoon") << 0 << "2026-12-13T12:00:00"
                             << "2026-12-13T13:00:00" << 6;
  // The one recording of channel 1 ends at 01:00 on the next day, after the end of the span asked,
  // and must still be listed.
  QTest::newRow("across midnight") << 1 << "2026-12-13T00:00:00"
                                   << "2026-12-13T23:59:59" << 1;
}

void TstAdapterProbeCommands::recordsOfTheDayComeOverSeveralPages() {
  QFETCH(int, channel);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(int, count);
  QByteArray out;
  QCOMPARE(run(base() + QStringList{"records", "--channel", QString::number(channel), "--from",
                                    from, "--to", to},
               &out),
           0);
  QCOMPARE(lastLine(out), QByteArray("records=") + QByteArray::number(count));
  // The newline ties the match to the start of a line, and the space keeps the closing "records="
  // line out of the count.
  QCOMPARE(out.count("\nrecord "), count);
  // The recording across midnight keeps its own end, on the next day.
  if (channel == 1) QVERIFY2(out.contains("end=2026-12-14T01:00:00"), out.constData());
}

void TstAdapterProbeCommands::downloadWritesADecodableFile() {
  const QString file = m_dir.filePath("download.bin");
  QByteArray out;
  QCOMPARE(run(base() + QStringList{"download", "--channel", "0", "--from", "2026-12-13T00:00:10",
                                    "--to", "2026-12-13T00:00:14", "--out", file},
               &out),
           0);
  const QRegularExpressionMatch m =
      QRegularExpression("^download percent=100 bytes=(\\d+)$").match(lastLine(out));
  QVERIFY2(m.hasMatch(), out.constData());
  // The byte count the probe reports must be what really lies on disk.
  QCOMPARE(QFileInfo(file).size(), m.captured(1).toLongLong());
  const QString annexB = m_dir.filePath("download.h264");
  // The span runs from second 10 to second 14, so four seconds at 25 frames each give 100 video
  // units. A file that cannot be read or written gives -1 and fails here too.
  QCOMPARE(FramedToAnnexB(file, annexB), 4 * 25);
  const Decoded d = DecodeAnnexB(annexB);
  QVERIFY(d.ok);
  QCOMPARE(d.frames, 4 * 25);
}

void TstAdapterProbeCommands::playbackFramesLieInTheSpan() {
  QByteArray out;
  QCOMPARE(run(base() + QStringList{"playback", "--channel", "0", "--from", "2026-12-13T00:11:00",
                                    "--to", "2026-12-13T00:11:02"},
               &out),
           0);
  // The probe itself counts the frames outside the span, and that count must be 0. The pattern
  // stops before the last digit of the second, so a first frame at any second from 00 to 09 of
  // that minute matches.
  const QRegularExpressionMatch m =
      QRegularExpression("^frames=(\\d+) outside-span=0 first=2026-12-13T00:11:0")
          .match(lastLine(out));
  QVERIFY2(m.hasMatch(), out.constData());
  QVERIFY(m.captured(1).toInt() > 0);
}

void TstAdapterProbeCommands::searchFindsTheDeviceWithDefaultAccount() {
  QByteArray out;
  // No address or account is given: searching comes before any login, so base() is not used.
  QCOMPARE(run({"--adapter", NetbridgeHarness::AdapterPath(), "search"}, &out), 0);
  QCOMPARE(lastLine(out), QByteArray("found=1"));
  // The account is shown as a default one: a user name is filled in while password-set stays 0.
  QVERIFY(out.contains("serial=NBDVR0005 kind=1 user=admin password-set=0"));
}

void TstAdapterProbeCommands::ptzPresetSetThenRecalled() {
  QByteArray out;
  // Command 12 stores preset 5 and command 11 moves to it. Each step is checked in the simulated
  // device, first its set of presets, then its position.
  QCOMPARE(
      run(base() + QStringList{"ptz", "--channel", "1", "--command", "12", "--value", "5"}, &out),
      0);
  QVERIFY(m_h.device(kDevice).ptz(1).presets.count(5));
  QCOMPARE(
      run(base() + QStringList{"ptz", "--channel", "1", "--command", "11", "--value", "5"}, &out),
      0);
  QCOMPARE(lastLine(out), QByteArray("ptz channel=1 command=11 value=5 ok"));
  QCOMPARE(m_h.device(kDevice).ptz(1).position, 5);
  // Command 10, sent without a value, ends with exit code 7, the code a failed configuration read
  // gives as well.
  QCOMPARE(run(base() + QStringList{"ptz", "--channel", "1", "--command", "10"}, &out), 7);
}

void TstAdapterProbeCommands::talkExchangesAudio() {
  QByteArray out;
  // The device's counter runs on over its lifetime, so only its growth during this run says
  // anything.
  const long long before = m_h.device(kDevice).talkBytes();
  QCOMPARE(run(base() + QStringList{"talk", "--seconds", "1"}, &out), 0);
  // The received count must start with a digit from 1 to 9, so zero units fail. The sent count may
  // be any number here, because the device's own counter checks that direction.
  QVERIFY2(QRegularExpression("^talk sent-bytes=\\d+ received-units=[1-9]\\d*$")
               .match(lastLine(out))
               .hasMatch(),
           out.constData());
  QVERIFY(m_h.device(kDevice).talkBytes() > before);
}

void TstAdapterProbeCommands::configSetThenGet() {
  QByteArray record(4220, 0);
  // The values run from 1 to 251 and start again, so byte 250 is 251 and byte 251 is 1. No byte is
  // zero, and lost, cleared or shifted stretches show up in the comparison.
  for (int i = 0; i < record.size(); ++i) record[i] = char(1 + i % 251);
  const QString in = m_dir.filePath("in.cfg"), got = m_dir.filePath("out.cfg");
  QFile f(in);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(record);
  // Closing flushes the buffered bytes, which the probe then reads through the path.
  f.close();
  QByteArray out;
  QCOMPARE(run(base() + QStringList{"config", "set", "--code", "63", "--channel", "0", "--in", in},
               &out),
           0);
  QCOMPARE(lastLine(out), QByteArray("config set code=63 channel=0 bytes=4220 ok"));
  QCOMPARE(
      run(base() + QStringList{"config", "get", "--code", "63", "--channel", "0", "--out", got},
          &out),
      0);
  QFile g(got);
  QVERIFY(g.open(QIODevice::ReadOnly));
  QCOMPARE(g.readAll(), record);
  // A code the adapter does not read gives a line ending in "failed" with 0 bytes, besides the
  // exit code.
  QCOMPARE(run(base() + QStringList{"config", "get", "--code", "51", "--channel", "0"}, &out), 7);
  QCOMPARE(lastLine(out), QByteArray("config get code=51 channel=0 bytes=0 failed"));
}

void TstAdapterProbeCommands::badCommandLinesExitWithUsage_data() {
  QTest::addColumn<QStringList>("args");
  QTest::newRow("records without span") << QStringList{"records", "--channel", "0"};
  QTest::newRow("span reversed") << QStringList{"records", "--from", "2026-12-13T02:00:00", "--to",
                                                "2026-12-13T01:00:00"};
  // The span is valid, one minute given in epoch seconds (1797120000 is 2026-12-13 00:00:00 UTC),
  // so only the missing output file can be the reason for the refusal.
  QTest::newRow("download without file")
      << QStringList{"download", "--from", "1797120000", "--to", "1797120060"};
  QTest::newRow("config without action") << QStringList{"config", "--code", "1"};
  QTest::newRow("bad time") << QStringList{"playback", "--from", "yesterday", "--to", "1"};
}

void TstAdapterProbeCommands::badCommandLinesExitWithUsage() {
  QFETCH(QStringList, args);
  QByteArray out, err;
  // The connection options from base() are complete, so the fault in each row lies in the
  // command's own arguments.
  QCOMPARE(run(base() + args, &out, &err), 1);
  QVERIFY(err.contains("usage: adapter-probe"));
}

QTEST_GUILESS_MAIN(TstAdapterProbeCommands)
#include "tst_adapterprobe_commands.moc"
