// The data.xml store: records, nesting, ids, video entries, saver thread.
#include <tinyxml.h>

#include <QtTest>

#include "cclock.h"
#include "coretestsupport.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"

namespace {

// The folder macro must expand to a quoted string, because it is joined to the next literal at
// compile time.
QString fixture(const char *name) {
  return QStringLiteral(ZORV_FIXTURE_DIR "/core/datastore/") + QLatin1String(name);
}

QList<int> ids(const QList<GROUP_INFO> &groups) {
  QList<int> out;
  for (const GROUP_INFO &g : groups) out << g.ID;
  return out;
}

// Walks with the store's own position, since NextDevice takes nothing but the output record.
// Calling this therefore moves any walk already under way on the same store.
QList<int> deviceIds(XMLDeviceInfo &store) {
  QList<int> out;
  DEVICE_INFO d;
  for (int r = store.FirstDevice(d); r == 0; r = store.NextDevice(d)) {
    out << d.ID;
    // Partial records may leave fields unfilled, so each one starts from a cleared struct.
    d.clear();
  }
  return out;
}

// Gives each entry as device, group, channel, in the order the store walks them.
QList<QList<int>> videos(XMLDeviceInfo &store) {
  QList<QList<int>> out;
  Video_Channel v;
  for (int r = store.FirstVideo(v); r == 0; r = store.NextVideo(v))
    out << QList<int>{v.DevID, v.GroupID, v.Channel};
  return out;
}

Video_Channel entry(int device, int group, int channel) {
  Video_Channel v;
  v.DevID = device;
  v.GroupID = group;
  v.Channel = channel;
  return v;
}

}  // namespace

// Each test builds its own store and gets a new temporary folder from init. Fixtures that are
// merely loaded are read in place; tests that save work on a path in that folder, so the fixtures
// stay as they are. The saver tests drive the store's thread with a manual clock instead of real
// time.
class XmlDeviceInfoTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_dir.reset(new QTemporaryDir); }

  void nestedGroupsLoad() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    QCOMPARE(store.LoadFile(fixture("admin_data.xml").toUtf8().constData()), 0);
    GROUP_INFO root;
    QCOMPARE(store.FirstOrg(root), 0);
    QCOMPARE(root.ID, 1);
    QCOMPARE(QByteArray(root.OrgName), QByteArray("Root"));
    // Group 1 is the single top-level group; the others hang below it and are reached through
    // GetChildOrgs.
    QCOMPARE(store.NextOrg(root), -1);
    QList<GROUP_INFO> direct, all;
    QCOMPARE(store.GetChildOrgs(1, direct, false), 0);
    QCOMPARE(ids(direct), (QList<int>{2, 3, 5}));
    store.GetChildOrgs(1, all, true);
    // The recursive list is depth first: 4 lies inside 2, so it comes right after 2 and before 2's
    // sibling 3.
    QCOMPARE(ids(all), (QList<int>{2, 4, 3, 5}));
    QCOMPARE(all.last().OrgType, 1);
    QCOMPARE(all.at(1).OrgID, 2);
    int global = 0;
    QCOMPARE(store.ReadGlobalID(&global), 0);
    QCOMPARE(global, 20);
  }

  void fullRecordsCarryEveryStoredField() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    DEVICE_INFO d;
    QCOMPARE(store.FirstDevice(d), 0);
    QCOMPARE(d.ID, 6);
    QCOMPARE(QByteArray(d.DevName), QByteArray("Gate"));
    QCOMPARE(QByteArray(d.Adress), QByteArray("10.0.0.6"));
    QCOMPARE(d.Port, 8000);
    QCOMPARE(QByteArray(d.UserName), QByteArray("admin"));
    QCOMPARE(QByteArray(d.PassWord), QByteArray("12345"));  // stored enciphered
    QCOMPARE(d.TotalChannel, 4);
    QCOMPARE(d.AlarmChannel, 2);
    QCOMPARE(d.DevFac, 1);
    QCOMPARE(d.OrgID, 2);
    // Adding the fields checks several in one comparison; a failure shows only the sum.
    QCOMPARE(d.AlarmOutChannel + d.AudioChannel + d.TalkChannel + d.ExtraChannel, 0);
    QCOMPARE(int(d.DevFlag) + d.DevLimit + d.VideoWidth + d.VideoHeight, 0);
    d.clear();
    QCOMPARE(store.NextDevice(d), 0);
    QCOMPARE(QByteArray(d.DevName), QByteArray("Lift & Hall"));
    QCOMPARE(d.bIp, 1);
    QCOMPARE(store.NextDevice(d), 0);
    QCOMPARE(QByteArray(d.MAC), QByteArray("SN0001"));
    QCOMPARE(store.NextDevice(d), 0);
    QCOMPARE(store.NextDevice(d), -1);
  }

  void idOnlyRecordsReadOnlyTheId() {
    XMLDeviceInfo store;
    store.SetFullRecords(false);
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    DEVICE_INFO d;
    QCOMPARE(store.FirstDevice(d), 0);
    QCOMPARE(d.ID, 6);
    // The file gives device 6 port 8000 and the name "Gate", so the empty fields here come from
    // the id-only mode and not from the data.
    QCOMPARE(d.Port, 0);
    QCOMPARE(d.DevName[0], '\0');
  }

  void missingAttributesGivePartialRecords() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    QCOMPARE(store.LoadFile(fixture("missing_attribute.xml").toUtf8().constData()), 0);
    DEVICE_INFO d;
    QCOMPARE(store.FirstDevice(d), 0);  // no DevType: still a record
    QCOMPARE(d.ID, 11);
    QCOMPARE(d.Port, 9000);
    QCOMPARE(d.TotalChannel, 8);
    QCOMPARE(d.DigitChannel, 4);
    QCOMPARE(d.AlarmChannel, 1);
    QCOMPARE(d.DevName[0], '\0');
    QCOMPARE(d.MAC[0], '\0');
    QCOMPARE(d.DevFac, 0);
    QCOMPARE(d.OrgID, 0);
    // Cleared between records, or device 12 would seem to have kept the port and counts of device
    // 11.
    d.clear();
    QCOMPARE(store.NextDevice(d), 0);  // no bIp: the id and nothing else
    QCOMPARE(d.ID, 12);
    QCOMPARE(d.Port, 0);
    d.clear();
    QCOMPARE(store.NextDevice(d), 0);  // counts out of range are bounded
    QCOMPARE(d.TotalChannel, 0);
    QCOMPARE(d.DigitChannel, 1024);
    GROUP_INFO org;
    QCOMPARE(store.FirstOrg(org), 0);
    QCOMPARE(org.OrgName[0], '\0');
    QCOMPARE(org.OrgType, 0);
    // A marker value: the failed read must return its error and leave the caller's number alone.
    int global = 77;
    QCOMPARE(store.ReadGlobalID(&global), -401);
    QCOMPARE(global, 77);
    // With no usable counter in the file, numbering begins at 1.
    QCOMPARE(store.nextId(), 1);
    // Look-ups by id skip a Device whose required attributes are missing.
    QCOMPARE(store.DeleteDevice(11), -1);
    // Device 13 can be deleted although its counts were out of range; what hides a device from
    // look-ups is a missing attribute, not a bad value.
    QCOMPARE(store.DeleteDevice(13), 0);
  }

  void loadSaveCycleKeepsTheFile() {
    const QString copy = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(QFile::copy(fixture("admin_data.xml"), copy));
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    QCOMPARE(store.LoadFile(copy.toUtf8().constData()), 0);
    QCOMPARE(store.SaveFile(), 0);
    // The comparison is byte for byte, so attribute order, spacing and the enciphered passwords
    // must all survive a load and save.
    QCOMPARE(coretest::readAll(copy), coretest::readAll(fixture("admin_data.xml")));
    // The saved file may not be readable by the group or by others, since it holds device
    // passwords.
    QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());
  }

  void clearPasswordsOfOlderFilesAreEncipheredOnSave() {
    const QString copy = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(QFile::copy(fixture("missing_attribute.xml"), copy));
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(copy.toUtf8().constData());
    DEVICE_INFO d;
    store.FirstDevice(d);
    store.NextDevice(d);
    // The record with the clear password is the third one, so the walk takes three steps to reach
    // device 13.
    store.NextDevice(d);
    QCOMPARE(d.ID, 13);
    QCOMPARE(QByteArray(d.PassWord), QByteArray("legacy"));
    QCOMPARE(store.SaveFile(), 0);
    const QByteArray saved = coretest::readAll(copy);
    QVERIFY(!saved.contains("legacy"));
    // The prefix marks an enciphered value; both passwords in the file must carry it after the
    // save.
    QCOMPARE(saved.count("PassWord=\"{bf}"), 2);
    // A second store reads the saved file, so the clear text it returns can come only from
    // deciphering.
    XMLDeviceInfo again;
    again.SetFullRecords(true);
    again.LoadFile(copy.toUtf8().constData());
    d.clear();
    again.FirstDevice(d);
    again.NextDevice(d);
    again.NextDevice(d);
    QCOMPARE(QByteArray(d.PassWord), QByteArray("legacy"));
  }

  void corruptFileIsMovedAsideBeforeTheFirstWrite() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(QFile::copy(fixture("corrupt.xml"), path));
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    // A file that does not parse gives the same code as a missing one, -102, and leaves an empty
    // store that can still be filled and saved.
    QCOMPARE(store.LoadFile(path.toUtf8().constData()), -102);
    QCOMPARE(store.FirstOrg(*new GROUP_INFO), -1);
    QVERIFY(QFileInfo::exists(path));  // untouched until something is written
    DEVICE_INFO d;
    CopyText(d.Adress, sizeof d.Adress, "10.1.1.1");
    store.AddDevice(d);
    QCOMPARE(store.SaveFile(), 0);
    // The unreadable content is kept byte for byte beside the new file, so it can still be
    // recovered by hand.
    QCOMPARE(coretest::readAll(path + QStringLiteral(".bad")),
             coretest::readAll(fixture("corrupt.xml")));
    QVERIFY(coretest::readAll(path).contains("10.1.1.1"));
  }

  void missingFileLeavesNothingAside() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    XMLDeviceInfo store;
    QCOMPARE(store.LoadFile(path.toUtf8().constData()), -102);
    // A null path has its own code, -101, and the store can still be used: the group added next is
    // saved with result 0.
    QCOMPARE(store.LoadFile(nullptr), -101);
    GROUP_INFO g;
    store.AddOrg(g);
    QCOMPARE(store.SaveFile(), 0);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
  }

  void idCounterOfANewFile() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    {
      // The inner block ends the first store before the second one loads, so everything checked
      // afterwards came through the file.
      XMLDeviceInfo store;
      store.SetFullRecords(true);
      store.LoadFile(path.toUtf8().constData());
      GROUP_INFO root;
      store.AddOrg(root);
      // The new id is written back into the caller's record. Groups and devices draw on one
      // counter: the root takes 1, and the device below takes 2.
      QCOMPARE(root.ID, 1);
      DEVICE_INFO d;
      d.OrgID = 1;
      store.AddDevice(d);
      QCOMPARE(d.ID, 2);
      DEVICE_INFO fixed;
      fixed.ID = 7;
      store.AddDevice(fixed);
      QCOMPARE(fixed.ID, 7);
      QCOMPARE(store.nextId(), 3);  // an explicit id does not move the counter
      QCOMPARE(store.SaveFile(), 0);
    }
    XMLDeviceInfo reloaded;
    reloaded.SetFullRecords(true);
    QCOMPARE(reloaded.LoadFile(path.toUtf8().constData()), 0);
    int global = 0;
    QCOMPARE(reloaded.ReadGlobalID(&global), 0);
    QCOMPARE(global, 3);
    DEVICE_INFO next;
    reloaded.AddDevice(next);
    // The stored counter carries on at 3, although id 7 is in use further up.
    QCOMPARE(next.ID, 3);
    const QByteArray text = coretest::readAll(path);
    // The counter is the first element after the declaration, and the count below makes sure that
    // saving does not add a second one.
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<GlobalID ID=\"3\" />"));
    QCOMPARE(text.count("<GlobalID"), 1);
  }

  void counterBehindTheFileSkipsIdsInUse() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(coretest::writeAll(path,
                               "<DeviceInfo><Device ID=\"1\"/><Device ID=\"2\"/></DeviceInfo>"
                               "<OrgInfo><Org ID=\"3\" OrgID=\"0\"/></OrgInfo>"));
    XMLDeviceInfo store;
    QCOMPARE(store.LoadFile(path.toUtf8().constData()), 0);
    // The file has no counter element, and null is accepted where only the result code is wanted.
    QCOMPARE(store.ReadGlobalID(nullptr), -1);
    DEVICE_INFO d;
    store.AddDevice(d);
    // Counting starts at 1, but 1 and 2 belong to devices and 3 to a group. Ids are unique across
    // both kinds, so the first free one is 4.
    QCOMPARE(d.ID, 4);
  }

  void idOnlyStoreWritesAndRewritesOnlyTheId() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(QFile::copy(fixture("admin_data.xml"), path));
    // QFile::copy takes over the permissions of its source, so a read-only fixture would give a
    // copy that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    XMLDeviceInfo store;
    store.SetFullRecords(false);
    store.LoadFile(path.toUtf8().constData());
    QCOMPARE(store.ReadGlobalID(nullptr), 0);
    DEVICE_INFO d;
    CopyText(d.DevName, sizeof d.DevName, "Renamed");
    d.ID = 6;
    QVERIFY(store.UpdateDevice(6, d));  // saves at once
    DEVICE_INFO added;
    CopyText(added.DevName, sizeof added.DevName, "New");
    TiXmlElement *element = store.AddDevice(added);
    QVERIFY(element);
    // The new element has one attribute, the id; the name set in the record is dropped in this
    // mode.
    QCOMPARE(element->FirstAttribute()->Next(), nullptr);
    QCOMPARE(store.SaveFile(), 0);
    const QByteArray text = coretest::readAll(path);
    // Updating in id-only mode must leave the stored attributes alone. Were the element rebuilt
    // from the record, "Gate" and the other fields of device 6 would be lost.
    QVERIFY(text.contains("DevName=\"Gate\""));
    QVERIFY(!text.contains("Renamed"));
    // The counter in the file stood at 20, so that is the id of the added device.
    QVERIFY(text.contains("<Device ID=\"20\" />"));
  }

  // An operator's edit or delete that the file does not take leaves the
  // store as it was, in its order and with nothing owed to a later save;
  // once the file can be written the same step is.
  void operatorStepNotWrittenLeavesTheStoreAsItWas_data() {
    QTest::addColumn<bool>("remove");
    QTest::newRow("update") << false;
    QTest::newRow("delete") << true;
  }
  void operatorStepNotWrittenLeavesTheStoreAsItWas() {
    QFETCH(bool, remove);
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(QFile::copy(fixture("admin_data.xml"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    QCOMPARE(store.LoadFile(path.toUtf8().constData()), 0);
    const QList<int> order = deviceIds(store);
    QVERIFY(order.contains(6));
    DEVICE_INFO renamed;
    // Stops with the complete record of device 6 in renamed, so the update changes the name and
    // carries the other fields unchanged.
    for (int r = store.FirstDevice(renamed); r == 0 && renamed.ID != 6;
         r = store.NextDevice(renamed))
      renamed.clear();
    CopyText(renamed.DevName, sizeof renamed.DevName, "Renamed");
    // The same step runs twice, first while the file cannot be written and then when it can.
    auto step = [&] {
      return remove ? store.DeleteDeviceStored(6) : store.UpdateDeviceStored(6, renamed);
    };
    // Leaves nothing pending beforehand, so the later check of hasUnsavedChanges speaks for the
    // step alone.
    QCOMPARE(store.SaveFile(), 0);
    // A folder in the file's place: the save's rename fails, for the
    // superuser too.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path + QStringLiteral("/left")));

    QVERIFY(step() != 0);
    // The order is compared, not just the ids: a deleted device has to return to its old place.
    QCOMPARE(deviceIds(store), order);
    QVERIFY(!store.hasUnsavedChanges());
    QVERIFY(QDir(path).removeRecursively());
    // An ordinary save after the refused step must write the old data; a trace of the step left in
    // memory would show up in the file here.
    QCOMPARE(store.SaveFile(), 0);
    QByteArray text = coretest::readAll(path);
    QVERIFY(text.contains("DevName=\"Gate\""));
    QVERIFY(!text.contains("Renamed"));

    QCOMPARE(step(), 0);
    QVERIFY(!store.hasUnsavedChanges());
    text = coretest::readAll(path);
    // "Gate" disappears in both rows, by renaming or by deletion; "Renamed" appears only in the
    // update row.
    QCOMPARE(text.contains("DevName=\"Gate\""), false);
    QCOMPARE(text.contains("Renamed"), !remove);
    QCOMPARE(deviceIds(store).contains(6), !remove);
  }

  void addVideoPlacement_data() {
    QTest::addColumn<QList<int>>("reference");  // device, group, channel
    QTest::addColumn<QList<int>>("order");      // devices of the Video elements
    // The file lists devices 6, 7 and 99; the new entry for 50 goes directly behind its reference.
    QTest::newRow("after the last") << QList<int>{99, 5, 0} << QList<int>{6, 7, 99, 50};
    QTest::newRow("after the first") << QList<int>{6, 5, 0} << QList<int>{6, 50, 7, 99};
    QTest::newRow("reference -1") << QList<int>{-1, 5, 0} << QList<int>{50, 6, 7, 99};
    // Device 6 and group 5 exist together, but not with channel 3. All three numbers must match,
    // so the reference counts as unknown and the entry goes to the front.
    QTest::newRow("reference unknown") << QList<int>{6, 5, 3} << QList<int>{50, 6, 7, 99};
  }

  void addVideoPlacement() {
    QFETCH(QList<int>, reference);
    QFETCH(QList<int>, order);
    XMLDeviceInfo store;
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    QVERIFY(store.AddVideo(entry(50, 5, 2), entry(reference[0], reference[1], reference[2]), true));
    QList<int> devices;
    for (const QList<int> &v : videos(store)) devices << v[0];
    QCOMPARE(devices, order);
    QVERIFY(store.HasVideo(50, 5, 2));
    QCOMPARE(store.DeleteVideo(50, 5, 2), 0);
    // The second deletion finds nothing, which shows that the insert made exactly one entry.
    QCOMPARE(store.DeleteVideo(50, 5, 2), -1);
  }

  void insertIntoAFileWithoutVideosReachesTheFile() {
    XMLDeviceInfo store;
    // The file does not exist, so the store starts without any element to hold videos, and the
    // first insert has to make room for itself.
    store.LoadFile(m_dir->filePath(QStringLiteral("none.xml")).toUtf8().constData());
    QVERIFY(store.AddVideo(entry(3, 12, 0), entry(1, 12, 0), true));
    // With false the entry goes to the end, behind device 3; with true, an unknown reference would
    // have put it in front.
    QVERIFY(store.AddVideo(entry(4, 12, 0), entry(-1, 0, 0), false));
    QCOMPARE(videos(store), (QList<QList<int>>{{3, 12, 0}, {4, 12, 0}}));
  }

  void deleteOrgRemovesNestedGroupsAndTheirDevices() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    // Group 4 goes with its parent 2, and devices 6 and 7 go with the two groups; 8 and 9 belong
    // elsewhere and stay.
    store.DeleteOrg(2, true);
    QList<GROUP_INFO> all;
    store.GetChildOrgs(1, all, true);
    QCOMPARE(ids(all), (QList<int>{3, 5}));
    QCOMPARE(deviceIds(store), (QList<int>{8, 9}));
    // DeleteOrg changes the store in memory and leaves the writing to a later save.
    QVERIFY(store.hasUnsavedChanges());
  }

  void deleteOrgKeepingTheGroupRemovesOnlyItsChildren() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    // With false the group itself survives, but it is emptied completely: its subgroups and its
    // own devices go too.
    store.DeleteOrg(1, false);
    GROUP_INFO root;
    QCOMPARE(store.FirstOrg(root), 0);
    QCOMPARE(root.ID, 1);
    QList<GROUP_INFO> all;
    store.GetChildOrgs(1, all, true);
    QVERIFY(all.isEmpty());
    QCOMPARE(deviceIds(store), QList<int>{});  // devices of 1 and of every descendant
  }

  void modifyOrgKeepsItsPlace() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    GROUP_INFO g;
    g.ID = 4;
    // The parent id is filled in as well, because the record passed in describes the whole group
    // and not just the new name.
    g.OrgID = 2;
    CopyText(g.OrgName, sizeof g.OrgName, "Foyer");
    QVERIFY(store.ModifyOrg(g));
    QList<GROUP_INFO> children;
    store.GetChildOrgs(2, children, false);
    QCOMPARE(ids(children), QList<int>{4});
    QCOMPARE(QByteArray(children.first().OrgName), QByteArray("Foyer"));
    g.ID = 404;
    // An unknown id gives null, where a successful change returns the element.
    QCOMPARE(store.ModifyOrg(g), nullptr);
  }

  void addressAndMacChecks() {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(fixture("admin_data.xml").toUtf8().constData());
    QVERIFY(store.HasAddress("10.0.0.6", 8000));
    // Address and port are compared together, so the same address on another port does not count
    // as taken.
    QVERIFY(!store.HasAddress("10.0.0.6", 8001));
    QVERIFY(store.HasMAC("SN0001"));
    QVERIFY(!store.HasMAC("SN0002"));
    QVERIFY(store.HasDeviceName("Cloud"));
    QVERIFY(store.FindDeviceByAddress("CLOUD-9"));
  }

  void saverWritesThirtyTicksAfterAChange() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    QVERIFY(QFile::copy(fixture("admin_data.xml"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CManualClock clock;
    XMLDeviceInfo store;
    // The clock has to be set before start, as the saver thread waits on it from then on.
    store.setClock(&clock);
    store.SetFullRecords(true);
    store.LoadFile(path.toUtf8().constData());
    store.start();
    // Waits until the saver is waiting on the clock; a tick advanced earlier could pass unnoticed
    // and shift the count.
    QVERIFY(clock.waitForWaiters(1));
    GROUP_INFO first, second;
    CopyText(first.OrgName, sizeof first.OrgName, "First");
    first.OrgID = 1;
    store.AddOrg(first);
    // Runs one tick short of the period. The change at tick 10 must not restart the count, or the
    // save would come ten ticks late and the check after the last tick would fail.
    for (int tick = 1; tick < XMLDeviceInfo::kSaveTicks; ++tick) {
      QVERIFY(clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
      if (tick == 10) {  // a second change inside the period joins the same save
        CopyText(second.OrgName, sizeof second.OrgName, "Second");
        second.OrgID = 1;
        store.AddOrg(second);
      }
    }
    // One tick before the end of the period the file is still the old one.
    QVERIFY(!coretest::readAll(path).contains("First"));
    QVERIFY(clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    const QByteArray saved = coretest::readAll(path);
    QVERIFY(saved.contains("First"));
    QVERIFY(saved.contains("Second"));
    QVERIFY(!store.hasUnsavedChanges());
    store.Stop();
  }

  void failedBackgroundSaveIsRetriedAPeriodLater() {
    const QString folder = m_dir->filePath(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/data.xml");
    CManualClock clock;
    XMLDeviceInfo store;
    store.setClock(&clock);
    store.LoadFile(path.toUtf8().constData());
    store.start();
    QVERIFY(clock.waitForWaiters(1));
    DEVICE_INFO d;
    store.AddDevice(d);
    for (int tick = 0; tick < XMLDeviceInfo::kSaveTicks; ++tick)
      QVERIFY(clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    // A failed save must keep the change marked as unsaved, since that mark is what leads to the
    // retry.
    QVERIFY(store.hasUnsavedChanges());  // the folder is missing: the save failed
    QVERIFY(QDir().mkpath(folder));
    // The folder exists now, yet the retry waits for a full period instead of trying at each tick:
    // no file until the last tick.
    for (int tick = 1; tick < XMLDeviceInfo::kSaveTicks; ++tick)
      QVERIFY(clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!store.hasUnsavedChanges());
    store.Stop();
  }

  void saveSoonWritesAtTheNextTick() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    CManualClock clock;
    XMLDeviceInfo store;
    store.setClock(&clock);
    store.LoadFile(path.toUtf8().constData());
    store.start();
    QVERIFY(clock.waitForWaiters(1));
    DEVICE_INFO d;
    store.AddDevice(d);
    store.SaveSoon();
    // SaveSoon only shortens the wait; the writing is left to the saver thread at its next tick.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    // SetFullRecords(true) was not called, so the element holds the id alone.
    QVERIFY(coretest::readAll(path).contains("<Device ID=\"1\" />"));
    store.Stop();
  }

  void stoppingSavesWhatIsUnsaved() {
    const QString path = m_dir->filePath(QStringLiteral("data.xml"));
    CManualClock clock;
    XMLDeviceInfo store;
    store.setClock(&clock);
    store.LoadFile(path.toUtf8().constData());
    store.start();
    QVERIFY(clock.waitForWaiters(1));
    DEVICE_INFO d;
    store.AddDevice(d);
    // The clock is never advanced here, so the file can come only from the save made while
    // stopping.
    store.Stop();
    QVERIFY(!store.isRunning());
    QVERIFY(coretest::readAll(path).contains("<Device ID=\"1\" />"));
  }

 private:
  // init replaces the folder before each test, which deletes the previous one with its contents.
  QScopedPointer<QTemporaryDir> m_dir;
};

// Runs without an application object, so the store and its saver thread must not depend on an
// event loop.
QTEST_APPLESS_MAIN(XmlDeviceInfoTest)
#include "tst_xmldeviceinfo.moc"
