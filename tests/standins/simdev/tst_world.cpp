/*
 * Checks the world file reader in two ways: the sample world from the source tree must load and
 * keep the promises its users rely on, and short texts given to the parser must be refused or read
 * field by field. Loading and parsing both fill a World and, on failure, an error text, which the
 * checks print or search. The tests share nothing but the path of the sample file, so they can run
 * in any order.
 */
#include <QtTest>

#include "world.h"

using simdev::World;

namespace {
const std::string kSampleWorld =
    std::string(ZORV_TEST_SOURCE_DIR) + "/../../../resources/worlds/sample.world";
}  // namespace

class TestWorld : public QObject {
  Q_OBJECT
 private slots:
  void sampleWorldHasEveryFamilyAndConnectMode();
  void sampleWorldZudDevicesAreWallDecoders();
  void rejectsBadLines_data();
  void rejectsBadLines();
  void readsRecordsAndAlarms();
};

void TestWorld::sampleWorldHasEveryFamilyAndConnectMode() {
  World w;
  std::string error;
  QVERIFY2(simdev::loadWorld(kSampleWorld, &w, &error), error.c_str());
  // Sets drop duplicates, so their sizes count the different families and modes, however many
  // devices share one.
  QSet<int> families, modes;
  for (const auto &d : w.devices) {
    families.insert(static_cast<int>(d.family));
    // Only Netbridge devices count here, so a mode used by another family alone would not satisfy
    // the check below.
    if (d.family == simdev::Family::Netbridge) modes.insert(d.connectMode);
    // The address must begin with 127., which keeps every sample device on the loopback network.
    QVERIFY(d.address.rfind("127.", 0) == 0);
  }
  QCOMPARE(families.size(), 3);
  for (int mode = 0; mode <= 3; ++mode)
    QVERIFY2(modes.contains(mode), qPrintable(QString::number(mode)));
  const simdev::DeviceDef *p2p = w.find("nb-p2p");
  QVERIFY(p2p);
  QVERIFY(!p2p->p2pId.empty());
}

// Clients take vendor type ZUD for a TV-wall decoder and list it among the
// wall's decoders; a sample device of that type that decodes nothing for a
// wall would stand there as a decoder that never works.
void TestWorld::sampleWorldZudDevicesAreWallDecoders() {
  World w;
  std::string error;
  QVERIFY2(simdev::loadWorld(kSampleWorld, &w, &error), error.c_str());
  // Without this count the test would pass on a sample world that has no ZUD device at all.
  int decoders = 0;
  for (const auto &d : w.devices) {
    if (d.type != "ZUD") continue;
    QVERIFY2(d.decoderOutputs > 0, d.name.c_str());
    QVERIFY2(d.family == simdev::Family::Netbridge, d.name.c_str());
    ++decoders;
  }
  QVERIFY(decoders > 0);
}

void TestWorld::rejectsBadLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("why");
  QTest::newRow("public address") << "[device a]\naddress = 10.0.0.1\n"
                                  << "line 2";
  QTest::newRow("unknown key") << "[device a]\ncolour = red\n"
                               << "unknown device key";
  QTest::newRow("unknown family") << "[device a]\nfamily = Other\n"
                                  << "bad value for family";
  QTest::newRow("too many channels") << "[device a]\nchannels = 65\n"
                                     << "bad value";
  QTest::newRow("negative port") << "[device a]\nport = -1\n"
                                 << "bad value for port";
  // The width 321 is odd while the height 180 is even, so one odd side is enough for a refusal.
  QTest::newRow("odd size") << "[world]\nmain-size = 321x180\n"
                            << "bad value";
  QTest::newRow("duplicate device") << "[device a]\n[device a]\n"
                                    << "twice";
  QTest::newRow("key outside section") << "user = x\n"
                                       << "outside";
  QTest::newRow("unclosed section") << "[device a\n"
                                    << "unclosed";
  QTest::newRow("record ends before start")
      << "[device a]\nrecord = 0 2026-01-02T10:00:00 2026-01-02T09:00:00\n"
      << "record";
  QTest::newRow("overlong name") << QString("[device %1]\n").arg(QString(70, 'x')) << "name";
}

void TestWorld::rejectsBadLines() {
  QFETCH(QString, text);
  QFETCH(QString, why);
  World w;
  std::string error;
  QVERIFY(!simdev::parseWorld(text.toStdString(), &w, &error));
  // Only part of the message is compared, so its wording may change around the expected words.
  QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
}

void TestWorld::readsRecordsAndAlarms() {
  World w;
  std::string error;
  QVERIFY2(simdev::parseWorld("[device a]\n"
                              "record = 1 2026-12-13T23:00:00 2026-12-14T01:00:00 3\n"
                              "alarm = 2 4 30\n",
                              &w, &error),
           error.c_str());
  const auto &d = w.devices.at(0);
  QCOMPARE(int(d.records.size()), 1);
  QCOMPARE(d.records[0].channel, 1);
  // The recording crosses midnight, from 23:00 to 01:00 on the next day: two hours, or 7200
  // seconds. A reader that dropped the date would get a negative length.
  QCOMPARE(d.records[0].end - d.records[0].start, int64_t(7200));
  QCOMPARE(d.records[0].type, 3);
  QCOMPARE(int(d.alarms.size()), 1);
  QCOMPARE(d.alarms[0].periodSec, 30);
}

QTEST_GUILESS_MAIN(TestWorld)
#include "tst_world.moc"
