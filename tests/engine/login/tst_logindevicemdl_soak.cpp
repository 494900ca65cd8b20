// Soak (manual): the simulator drops a logged-in device 100 times; every
// drop must be followed by a new login, and the resident memory of the
// process (module, adapter and in-process simulator) must not grow.
#include <QFile>
#include <QtTest>
#include <algorithm>

#include "cdatamanager.h"
#include "loginworld.h"
#include "netbridgeharness.h"

namespace {

// One device is put on the retry list with notice 203 and logged in by a tick, then goes through
// the same round again and again: drop, lost notice, logout for re-login with 206, tick, login
// notice. Each step waits for its notice or for the retry list, because the module handles posts
// in its own time. The memory reading taken after the warm-up is compared with the one after the
// last drop.
constexpr int kDrops = 100;
constexpr int kWarmUpDrops = 10;
// Allocator and thread-stack noise; a leak per drop exceeds it quickly.
constexpr long kAllowedGrowthKiB = 2048;

// Takes the number from the VmRSS line, which Linux gives in KiB; -1, when the file or line is
// absent, fails the check for positive readings.
long residentKiB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

class TstLoginDeviceMdlSoak : public QObject {
  Q_OBJECT
 private slots:
  void everyDropIsFollowedByALoginWithoutGrowth() {
    LoginWorld w;
    simdev::World world = SmallWorld();
    world.devices.push_back(NetbridgeDef("soak"));
    QString error;
    QVERIFY2(w.start(world, &error), qPrintable(error));
    CLoginDeviceMdl *module = w.createModule();
    const int device = w.addDevice("soak", kConnectIp);
    QVERIFY(device > 0);
    auto isState = [&](const ModuleMessage &m) { return w.isNotice(m, UI_DEVICE_STATE, device); };

    w.post(203, MESSAGE_NOTICE, device);
    QVERIFY(QTest::qWaitFor([&] { return !module->RetryList().empty(); }));
    QVERIFY(w.tick());
    ModuleMessage m;
    QVERIFY(w.sink().take(isState, &m));

    long warm = 0;
    for (int drop = 1; drop <= kDrops; ++drop) {
      DEVICE_INFO *record = w.dataManager()->getDevice(device);
      const int handle = record->LoginHandle;
      ReleaseDevice(record);
      QVERIFY(handle != 0);
      QVERIFY(w.sim().control("drop soak").rfind("OK", 0) == 0);
      QVERIFY2(w.sink().take(isState, &m), qPrintable(QString("drop %1: no notice 1").arg(drop)));
      // Field 44 tells the two notices apart: the old handle for a loss, 0 for a login.
      QCOMPARE(m.intAt(44), handle);
      w.post(206, MESSAGE_NOTICE, device, handle, CLoginDeviceMdl::kReloginReason);
      QVERIFY(QTest::qWaitFor([&] { return !module->RetryList().empty(); }));
      // One tick is enough, since a newly listed entry is due on its first visit.
      QVERIFY(w.tick());
      QVERIFY2(w.sink().take(isState, &m), qPrintable(QString("drop %1: no new login").arg(drop)));
      QCOMPARE(m.intAt(44), 0);
      QCOMPARE(w.dataManager()->getLoginState(device), 2);
      if (drop == kWarmUpDrops) warm = residentKiB();
    }
    const long end = residentKiB();
    qInfo("resident memory after %d drops: %ld KiB, after %d: %ld KiB (growth %ld KiB)",
          kWarmUpDrops, warm, kDrops, end, end - warm);
    // The first login plus one for each drop, 101 in all; a repeated attempt would raise the
    // count.
    QCOMPARE(w.loginCount("soak"), kDrops + 1);
    QVERIFY(warm > 0 && end > 0);
    QVERIFY2(end - warm <= kAllowedGrowthKiB, "resident memory grew");
  }
};

QTEST_GUILESS_MAIN(TstLoginDeviceMdlSoak)
#include "tst_logindevicemdl_soak.moc"
