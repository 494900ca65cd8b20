// adapter-probe run as a process: every sub-command against every adapter
// family whose adapter supports it, each with its device of the sample world
// (pictures kept small so that loops encode quickly).
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "netbridgeharness.h"

namespace {

// One adapter family together with the sample device its rows talk to. The times carry no zone:
// they go to the probe as text and to utcSeconds() as UTC, and both readings agree because
// initTestCase() sets TZ to UTC.
struct FamilyDevice {
  const char *family;
  const char *device;
  // Kept as text because it goes straight onto the command line after --sdk-id.
  const char *sdkId;
  const char *from;  // a span with recordings on channel 0
  const char *to;
  const char *playFrom;  // two seconds of a recording of channel 0
  const char *playTo;
};

const FamilyDevice kFamilies[] = {
    {"Netbridge", "nb-archive", "7", "2026-12-13T00:00:00", "2026-12-13T00:30:00",
     "2026-12-13T00:01:10", "2026-12-13T00:01:12"},
    {"Hcbridge", "hc-hvr", "9", "2026-12-13T06:00:00", "2026-12-13T06:30:00", "2026-12-13T06:01:10",
     "2026-12-13T06:01:12"},
    {"Modelbridge", "mb-zud", "9", "2026-12-13T08:00:00", "2026-12-13T08:30:00",
     "2026-12-13T08:01:10", "2026-12-13T08:01:12"},
};

// Returns a reference into kFamilies, so the result stays valid for the whole run. An unknown name
// ends the process in qFatal, which is why no return follows the loop.
const FamilyDevice &familyOf(const QString &family) {
  for (const FamilyDevice &f : kFamilies)
    if (family == f.family) return f;
  qFatal("no such family");
}

QString adapterPath(const QString &family) {
  return QString(ZORV_RUN_DIR) + "/bin/SDK/" + family + "/lib" + family + ".so";
}

// Parsing text without a zone gives a local time; setTimeSpec then relabels the same clock reading
// as UTC without shifting it. The result therefore doesn't depend on the machine's zone, nor on TZ
// being set later in initTestCase().
qint64 utcSeconds(const char *isoTime) {
  QDateTime t = QDateTime::fromString(isoTime, Qt::ISODate);
  t.setTimeSpec(Qt::UTC);
  return t.toSecsSinceEpoch();
}

// Trimming first matters: with the closing newline left in, the last piece of the split would be
// empty. Empty output gives one empty piece, so last() is valid there too.
QByteArray lastLine(const QByteArray &out) { return out.trimmed().split('\n').last(); }

}  // namespace

class TstProbeTable : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void probe_data();
  void probe();

 private:
  NetbridgeHarness m_h;
  QTemporaryDir m_dir;
};

// Builds the world once for the whole table: every row of probe() talks to the same running
// devices, so what one row does to a device is still there for the next.
void TstProbeTable::initTestCase() {
  QVERIFY(m_dir.isValid());
  simdev::World w = SmallWorld();
  for (const FamilyDevice &f : kFamilies) {
    simdev::DeviceDef d;
    std::string error;
    QVERIFY2(SampleDevice(f.device, &d, &error), error.c_str());
    // The Modelbridge adapter fetches a file by playing it at eight times
    // its speed: the sample's ten minutes would take 75 s. Its recording of
    // channel 0 is cut to twenty seconds around the played span.
    if (d.family == simdev::Family::Modelbridge)
      for (simdev::RecordDef &r : d.records)
        if (r.channel == 0) {
          // For 08:01:10 to 08:01:12 this gives 08:01:00 to 08:01:20, which takes 2.5 s at eight
          // times the speed. The two played seconds stay inside the recording, and the recording
          // stays inside the span from 08:00 to 08:30 that the records and download rows ask for.
          r.start = utcSeconds(f.playFrom) - 10;
          r.end = utcSeconds(f.playTo) + 8;
        }
    // Copies the definition into the world, so the recordings have to be cut before this line.
    w.devices.push_back(d);
  }
  QString e;
  QVERIFY2(m_h.start(w, &e), qPrintable(e));
  // The probe reads and prints times in the device's zone.
  qputenv("TZ", "UTC");
  m_h.useDirectory();
}

void TstProbeTable::cleanupTestCase() { m_h.stop(); }

// Makes 24 rows: seven commands for each of the three families, and three more for commands that
// not every family answers.
void TstProbeTable::probe_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<QStringList>("args");
  // A regular expression. Counts written as [1-9]\d* demand at least one. The playback pattern has
  // no closing $ and takes 18 of the 19 characters of playFrom: "2026-12-13T00:01:1" lets the
  // first frame lie anywhere from second 10 to 19.
  QTest::addColumn<QString>("expected");  // the last line of the output
  QTest::addColumn<QString>("check");     // what the device must show afterwards
  // A null string: it equals neither of the words probe() tests for, so such a row is judged by
  // exit code and output alone.
  const QString any;
  for (const FamilyDevice &f : kFamilies) {
    const QString family = f.family;
    // Hands back a pointer so that the caller streams its columns into the table's own row. The
    // name joins command and family, as in "live Netbridge", which keeps it unique; newRow copies
    // the text, so the temporary may go.
    auto row = [&](const char *command) {
      return &QTest::newRow(qPrintable(QString("%1 %2").arg(command, family)));
    };
    const QStringList span = {"--channel", "0", "--from", f.from, "--to", f.to};
    *row("live") << family
                 << QStringList{"live", "--channel", "0", "--stream", "0", "--seconds", "1"}
                 << "^frames=[1-9]\\d* bytes=[1-9]\\d*$" << any;
    *row("ptz preset set") << family << QStringList{"ptz", "--channel", "0", "--command",
                                                    "12",  "--value",   "7"}
                           << "^ptz channel=0 command=12 value=7 ok$"
                           << "preset 7";
    *row("talk") << family << QStringList{"talk", "--seconds", "1"}
                 << "^talk sent-bytes=[1-9]\\d* received-units=[1-9]\\d*$"
                 << "talk";
    *row("search") << family << QStringList{"search", "--seconds", "1"} << "^found=[1-9]\\d*$"
                   << any;
    *row("records") << family << QStringList{"records"} + span << "^records=[1-9]\\d*$" << any;
    *row("playback") << family << QStringList{"playback", "--channel", "0",     "--from",
                                              f.playFrom, "--to",      f.playTo}
                     << "^frames=[1-9]\\d* outside-span=0 first=" + QString(f.playFrom).left(18)
                     << any;
    *row("download by file") << family
                             << QStringList{"download", "--file"} + span +
                                    QStringList{"--out", "file.bin"}
                             << "^download percent=100 bytes=[1-9]\\d*$" << any;
  }
  // Only Netbridge exports the download by time; Hcbridge answers no
  // configuration code.
  QTest::newRow("download by time Netbridge")
      << "Netbridge"
      << QStringList{"download", "--channel",           "0",     "--from",  "2026-12-13T00:00:10",
                     "--to",     "2026-12-13T00:00:14", "--out", "time.bin"}
      << "^download percent=100 bytes=[1-9]\\d*$" << any;
  // The pattern takes bytes=0 as well, since \d+ asks for a number and not for a positive one.
  QTest::newRow("config get Netbridge")
      << "Netbridge" << QStringList{"config", "get", "--code", "1", "--channel", "0"}
      << "^config get code=1 channel=0 bytes=\\d+ ok$" << any;
  QTest::newRow("config get Modelbridge")
      << "Modelbridge" << QStringList{"config", "get", "--code", "1", "--channel", "-1"}
      << "^config get code=1 channel=-1 bytes=\\d+ ok$" << any;
}

// Runs the probe once per row and judges it in three steps: the exit code, the last line of its
// output, and, where the row asks for it, the state of the simulated device.
void TstProbeTable::probe() {
  QFETCH(QString, family);
  QFETCH(QStringList, args);
  QFETCH(QString, expected);
  QFETCH(QString, check);
  const FamilyDevice &f = familyOf(family);
  const std::string device = f.device;
  // Rows name their output files without a folder; this moves them into the temporary directory,
  // which is removed with the test object.
  for (QString &a : args)
    if (a.endsWith(".bin")) a = m_dir.filePath(a);
  QStringList all = {"--adapter", adapterPath(family), "--sdk-id", f.sdkId};
  // A search looks for devices rather than logging in to one, so it gets no address or login; the
  // other commands do.
  if (args.first() != "search")
    all << QStringList{"--address",  QString::fromStdString(m_h.address(device)),
                       "--port",     QString::number(m_h.port(device)),
                       "--user",     "admin",
                       "--password", QString::fromStdString(m_h.device(device).def().password)};
  // The device outlives the row, so its talk counter may already be above zero. Only growth during
  // this run shows that the sound arrived.
  const long long talkBefore = m_h.device(device).talkBytes();
  QByteArray out, err;
  const int exit = RunAdapterProbe(all + args, &out, &err);
  const QByteArray what = out + "\n" + err;
  QVERIFY2(exit == 0, what.constData());
  // The patterns carry their own ^ and, except for playback, $, so nearly every row has to match
  // the whole line. A failure prints both output streams.
  QVERIFY2(QRegularExpression(expected).match(QString::fromUtf8(lastLine(out))).hasMatch(),
           what.constData());
  // The probe's own "ok" tells only what the adapter answered; this asks the device whether preset
  // 7 is really stored on channel 0.
  if (check == "preset 7") QVERIFY(m_h.device(device).ptz(0).presets.count(7));
  if (check == "talk") QVERIFY(m_h.device(device).talkBytes() > talkBefore);
}

QTEST_GUILESS_MAIN(TstProbeTable)
#include "tst_probe_table.moc"
