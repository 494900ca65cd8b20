// Device record copies and reference counts.
#include <QtTest>

#include "deviceinfo.h"
#include "textconvert.h"

// Pins down that a device record's reference count belongs to the object itself, not to the data
// copied between records. The tests build their own records, so they share no state and need no
// order.
class DeviceInfoTest : public QObject {
  Q_OBJECT

 private slots:
  void assignKeepsTheTargetsCount() {
    DEVICE_INFO source;
    source.ID = 4;
    CopyText(source.DevName, sizeof source.DevName, "Gate");
    source.Port = 8000;
    source.VideoWidth = 1920;
    source.RefCount.store(9);
    DEVICE_INFO target;
    target.RefCount.store(3);
    target.assign(source);
    QCOMPARE(target.RefCount.load(), 3);
    QCOMPARE(target.ID, 4);
    QCOMPARE(QByteArray(target.DevName), QByteArray("Gate"));
    QCOMPARE(target.VideoWidth, 1920);
    // The operator must keep the count just as assign() does: 3 stays, not the source's 9.
    target = source;
    QCOMPARE(target.RefCount.load(), 3);
  }

  void copiesAreNotCounted() {
    DEVICE_INFO source;
    source.RefCount.store(5);
    source.DevFac = 2;
    const DEVICE_INFO copy(source);
    // A new copy has no holders yet, so it starts at 0 rather than 5.
    QCOMPARE(copy.RefCount.load(), 0);
    QCOMPARE(copy.DevFac, 2);
  }

  void clearZeroesEverything() {
    DEVICE_INFO d;
    CopyText(d.PassWord, sizeof d.PassWord, "secret");
    d.DevFlag = 1;
    // Any non-null pointer would do here.
    d.TreeItem = &d;
    d.RefCount.store(2);
    d.clear();
    QCOMPARE(d.PassWord[0], '\0');
    QCOMPARE(int(d.DevFlag), 0);
    QCOMPARE(d.TreeItem, nullptr);
    QCOMPARE(d.RefCount.load(), 0);
  }

  void lastReleaseFrees() {
    DEVICE_INFO *d = new DEVICE_INFO;
    QCOMPARE(RetainDevice(d), 1);
    QCOMPARE(RetainDevice(d), 2);
    ReleaseDevice(d);
    // Read before the next release, after which d dangles.
    QCOMPARE(d->RefCount.load(), 1);
    ReleaseDevice(d);  // freed here; the sanitizer builds check the rest
    ReleaseDevice(nullptr);
  }

  void longNamesAreCutToTheField() {
    DEVICE_INFO d;
    CopyText(d.DevName, sizeof d.DevName, QString(80, QLatin1Char('n')));
    // 80 characters go in and 63 remain, leaving room for the terminator qstrlen needs.
    QCOMPARE(qstrlen(d.DevName), 63u);
  }
};

QTEST_APPLESS_MAIN(DeviceInfoTest)
#include "tst_deviceinfo.moc"
