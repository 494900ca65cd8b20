// The data manager's catalogue: load after login, devices, groups, video
// groups.
#include <QtTest>
#include <climits>

#include "cdatamanager.h"
#include "coretestsupport.h"
#include "datamanagertree.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"

namespace {

// Walks the manager's own cursor, so it must not run inside another firstDevice()/nextDevice()
// walk. Each device comes with a reference for the caller, which has to be released or the record
// outlives its deletion.
QList<int> deviceIds(CDataManager *m) {
  QList<int> ids;
  for (DEVICE_INFO *d = m->firstDevice(); d; d = m->nextDevice()) {
    ids << d->ID;
    ReleaseDevice(d);
  }
  return ids;
}

// Groups are copied into `g`, so unlike devices they need no release. The walk goes on while the
// result is 0.
QList<int> groupIds(CDataManager *m) {
  QList<int> ids;
  GROUP_INFO g;
  for (int r = m->firstGroup(g); r == 0; r = m->nextGroup(g)) ids << g.ID;
  return ids;
}

// Fills just the fields that decide where a device belongs and whether it clashes with another.
// `mode` goes to bIp and decides which field counts: the tests below treat the MAC field as a
// serial number in mode 2 and the address field as a cloud id in mode 3.
DEVICE_INFO device(int mode, const char *address, int port, const char *mac, int group) {
  DEVICE_INFO d;
  d.bIp = mode;
  CopyText(d.Adress, sizeof d.Adress, address);
  CopyText(d.MAC, sizeof d.MAC, mac);
  d.Port = port;
  d.OrgID = group;
  return d;
}

Video_Channel entry(int device, int group, int channel) {
  Video_Channel v;
  v.DevID = device;
  v.GroupID = group;
  v.Channel = channel;
  return v;
}

}  // namespace

// Runs the manager against real files in a fresh user tree per test. The administrator's sample
// holds groups 1 to 5 and devices 6 to 9, and its next free id is 20, which is why so many tests
// expect 20 for the first thing added. Device 6 sits in group 2, device 7 in group 4 below it, 8
// in group 3 and 9 in the root; group 5 is a video group.
class DataManagerTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test and every data row, so changes that one row saves to a file can't reach
  // the next.
  void init() {
    m_tree.reset(new coretest::UserTree);
    QVERIFY(m_tree->put(QStringLiteral("admin"), "admin_data.xml"));
    QVERIFY(m_tree->put(QStringLiteral("bob"), "user_data.xml"));
  }

  // The manager has to go while its files are still there: m_tree is replaced in the next init().
  void cleanup() { CDataManager::destroyInstance(); }

  void administratorLoadsTheFullCatalogue() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    QVERIFY(m->isAdministrator());
    QCOMPARE(groupIds(m), (QList<int>{1, 2, 3, 4, 5}));
    GROUP_INFO root, east;
    QCOMPARE(m->getGroup(1, root), 0);
    // Only direct children are listed. Group 4 hangs below group 2 and so shows up there and not
    // here.
    QCOMPARE(root.ChildIDs, (QList<int32_t>{2, 3, 5}));
    QCOMPARE(m->getGroup(2, east), 0);
    QCOMPARE(east.ChildIDs, QList<int32_t>{4});
    QCOMPARE(m->getGroup(42, root), -1);
    QCOMPARE(deviceIds(m), (QList<int>{6, 7, 8, 9}));
    DEVICE_INFO *gate = m->getDevice(6);
    QVERIFY(gate);
    // One reference belongs to the catalogue and one to this caller, so a held device counts 2.
    QCOMPARE(gate->RefCount.load(), 2);
    QCOMPARE(QByteArray(gate->PassWord), QByteArray("12345"));
    ReleaseDevice(gate);
    // The entry of device 99 (no longer in the catalogue) is skipped.
    int group = 0;
    // `group` is an output as well: the call sets it to the id of the video group it lists, 5
    // here, and nextGroupChannels() moves on from it.
    QList<Video_Channel> list;
    QCOMPARE(m->getGroupChannels(group, list), 0);
    QCOMPARE(group, 5);
    QCOMPARE(list.size(), 2);
    QCOMPARE(m->nextGroupChannels(group, list), -1);
    // Skipping applies to the manager's table alone; the entry stays in the file store.
    QVERIFY(m->deviceStore()->HasVideo(99, 5, 0));
    QVERIFY(m->deviceStore()->isRunning());
  }

  // An ordinary user's file names devices by id alone. The name, password and mode checked here
  // can come only from the administrator's records, matched by id.
  void grantedUserGetsRecordsCopiedFromTheAdministrator() {
    CDataManager *m = m_tree->login(QStringLiteral("bob"), &m_clock);
    QVERIFY(!m->isAdministrator());
    // The user sees the whole group tree, although only two of the four devices are granted.
    QCOMPARE(groupIds(m), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(deviceIds(m), (QList<int>{6, 9}));
    DEVICE_INFO *cloud = m->getDevice(9);
    QCOMPARE(QByteArray(cloud->DevName), QByteArray("Cloud"));
    QCOMPARE(QByteArray(cloud->PassWord), QByteArray("admin123"));
    QCOMPARE(cloud->bIp, 3);
    ReleaseDevice(cloud);
    int group = 0;
    QList<Video_Channel> list;
    QCOMPARE(m->getGroupChannels(group, list), 0);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().DevID, 9);
    // Device 42 is gone from the administrator's catalogue: pruned from the
    // user's file, which stays id-only.
    CDataManager::destroyInstance();
    // Read after the manager is gone, so that nothing can still be written to the file.
    const QByteArray saved = coretest::readAll(m_tree->dataFile(QStringLiteral("bob")));
    QVERIFY(!saved.contains("ID=\"42\""));
    // The exact text of an element with an id and nothing else: a copied name or address would
    // break the match.
    QVERIFY(saved.contains("<Device ID=\"9\" />"));
    QVERIFY(!saved.contains("Cloud"));
  }

  void userDevicesSurviveAnUnreadableAdministratorFile_data() {
    QTest::addColumn<bool>("adminFolder");
    QTest::addColumn<QString>("adminFile");  // empty: none
    QTest::newRow("no admin folder") << false << QString();
    QTest::newRow("no admin file") << true << QString();
    QTest::newRow("broken admin file") << true << QStringLiteral("corrupt.xml");
  }

  // With no administrator's catalogue to look the ids up in, each granted device looks as if it
  // were gone. Pruning them as in the test above would wipe the user's grants, so the file has to
  // stay as it was, byte for byte.
  void userDevicesSurviveAnUnreadableAdministratorFile() {
    QFETCH(bool, adminFolder);
    QFETCH(QString, adminFile);
    const QString adminData = m_tree->dataFile(QStringLiteral("admin"));
    // Takes away what init() put there; the two steps below restore as much of it as the row asks
    // for.
    QDir(m_tree->folder(QStringLiteral("admin"))).removeRecursively();
    if (adminFolder) QVERIFY(QDir().mkpath(m_tree->folder(QStringLiteral("admin"))));
    if (!adminFile.isEmpty())
      QVERIFY(m_tree->put(QStringLiteral("admin"), adminFile.toUtf8().constData()));
    const QByteArray before = coretest::readAll(m_tree->dataFile(QStringLiteral("bob")));
    CDataManager *m = m_tree->login(QStringLiteral("bob"), &m_clock);
    QVERIFY(deviceIds(m).isEmpty());
    QVERIFY(groupIds(m).isEmpty());
    CDataManager::destroyInstance();
    // Compared after destroyInstance(), so a save made on shutdown would show as well.
    QCOMPARE(coretest::readAll(m_tree->dataFile(QStringLiteral("bob"))), before);
    if (!adminFile.isEmpty())  // only read on the user's behalf: left in place
      QVERIFY(!QFileInfo::exists(m_tree->dataFile(QStringLiteral("admin")) + ".bad"));
  }

  // A second load (another user after a refused login, or the same user
  // again) leaves the tables of the second user alone, each entry once.
  void loadAllTwiceKeepsOnlyTheSecondLoad_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QList<int>>("devices");
    QTest::addColumn<int>("channels");  // entries of video group 5
    QTest::newRow("administrator, then a user") << "admin"
                                                << "bob" << QList<int>{6, 9} << 1;
    QTest::newRow("the same user twice") << "admin"
                                         << "admin" << QList<int>{6, 7, 8, 9} << 2;
    QTest::newRow("a user, then the administrator") << "bob"
                                                    << "admin" << QList<int>{6, 7, 8, 9} << 2;
  }

  // Loads twice into one manager, without destroying it in between. If the first load were kept,
  // "admin" twice would show four entries in video group 5 instead of two, and "bob" after "admin"
  // would still see devices 7 and 8.
  void loadAllTwiceKeepsOnlyTheSecondLoad() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QList<int>, devices);
    QFETCH(int, channels);
    CDataManager *m = m_tree->login(first, &m_clock);
    // Name and folder belong together and both have to be changed before loadAll(): one decides
    // how the file is read, the other which file it is.
    m->setUserName(second);
    m->setUserFolder(m_tree->folder(second));
    m->loadAll();
    QCOMPARE(deviceIds(m), devices);
    int group = 0;
    QList<Video_Channel> list;
    QCOMPARE(m->getGroupChannels(group, list), 0);
    QCOMPARE(group, 5);
    QCOMPARE(list.size(), channels);
    QCOMPARE(m->nextGroupChannels(group, list), -1);
  }

  void capitalAdminIsAnotherUser() {
    QVERIFY(m_tree->put(QStringLiteral("Admin"), "admin_data.xml"));
    QVERIFY(m_tree->put(QStringLiteral("admin"), "admin_data.xml"));
    CDataManager *m = m_tree->login(QStringLiteral("Admin"), &m_clock);
    QVERIFY(!m->isAdministrator());
    // Administrator is the exact name "admin" here. isAdmin(), which the user store test calls, is
    // another question and answers true for "Admin".
    QVERIFY(!IsAdministratorName(QStringLiteral("ADMIN")));
    // Its own file is read id-only and the records come from "admin".
    QCOMPARE(deviceIds(m), (QList<int>{6, 7, 8, 9}));
    DEVICE_INFO *gate = m->getDevice(6);
    QCOMPARE(QByteArray(gate->DevName), QByteArray("Gate"));
    ReleaseDevice(gate);
  }

  // The result column holds what addDevice() returns: -1 for a missing group, 0 for a duplicate,
  // -2 when no id is left. The 1 is the table's own mark for success, where the real answer is the
  // new id.
  void addDeviceResults_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("result");  // 1: a new id
    QTest::addColumn<bool>("idsUsedUp");
    // The address is used by no device, so the missing group alone causes the refusal.
    QTest::newRow("no such group") << 0 << "10.9.9.9" << 80 << "" << 77 << -1 << false;
    QTest::newRow("address in use") << 0 << "10.0.0.6" << 8000 << "" << 2 << 0 << false;
    QTest::newRow("same address other port") << 0 << "10.0.0.6" << 8001 << "" << 2 << 1 << false;
    QTest::newRow("serial in use") << 2 << "10.7.7.7" << 1 << "SN0001" << 3 << 0 << false;
    // A MAC clashes whatever the mode: "SN0001" belongs to the serial device 8, yet an
    // address-mode device with the same text is refused.
    QTest::newRow("mac in use") << 0 << "10.7.7.8" << 1 << "SN0001" << 3 << 0 << false;
    // Address and port are those of device 6, but a device reached by serial number is compared by
    // its serial, so this is no duplicate.
    QTest::newRow("new serial") << 2 << "10.0.0.6" << 8000 << "SN0002" << 3 << 1 << false;
    // Neither a missing group nor a duplicate: the file has no id left.
    QTest::newRow("no id left") << 0 << "10.9.9.9" << 80 << "" << 3 << -2 << true;
  }

  void addDeviceResults() {
    QFETCH(int, mode);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, mac);
    QFETCH(int, group);
    QFETCH(int, result);
    QFETCH(bool, idsUsedUp);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    // Puts the id counter at the largest int, so there is no further id to hand out.
    if (idsUsedUp) m->deviceStore()->setNextId(INT_MAX);
    DEVICE_INFO d =
        device(mode, address.toUtf8().constData(), port, mac.toUtf8().constData(), group);
    const int id = m->addDevice(&d);
    // Besides being returned, the new id is written into the caller's record. The catalogue grows
    // from four devices to five on success and stays at four otherwise.
    if (result == 1) {
      QCOMPARE(id, 20);
      QCOMPARE(d.ID, 20);
      QCOMPARE(deviceIds(m).size(), 5);
    } else {
      QCOMPARE(id, result);
      QCOMPARE(deviceIds(m).size(), 4);
    }
  }

  void addedDevicesGetConsecutiveIdsAndReachTheFileSoon() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO a = device(0, "10.2.0.1", 80, "", 3);
    DEVICE_INFO b = device(0, "10.2.0.2", 80, "", 3);
    QCOMPARE(m->addDevice(&a), 20);
    QCOMPARE(m->addDevice(&b), 21);
    QCOMPARE(b.ID, 21);
    DEVICE_INFO *stored = m->getDevice(21);
    QCOMPARE(stored->RefCount.load(), 2);
    ReleaseDevice(stored);
    // The store's saving thread has to be waiting on the manual clock before time is moved.
    // Advancing earlier could pass the tick before the thread is there to notice it.
    QVERIFY(m_clock.waitForWaiters(1));
    QVERIFY(m_clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    QVERIFY(coretest::readAll(m_tree->dataFile(QStringLiteral("admin"))).contains("10.2.0.2"));
  }

  // Result 0 means that nothing about reaching or logging in to the device has changed, 1 that
  // something has, and 2 that DevFac has. With both DevFac and the port changed, 2 wins.
  void compareDevice_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("result");
    QTest::newRow("same") << "" << 0;
    QTest::newRow("name only") << "DevName" << 0;
    QTest::newRow("password") << "PassWord" << 1;
    QTest::newRow("user") << "UserName" << 1;
    QTest::newRow("port") << "Port" << 1;
    QTest::newRow("mode") << "bIp" << 1;
    // In mode 0 the device is reached by address, so a different MAC makes no difference to the
    // connection.
    QTest::newRow("mac of mode 0") << "MAC" << 0;
    QTest::newRow("fac and port") << "DevFac+Port" << 2;
  }

  void compareDevice() {
    QFETCH(QString, field);
    QFETCH(int, result);
    DEVICE_INFO stored = device(0, "10.0.0.1", 80, "AA", 1);
    DEVICE_INFO edited(stored);
    if (field == QLatin1String("DevName")) CopyText(edited.DevName, sizeof edited.DevName, "Other");
    if (field == QLatin1String("PassWord")) CopyText(edited.PassWord, sizeof edited.PassWord, "x");
    if (field == QLatin1String("UserName")) CopyText(edited.UserName, sizeof edited.UserName, "x");
    // Tested with contains() so that the row "DevFac+Port" changes both fields; the exact
    // comparisons apply to rows with a single field.
    if (field.contains(QLatin1String("Port"))) edited.Port = 81;
    if (field == QLatin1String("bIp")) edited.bIp = 3;
    if (field == QLatin1String("MAC")) CopyText(edited.MAC, sizeof edited.MAC, "BB");
    if (field.contains(QLatin1String("DevFac"))) edited.DevFac = 9;
    QCOMPARE(CDataManager::compareDevice(edited, stored), result);
  }

  // Each row edits device 7. The result is -1 when another device already holds the new identity
  // and 0 when the edit is taken.
  void modifyDeviceClashes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("result");
    QTest::newRow("address of a mode-0 device") << 0 << "10.0.0.6" << 8000 << "" << -1;
    // Device 9 holds "CLOUD-9" as a cloud id and not as a host, so a mode-0 device may use the
    // same text as its address.
    QTest::newRow("address of a mode-3 device") << 0 << "CLOUD-9" << 0 << "" << 0;
    QTest::newRow("serial of another") << 2 << "" << 0 << "SN0001" << -1;
    QTest::newRow("cloud id of another") << 3 << "CLOUD-9" << 0 << "" << -1;
    QTest::newRow("mode 4 never clashes") << 4 << "CLOUD-9" << 0 << "" << 0;
  }

  // A refused edit has to leave both the record and the file untouched; a taken one has to change
  // both before modifyDevice() returns.
  void modifyDeviceClashes() {
    QFETCH(int, mode);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, mac);
    QFETCH(int, result);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO edited =
        device(mode, address.toUtf8().constData(), port, mac.toUtf8().constData(), 2);
    CopyText(edited.DevName, sizeof edited.DevName, "Edited");
    CopyText(edited.PassWord, sizeof edited.PassWord, "new-pw");
    QCOMPARE(m->modifyDevice(7, &edited), result);
    DEVICE_INFO *stored = m->getDevice(7);
    QCOMPARE(QByteArray(stored->DevName),
             result == 0 ? QByteArray("Edited") : QByteArray("Lift & Hall"));
    // `edited` was never given an id, and its reference count is its own. Neither may overwrite
    // the stored record's: the id stays 7, and the count is the catalogue's reference plus this
    // one.
    QCOMPARE(stored->ID, 7);
    QCOMPARE(stored->RefCount.load(), 2);
    ReleaseDevice(stored);
    // No clock tick comes before this read, unlike in the tests of added and deleted devices.
    const QByteArray file = coretest::readAll(m_tree->dataFile(QStringLiteral("admin")));
    QCOMPARE(file.contains("Edited"), result == 0);  // written at once
    // Holds for both outcomes: a new password must not stand in the file as plain text.
    QVERIFY(!file.contains("new-pw"));
  }

  // One camera is managed once whatever the case of its host name, when
  // added and when another device is edited to its host.
  void hostNamesCompareWithoutCase_data() {
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("same text") << 0 << "localhost" << 0 << "localhost" << 6002 << true;
    QTest::newRow("other case") << 0 << "LocalHost" << 0 << "localhost" << 6002 << true;
    QTest::newRow("upper case") << 0 << "localhost" << 0 << "LOCALHOST" << 6002 << true;
    QTest::newRow("domain mode") << 1 << "Cam.Example.test" << 1 << "cam.example.TEST" << 6002
                                 << true;
    QTest::newRow("domain against address mode")
        << 1 << "LocalHost" << 0 << "localhost" << 6002 << true;
    QTest::newRow("other port") << 0 << "LocalHost" << 0 << "localhost" << 6003 << false;
    QTest::newRow("a name is not its address")
        << 0 << "localhost" << 0 << "127.0.0.1" << 6002 << false;
    QTest::newRow("cloud ids keep their case") << 3 << "CLOUD-A" << 3 << "cloud-a" << 6002 << false;
    QTest::newRow("a cloud id is no host") << 3 << "LocalHost" << 0 << "localhost" << 6002 << false;
  }
  // Uses each row twice: first the second device is added beside the first, then, from a fresh
  // catalogue, device 6 is edited to the second device's host. A duplicate gives 0 from
  // addDevice() but -1 from modifyDevice().
  void hostNamesCompareWithoutCase() {
    QFETCH(int, storedMode);
    QFETCH(QString, stored);
    QFETCH(int, mode);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, duplicate);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO first = device(storedMode, stored.toUtf8().constData(), 6002, "", 3);
    QCOMPARE(m->addDevice(&first), 20);

    DEVICE_INFO second = device(mode, address.toUtf8().constData(), port, "", 3);
    const int added = m->addDevice(&second);
    QCOMPARE(added, duplicate ? 0 : 21);
    // Four devices from the sample, the first one added, and the second if it was accepted.
    QCOMPARE(deviceIds(m).size(), duplicate ? 5 : 6);

    // Again from the same catalogue (the manager saves its adds as it
    // goes), editing device 6 to the second host.
    CDataManager::destroyInstance();
    // Without the original file the devices added above would still be there, and the first add
    // below would be refused as a duplicate instead of getting id 20.
    QVERIFY(m_tree->put(QStringLiteral("admin"), "admin_data.xml"));
    m = m_tree->login(QStringLiteral("admin"), &m_clock);
    first = device(storedMode, stored.toUtf8().constData(), 6002, "", 3);
    QCOMPARE(m->addDevice(&first), 20);
    DEVICE_INFO edited = device(mode, address.toUtf8().constData(), port, "", 2);
    CopyText(edited.DevName, sizeof edited.DevName, "Edited");
    QCOMPARE(m->modifyDevice(6, &edited), duplicate ? -1 : 0);
    // The device's own host in another case is no clash with itself.
    if (duplicate) {
      CopyText(first.Adress, sizeof first.Adress, address.toUpper());
      QCOMPARE(m->modifyDevice(20, &first), 0);
    }
  }

  void groupTreeWalkIsDepthFirst() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    m->setLoginState(7, 2);
    QList<GroupTreeDevice> walk;
    QCOMPARE(m->getGroupDeviceTree(1, walk), 0);
    QList<int> order;
    for (const GroupTreeDevice &e : walk) order << e.DevID;
    // A group's own devices come before those of its subgroups: 9 in the root, 6 in group 2, then
    // 7 in the nested group 4, and only then 8 in group 3.
    QCOMPARE(order, (QList<int>{9, 6, 7, 8}));
    QCOMPARE(walk.at(2).GroupID, 4);
    QCOMPARE(walk.at(2).LoginState, 2);
    QCOMPARE(walk.at(2).DevFac, 2);
    QCOMPARE(m->getGroupDeviceTree(404, walk), -1);
    QList<int> direct;
    QCOMPARE(m->getGroupDevices(2, direct), 0);
    // Unlike the tree walk, this stays within the one group: device 7 in the nested group 4 is
    // left out.
    QCOMPARE(direct, QList<int>{6});
    // Group 5 exists, but it holds channel entries and no devices; the answer is the same -1 as
    // for an unknown group in the tree walk.
    QCOMPARE(m->getGroupDevices(5, direct), -1);
  }

  // Sets up everything a delete has to follow: a nested group, devices in both groups, a login
  // state, channel entries of a doomed device in a surviving video group, and an entry of the
  // surviving device 8 in a doomed video group.
  void deleteGroupRemovesNestedGroupsDevicesAndEntries() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    m->setLoginState(6, 2);
    QCOMPARE(m->addGroupChannel(entry(6, 5, 1)), 0);
    GROUP_INFO video;
    video.OrgID = 2;
    video.OrgType = kVideoGroup;
    CopyText(video.OrgName, sizeof video.OrgName, "Sub video");
    QCOMPARE(m->addGroup(video), 20);
    // Device 8 lives in group 3 and survives, so this entry can go only because its video group 20
    // lies below group 2.
    QCOMPARE(m->addGroupChannel(entry(8, 20, 0)), 0);
    m->deleteGroup(2, true);
    QCOMPARE(groupIds(m), (QList<int>{1, 3, 5}));
    QCOMPARE(deviceIds(m), (QList<int>{8, 9}));
    // The state was set to 2 above. It has to go with the device, or a later look-up of id 6 would
    // still find it.
    QCOMPARE(m->getLoginState(6), 0);
    QVERIFY(!m->deviceStore()->HasVideo(8, 20, 0));
    GROUP_INFO root;
    m->getGroup(1, root);
    QVERIFY(root.ChildIDs.contains(2));  // the parent's list is left alone
    QCOMPARE(m->saveDeviceFile(), 0);
    const QByteArray file = coretest::readAll(m_tree->dataFile(QStringLiteral("admin")));
    QVERIFY(!file.contains("Lobby"));
    QVERIFY(!file.contains("10.0.0.6"));
    QVERIFY(file.contains("SN0001"));
  }

  // The root group outlives its delete, element and record, with nothing
  // below it; what is added next goes below it and is there after a new
  // start.
  void deletedRootStaysAndTakesAdds_data() {
    QTest::addColumn<QString>("added");
    QTest::newRow("a device") << "device";
    QTest::newRow("a group") << "group";
  }
  // The second login reads the catalogue back from the file, so the root and the new item below it
  // have to have been written and not just kept in memory.
  void deletedRootStaysAndTakesAdds() {
    QFETCH(QString, added);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    m->deleteGroup(1, true);
    QCOMPARE(groupIds(m), QList<int>{1});
    QCOMPARE(m->rootGroupId(), 1);
    GROUP_INFO root;
    QCOMPARE(m->getGroup(1, root), 0);
    QVERIFY(root.ChildIDs.isEmpty());
    QVERIFY(deviceIds(m).isEmpty());
    if (added == QLatin1String("device")) {
      DEVICE_INFO d = device(0, "10.3.0.1", 80, "", 1);
      // Deleting everything doesn't restart the ids: the next one is 20, as in the untouched
      // catalogue.
      QCOMPARE(m->addDevice(&d), 20);
    } else {
      GROUP_INFO g;
      g.OrgID = 1;
      CopyText(g.OrgName, sizeof g.OrgName, "Annex");
      QCOMPARE(m->addGroup(g), 20);
    }
    QCOMPARE(m->saveDeviceFile(), 0);
    const QByteArray file = coretest::readAll(m_tree->dataFile(QStringLiteral("admin")));
    QVERIFY2(file.contains("<Org ID=\"1\" OrgID=\"0\" OrgName=\"Root\""), file.constData());
    for (const char *gone : {"East", "Lobby", "Watch", "10.0.0.6", "SN0001", "CLOUD-9"})
      QVERIFY2(!file.contains(gone), gone);

    m = m_tree->login(QStringLiteral("admin"), &m_clock);
    QCOMPARE(m->rootGroupId(), 1);
    QCOMPARE(m->getGroup(1, root), 0);
    if (added == QLatin1String("device")) {
      QCOMPARE(groupIds(m), QList<int>{1});
      QCOMPARE(deviceIds(m), QList<int>{20});
    } else {
      QCOMPARE(groupIds(m), (QList<int>{1, 20}));
      // After the reload the list is built from the file, so the ids of the deleted groups are no
      // longer in it.
      QCOMPARE(root.ChildIDs, QList<int32_t>{20});
    }
  }

  // A data.xml read without its root Org (a hand edit, an older fault) gets
  // a new, empty root, so that adds work; the rest of the file stays. A
  // file that cannot be read is kept aside as it was, and gets one too; so
  // does a missing file, which is not kept aside or told.
  void catalogueWithoutItsRootGetsOne_data() {
    // Null and empty differ here: null removes the file before the login, whereas other content is
    // written to it.
    QTest::addColumn<QByteArray>("xml");   // null: no file
    QTest::addColumn<int>("root");         // the new root's id
    // The new root takes the file's next id, 5 where GlobalID says 5. In the row with a device and
    // no GlobalID the device already holds id 1, so the root gets 2. With nothing readable it
    // starts at 1.
    QTest::addColumn<QByteArray>("kept");  // empty: the file was unreadable
    // Text shared by the rows that have a file. The unreadable one breaks off in the middle of an
    // Org element.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    QTest::newRow("empty OrgInfo") << head + "<GlobalID ID=\"5\" />\n<OrgInfo />\n<DeviceInfo />\n"
                                   << 5 << QByteArray("<GlobalID");
    QTest::newRow("no OrgInfo") << head + "<GlobalID ID=\"5\" />\n<DeviceInfo />\n"
                                << 5 << QByteArray("<DeviceInfo");
    QTest::newRow("a device of a lost group")
        << head +
               "<OrgInfo />\n<DeviceInfo>\n<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"Kept\" "
               "Adress=\"10.5.0.1\" Port=\"80\" UserName=\"admin\" PassWord=\"\" "
               "TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" "
               "DevType=\"0\" OrgID=\"1\" />\n</DeviceInfo>\n"
        << 2 << QByteArray("DevName=\"Kept\"");
    QTest::newRow("unreadable") << head + "<OrgInfo>\n<Org ID=\"1\"" << 1 << QByteArray();
    QTest::newRow("missing") << QByteArray() << 1 << QByteArray("<GlobalID");
  }
  // An empty `kept` marks the unreadable row and turns the checks around: only then does a .bad
  // copy exist, and only then is a store reported as kept aside.
  void catalogueWithoutItsRootGetsOne() {
    QFETCH(QByteArray, xml);
    QFETCH(int, root);
    QFETCH(QByteArray, kept);
    const QString path = m_tree->dataFile(QStringLiteral("admin"));
    QFile out(path);
    if (xml.isNull()) {
      QVERIFY(out.remove());
    } else {
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(xml);
      out.close();
    }
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    // An unreadable file is kept aside as it was, whatever is made in its
    // place; only such a file is told.
    if (kept.isEmpty()) QCOMPARE(coretest::readAll(path + ".bad"), xml);
    QCOMPARE(m->takeStoresKeptAside().isEmpty(), !kept.isEmpty());
    QCOMPARE(QFileInfo::exists(path + ".bad"), kept.isEmpty());
    QCOMPARE(groupIds(m), QList<int>{root});
    QCOMPARE(m->rootGroupId(), root);
    GROUP_INFO group;
    QCOMPARE(m->getGroup(root, group), 0);
    QCOMPARE(group.OrgID, 0);
    QCOMPARE(group.OrgType, int(kOrganisationGroup));
    QVERIFY(group.ChildIDs.isEmpty());
    // The name itself isn't fixed by the test; the new root just must not be nameless.
    QVERIFY(!FieldText(group.OrgName, sizeof group.OrgName).isEmpty());
    DEVICE_INFO d = device(0, "10.6.0.1", 80, "", root);
    // Ids go on from the root's, so a device added afterwards has a higher one.
    QVERIFY(m->addDevice(&d) > root);
    QCOMPARE(m->saveDeviceFile(), 0);
    const QByteArray file = coretest::readAll(path);
    QVERIFY2(file.contains(QStringLiteral("<Org ID=\"%1\" OrgID=\"0\"").arg(root).toUtf8()),
             file.constData());
    QVERIFY2(file.contains("10.6.0.1"), file.constData());
    // For the unreadable row `kept` is empty and this is always true; its old content was compared
    // through the .bad copy above.
    QVERIFY2(file.contains(kept), file.constData());

    m = m_tree->login(QStringLiteral("admin"), &m_clock);
    QCOMPARE(groupIds(m), QList<int>{root});
    // Tests for membership and not for the whole list, because one row's file already has a device
    // of its own.
    QVERIFY(deviceIds(m).contains(d.ID));
  }

  void deletedDeviceStaysReadableForItsHolder() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO *held = m->getDevice(6);
    QCOMPARE(m->deleteDevice(6), 0);
    QCOMPARE(m->getDevice(6), nullptr);
    // The delete gave up the catalogue's reference, and the holder's is the one left. The record
    // has to stay intact until the release below.
    QCOMPARE(held->RefCount.load(), 1);
    QCOMPARE(QByteArray(held->DevName), QByteArray("Gate"));
    ReleaseDevice(held);
    QCOMPARE(m->deleteDevice(6), -1);
  }

  // A delete is on disk as soon as an add: a crash seconds later must not
  // bring the device back at the next start.
  void deletedDeviceReachesTheFileSoon() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    // Makes sure the address is in the file to begin with; otherwise its absence at the end would
    // prove nothing.
    QVERIFY(coretest::readAll(m_tree->dataFile(QStringLiteral("admin"))).contains("10.0.0.6"));
    QCOMPARE(m->deleteDevice(6), 0);
    QVERIFY(m_clock.waitForWaiters(1));
    QVERIFY(m_clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    const QByteArray file = coretest::readAll(m_tree->dataFile(QStringLiteral("admin")));
    QVERIFY(!file.contains("10.0.0.6"));
    QVERIFY(file.contains("SN0001"));  // the other devices stay
  }

  // Group changes reach the file at the next tick as device changes do: a
  // crash seconds later must not undo them (a deleted group coming back).
  void groupChangeReachesTheFileSoon_data() {
    // Selects the change to make; `present` and `absent` are pieces of text looked for in the file
    // afterwards. The closing quote counts: OrgName="West" doesn't match the renamed "West wing".
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("group added") << "add" << QStringList{"OrgName=\"Annex\""} << QStringList();
    QTest::newRow("video group added")
        << "add video" << QStringList{"OrgName=\"Night watch\" OrgType=\"1\""} << QStringList();
    QTest::newRow("group renamed")
        << "rename" << QStringList{"OrgName=\"West wing\""} << QStringList{"OrgName=\"West\""};
    // East is group 2, so the nested Lobby and devices 6 and 7 leave with it, while West and its
    // device with the serial SN0001 stay.
    QTest::newRow("group deleted")
        << "delete" << QStringList{"OrgName=\"West\"", "SN0001"}
        << QStringList{"OrgName=\"East\"", "OrgName=\"Lobby\"", "10.0.0.6", "cam.example.test"};
    QTest::newRow("channel taken out of a video group")
        << "remove channel" << QStringList{"<Video ID=\"7\""} << QStringList{"<Video ID=\"6\""};
  }
  void groupChangeReachesTheFileSoon() {
    QFETCH(QString, change);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    GROUP_INFO group;
    // Catches both "add" and "add video"; the two differ in the group's type and name.
    if (change.startsWith("add")) {
      group.OrgID = 1;
      const bool video = change == "add video";
      group.OrgType = video ? 1 : 0;
      CopyText(group.OrgName, sizeof group.OrgName, video ? "Night watch" : "Annex");
      QVERIFY(m->addGroup(group) > 0);
    } else if (change == "rename") {
      QCOMPARE(m->getGroup(3, group), 0);
      CopyText(group.OrgName, sizeof group.OrgName, "West wing");
      QCOMPARE(m->modifyGroup(group), 0);
    } else if (change == "delete") {
      m->deleteGroup(2, true);
    } else {
      QCOMPARE(m->removeGroupChannel(6, 5, 0), 0);
    }
    QVERIFY(m_clock.waitForWaiters(1));
    QVERIFY(m_clock.advanceAndSettle(XMLDeviceInfo::kTickMs));
    const QByteArray file = coretest::readAll(m_tree->dataFile(QStringLiteral("admin")));
    for (const QString &text : present) QVERIFY2(file.contains(text.toUtf8()), qPrintable(text));
    for (const QString &text : absent) QVERIFY2(!file.contains(text.toUtf8()), qPrintable(text));
  }

  // Deletes the very device the cursor stands on. The next step has to go on to 8, neither
  // starting over nor ending the walk, even though the record it came from has left the catalogue.
  void iterationSurvivesADeleteUnderTheCursor() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO *d = m->firstDevice();
    ReleaseDevice(d);
    d = m->nextDevice();  // 7
    QCOMPARE(d->ID, 7);
    ReleaseDevice(d);
    m->deleteDevice(7);
    d = m->nextDevice();
    QCOMPARE(d->ID, 8);
    ReleaseDevice(d);
  }

  void lookUps() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    // Each look-up hands out a reference of its own, which the loop below releases after checking
    // the id.
    struct {
      DEVICE_INFO *device;
      int id;
    } cases[] = {
        {m->getDeviceByAddress(QStringLiteral("10.0.0.6:8000")), 6},
        {m->getDeviceByAddress(QStringLiteral("cam.example.test:37777")), 7},
        {m->getDeviceByP2PId(QStringLiteral("SN0001")), 8},
        {m->getDeviceByDomain(QStringLiteral("CLOUD-9")), 9},
    };
    for (const auto &c : cases) {
      QVERIFY(c.device);
      QCOMPARE(c.device->ID, c.id);
      ReleaseDevice(c.device);
    }
    QCOMPARE(m->getDeviceByAddress(QStringLiteral("10.0.0.6:800")), nullptr);
    QCOMPARE(m->getDeviceByDomain(QStringLiteral("SN0001")), nullptr);
    DEVICE_INFO *byHandle = m->getDevice(8);
    // The handles are written straight into the shared record. Finding them afterwards shows that
    // the look-ups read the live record and need no separate registration.
    byHandle->LoginHandle = 5150;
    byHandle->SecondHandle = 77;
    ReleaseDevice(byHandle);
    DEVICE_INFO *found = m->getDeviceByLoginHandle(5150);
    QCOMPARE(found->ID, 8);
    ReleaseDevice(found);
    found = m->getDeviceBySecondHandle(77);
    QCOMPARE(found->ID, 8);
    ReleaseDevice(found);
  }

  // A found device is managed when it matches a catalogued one by its host
  // and port, by its serial or MAC, or by what a logged-in device told
  // about itself (where its login reached it, its serial).
  void foundDevicesMatchManagedOnes_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("how");
    const int address = CDataManager::kSameAddress, serial = CDataManager::kSameSerial,
              reported = CDataManager::kSameReported, none = CDataManager::kNotManaged;
    QTest::newRow("host and port") << "10.0.0.6" << 8000 << "" << 6 << address;
    QTest::newRow("host in another case") << "CAM.example.test" << 37777 << "" << 7 << address;
    QTest::newRow("host, other port") << "10.0.0.6" << 8001 << "" << 0 << none;
    QTest::newRow("serial of a serial device") << "10.0.0.99" << 6003 << "SN0001" << 8 << serial;
    QTest::newRow("domain device reached there") << "10.0.0.7" << 37777 << "" << 7 << reported;
    QTest::newRow("reached there, other port") << "10.0.0.7" << 37778 << "" << 0 << none;
    QTest::newRow("serial a cloud device reported")
        << "10.0.0.9" << 6004 << "HVR0009" << 9 << reported;
    QTest::newRow("an empty serial is no identity") << "10.0.0.99" << 1 << "" << 0 << none;
    QTest::newRow("unknown serial") << "10.0.0.99" << 1 << "SN0002" << 0 << none;
  }
  void foundDevicesMatchManagedOnes() {
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, serial);
    QFETCH(int, id);
    QFETCH(int, how);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    m->setReportedIdentity(7, QStringLiteral("10.0.0.7:37777"), QString());
    m->setReportedIdentity(9, QString(), QStringLiteral("HVR0009"));
    // Starts with a value that is wrong for the rows without a match, so they pass only if the
    // call writes kNotManaged itself.
    CDataManager::ManagedMatch match = CDataManager::kSameAddress;
    QCOMPARE(m->findManagedDevice(address, port, serial, &match), id);
    QCOMPARE(int(match), how);
    // A deleted device's identities go with it.
    if (id != 0) {
      QCOMPARE(m->deleteDevice(id), 0);
      // The match argument is optional; here the id alone matters.
      QCOMPARE(m->findManagedDevice(address, port, serial), 0);
    }
  }

  // A device reached by cloud id is that id, whatever port an older file
  // or another dialog stored with it and whichever cloud login kind it
  // uses; a host or a serial number is no cloud id.
  void cloudIdAloneNamesACloudDevice_data() {
    QTest::addColumn<QString>("cloudId");
    QTest::addColumn<QString>("expected");  // the managed device's name, or empty
    QTest::newRow("stored without a port") << "CLOUD-9" << "Cloud";
    QTest::newRow("stored with a port") << "CLOUD-21" << "Roof";
    QTest::newRow("another login kind") << "CLOUD-22" << "Attic";
    QTest::newRow("another cloud id") << "CLOUD-23" << "";
    QTest::newRow("cloud ids keep their case") << "cloud-9" << "";
    QTest::newRow("a host is no cloud id") << "10.0.0.6" << "";
    QTest::newRow("a serial is no cloud id") << "SN0001" << "";
    QTest::newRow("an empty id is no identity") << "" << "";
  }
  // Adds one device of each of two cloud login kinds, both stored with a port. The look-up gets
  // the id alone, so neither the port nor the kind can take part in the match.
  void cloudIdAloneNamesACloudDevice() {
    QFETCH(QString, cloudId);
    QFETCH(QString, expected);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO roof = device(kConnectCloud1, "CLOUD-21", 6004, "", 1);
    CopyText(roof.DevName, sizeof roof.DevName, "Roof");
    QVERIFY(m->addDevice(&roof) > 0);
    DEVICE_INFO attic = device(kConnectCloud3, "CLOUD-22", 34567, "", 1);
    CopyText(attic.DevName, sizeof attic.DevName, "Attic");
    QVERIFY(m->addDevice(&attic) > 0);
    const int id = m->findCloudDevice(cloudId);
    QString name;
    // For an id that isn't managed findCloudDevice() gives 0; getDevice(0) then returns null and
    // the name stays empty, which is what those rows expect.
    if (DEVICE_INFO *found = m->getDevice(id)) {
      name = FieldText(found->DevName, sizeof found->DevName);
      ReleaseDevice(found);
    }
    QCOMPARE(name, expected);
    QCOMPARE(id != 0, !expected.isEmpty());
    if (id == 0) return;
    QCOMPARE(m->deleteDevice(id), 0);
    QCOMPARE(m->findCloudDevice(cloudId), 0);
  }

  // An edit matches the edited record against every other device: the
  // device itself, by any of its identities, is no other one, while another
  // holder of the same identity still is.
  void editedDeviceIsPassedOverByItsOwnIdentities_data() {
    // "managed" rows go through findManagedDevice() and "cloud" rows through findCloudDevice();
    // port and serial mean nothing to the latter.
    QTest::addColumn<QString>("kind");  // "cloud" or "managed"
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("except");    // the edited device
    QTest::addColumn<int>("expected");  // the device found, 0 for none
    QTest::newRow("its own host and port") << "managed"
                                           << "10.0.0.6" << 8000 << "" << 6 << 0;
    QTest::newRow("another device's host and port") << "managed"
                                                    << "10.0.0.6" << 8000 << "" << 7 << 6;
    QTest::newRow("where its own login reached it") << "managed"
                                                    << "10.0.0.7" << 37777 << "" << 7 << 0;
    QTest::newRow("its own serial") << "managed"
                                    << "" << 0 << "SN0001" << 8 << 0;
    QTest::newRow("its own cloud id, held by no other") << "cloud"
                                                        << "CLOUD-9" << 0 << "" << 9 << 0;
    // The zeros for `except` and `expected` aren't used: the ids exist only once the test has
    // added both devices, so it checks this row itself.
    QTest::newRow("a cloud id another kind also holds")
        << "cloud"
        << "CLOUD-21" << 0 << "" << 0 << 0;  // adds both holders, edits each
  }
  void editedDeviceIsPassedOverByItsOwnIdentities() {
    QFETCH(QString, kind);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, serial);
    QFETCH(int, except);
    QFETCH(int, expected);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    m->setReportedIdentity(7, QStringLiteral("10.0.0.7:37777"), QString());
    if (kind == QLatin1String("managed")) {
      QCOMPARE(m->findManagedDevice(address, port, serial, nullptr, except), expected);
      return;
    }
    if (address != QLatin1String("CLOUD-21")) {
      QCOMPARE(m->findCloudDevice(address, except), expected);
      // Counterpart of the line above: device 9 does hold the id, so the 0 came from passing it
      // over and not from a failed match.
      QCOMPARE(m->findCloudDevice(address), 9);  // found when nothing is passed over
      return;
    }
    // One cloud id under both cloud kinds (an older file): each is the
    // other's double.
    DEVICE_INFO roof = device(kConnectCloud1, "CLOUD-21", 6004, "", 1);
    const int first = m->addDevice(&roof);
    DEVICE_INFO attic = device(kConnectCloud3, "CLOUD-21", 0, "", 1);
    const int second = m->addDevice(&attic);
    // Both adds succeed although the cloud id is the same, because the two devices use different
    // login kinds.
    QVERIFY(first > 0 && second > 0);
    QCOMPARE(m->findCloudDevice(address, first), second);
    QCOMPARE(m->findCloudDevice(address, second), first);
  }

  // What a login found out belongs to the device as it was reached: an edit
  // of how it is reached forgets it (a device found there later is another
  // one); an edit of anything else keeps it.
  void editOfHowADeviceIsReachedForgetsWhereItWasReached_data() {
    // `id`, `field` and `value` describe the edit; address, port and serial describe a device
    // found by a search afterwards. `forgotten` tells whether that device should no longer be
    // taken for the managed one.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");  // what the edit changes
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("address");  // a found device, as the login met the managed one
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("forgotten");
    QTest::newRow("domain name edited")
        << 7 << "Adress" << "cam2.example.test" << "10.0.0.7" << 37777 << "" << true;
    QTest::newRow("port edited") << 7 << "Port" << "37778" << "10.0.0.7" << 37777 << "" << true;
    QTest::newRow("connect mode edited")
        << 7 << "bIp" << "0" << "10.0.0.7" << 37777 << "" << true;
    QTest::newRow("name edited") << 7 << "DevName" << "Lift" << "10.0.0.7" << 37777 << "" << false;
    // A change of case leaves the host the same, so what the login learned remains true.
    QTest::newRow("host in another case")
        << 7 << "Adress" << "CAM.example.test" << "10.0.0.7" << 37777 << "" << false;
    QTest::newRow("serial edited")
        << 8 << "MAC" << "SN0002" << "10.0.0.8" << 6003 << "" << true;
    QTest::newRow("serial device renamed")
        << 8 << "DevName" << "Store" << "10.0.0.8" << 6003 << "" << false;
    QTest::newRow("cloud id edited")
        << 9 << "Adress" << "CLOUD-10" << "10.0.0.99" << 1 << "HVR0009" << true;
    QTest::newRow("cloud device renamed")
        << 9 << "DevName" << "Sky" << "10.0.0.99" << 1 << "HVR0009" << false;
  }
  // Looks up the same found device before and after the edit. The first look-up has to succeed in
  // every row; without it a forgotten identity couldn't be told from one that was never recorded.
  void editOfHowADeviceIsReachedForgetsWhereItWasReached() {
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, serial);
    QFETCH(bool, forgotten);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    // As the logins leave them: the domain device reached at its resolved
    // address, the serial device where its look-up found it, the cloud
    // device's serial.
    m->setReportedIdentity(7, QStringLiteral("10.0.0.7:37777"), QString());
    if (DEVICE_INFO *looked = m->getDevice(8)) {
      CopyText(looked->Adress, sizeof looked->Adress, "10.0.0.8");
      looked->Port = 6003;
      ReleaseDevice(looked);
    }
    m->setReportedIdentity(8, QStringLiteral("10.0.0.8:6003"), QString());
    m->setReportedIdentity(9, QString(), QStringLiteral("HVR0009"));
    QCOMPARE(m->findManagedDevice(address, port, serial), id);

    DEVICE_INFO *stored = m->getDevice(id);
    // Starts from a full copy, so that the field named by the row is the only difference the
    // manager can react to.
    DEVICE_INFO edited(*stored);
    ReleaseDevice(stored);
    if (field == QLatin1String("Adress")) CopyText(edited.Adress, sizeof edited.Adress, value);
    if (field == QLatin1String("MAC")) CopyText(edited.MAC, sizeof edited.MAC, value);
    if (field == QLatin1String("DevName")) CopyText(edited.DevName, sizeof edited.DevName, value);
    if (field == QLatin1String("Port")) edited.Port = value.toInt();
    if (field == QLatin1String("bIp")) edited.bIp = value.toInt();
    QCOMPARE(m->modifyDevice(id, &edited), 0);
    QCOMPARE(m->findManagedDevice(address, port, serial), forgotten ? 0 : id);
    // The edited identity itself is the device's.
    if (field == QLatin1String("Adress") && edited.bIp != kConnectCloud1)
      QCOMPARE(m->findManagedDevice(value, edited.Port, QString()), id);
    // An empty host and port 0 leave the serial as the only thing that can match.
    if (field == QLatin1String("MAC"))
      QCOMPARE(m->findManagedDevice(QString(), 0, value), id);
  }

  void groupsAddModifyAndNames() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    QCOMPARE(m->groupNameExists(QStringLiteral("Watch")), 1);
    QCOMPARE(m->groupNameExists(QStringLiteral("watch")), 0);
    GROUP_INFO g;
    g.OrgID = 3;
    CopyText(g.OrgName, sizeof g.OrgName, "Annex");
    QCOMPARE(m->addGroup(g), 20);
    GROUP_INFO west;
    m->getGroup(3, west);
    // Adding a group updates the parent's list at once, whereas deleteGroup() leaves it alone.
    QCOMPARE(west.ChildIDs, QList<int32_t>{20});
    CopyText(g.OrgName, sizeof g.OrgName, "Annex 2");
    // The test never sets an id in `g`; the edit finds group 20 because addGroup() wrote the new
    // id into it.
    QCOMPARE(m->modifyGroup(g), 0);
    QCOMPARE(m->groupNameExists(QStringLiteral("Annex 2")), 1);
    QList<GROUP_INFO> children;
    m->deviceStore()->GetChildOrgs(3, children, false);
    QCOMPARE(QByteArray(children.first().OrgName), QByteArray("Annex 2"));
    GROUP_INFO watch;
    CopyText(watch.OrgName, sizeof watch.OrgName, "Watch");
    // The argument is both question and answer: OrgName goes in, and the id of the group found
    // comes out.
    QVERIFY(m->findVideoGroupByName(watch));
    QCOMPARE(watch.ID, 5);
    GROUP_INFO east;
    CopyText(east.OrgName, sizeof east.OrgName, "East");
    // East exists, but as an organisation group, so a search among video groups has to miss it.
    QVERIFY(!m->findVideoGroupByName(east));
  }

  // Names compare exactly (case included) but as one line: spaces at their
  // ends, line breaks and runs of spaces do not tell them apart (older
  // files hold such names: "Annex " and "Gate<line feed>North" here),
  // leaving out the group asked about: a group renamed to its own name is
  // no clash.
  void groupNameLeavesOutTheGroupAsked_data() {
    QTest::addColumn<QString>("name");
    // The id of a group to leave out of the comparison, or kNoGroupId to ask about them all. Group
    // 3 serves as a group with another name, so leaving it out changes nothing.
    QTest::addColumn<int>("except");
    QTest::addColumn<int>("exists");
    QTest::newRow("any group") << "Watch" << int(CDataManager::kNoGroupId) << 1;
    QTest::newRow("the group itself") << "Watch" << 5 << 0;
    QTest::newRow("another group") << "Watch" << 3 << 1;
    QTest::newRow("other case") << "watch" << int(CDataManager::kNoGroupId) << 0;
    QTest::newRow("a name nobody has") << "North" << 3 << 0;
    QTest::newRow("spaces at the ends") << " Watch\t" << int(CDataManager::kNoGroupId) << 1;
    QTest::newRow("a name stored with a space after it")
        << "Annex" << int(CDataManager::kNoGroupId) << 1;
    QTest::newRow("the same with the space") << "Annex " << 3 << 1;
    QTest::newRow("the same in other case") << "annex" << int(CDataManager::kNoGroupId) << 0;
    QTest::newRow("a name stored with a line break")
        << "Gate North" << int(CDataManager::kNoGroupId) << 1;
    QTest::newRow("a tab for the line break") << "Gate\tNorth" << 3 << 1;
    QTest::newRow("two spaces for the line break")
        << "Gate  North" << int(CDataManager::kNoGroupId) << 1;
    // A run of blanks counts as one space and isn't dropped, so joined words are a different name.
    QTest::newRow("the words run together") << "GateNorth" << int(CDataManager::kNoGroupId) << 0;
  }
  void groupNameLeavesOutTheGroupAsked() {
    QFETCH(QString, name);
    QFETCH(int, except);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    GROUP_INFO annex;
    annex.OrgID = 3;
    // Stored with the blank at its end, as in an older file; the same goes for the line break in
    // the next name. addGroup() takes both as they are.
    CopyText(annex.OrgName, sizeof annex.OrgName, "Annex ");
    QVERIFY(m->addGroup(annex) > 0);
    GROUP_INFO gate;
    gate.OrgID = 3;
    CopyText(gate.OrgName, sizeof gate.OrgName, "Gate\nNorth");
    QVERIFY(m->addGroup(gate) > 0);
    // QTEST compares the result with this row's "exists" column, which is why that column isn't
    // fetched above.
    QTEST(m->groupNameExists(name, except), "exists");
  }

  // A video group is found by its name read as one line, also one an older
  // version stored with a space after it ("Cams ").
  void videoGroupIsFoundByItsNameAsOneLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("found");  // the group's id, 0 for none
    QTest::newRow("as stored") << "Cams " << 20;
    QTest::newRow("without the space") << "Cams" << 20;
    QTest::newRow("with a line break") << "Cams\n" << 20;
    QTest::newRow("other case") << "cams" << 0;
    QTest::newRow("an organisation group's name") << "East" << 0;
  }
  void videoGroupIsFoundByItsNameAsOneLine() {
    QFETCH(QString, name);
    QFETCH(int, found);
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    GROUP_INFO cams;
    cams.OrgID = 1;
    cams.OrgType = kVideoGroup;
    CopyText(cams.OrgName, sizeof cams.OrgName, "Cams ");
    QCOMPARE(m->addGroup(cams), 20);
    GROUP_INFO asked;
    CopyText(asked.OrgName, sizeof asked.OrgName, name);
    // The answer doesn't depend on which side has the blank: stored "Cams " is found by "Cams" and
    // by "Cams\n" alike. The id is checked only on success.
    QCOMPARE(m->findVideoGroupByName(asked), found != 0);
    if (found) QCOMPARE(asked.ID, found);
  }

  void videoGroupChannels() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    // Device 3 isn't in the catalogue, yet the entry is taken. The group is what gets checked, as
    // the refusal for group 404 below shows, along with whether the same entry is already there.
    QCOMPARE(m->addGroupChannel(entry(3, 5, 0)), 0);
    QCOMPARE(m->addGroupChannel(entry(3, 5, 0)), -1);
    // Channel -1 is an entry of its own beside channel 0 and no duplicate of it.
    QCOMPARE(m->addGroupChannel(entry(3, 5, -1)), 0);
    QCOMPARE(m->addGroupChannel(entry(3, 404, 0)), -1);
    QCOMPARE(m->insertGroupChannel(entry(8, 5, 2), entry(6, 5, 0)), 0);
    int group = 0;
    QList<Video_Channel> list;
    m->getGroupChannels(group, list);
    // Two from the sample file, two of device 3 and the inserted one. The entry of device 99 isn't
    // counted, since the table leaves it out.
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.last(), entry(8, 5, 2));  // the table lists it last...
    Video_Channel v;
    QList<int> fileOrder;
    for (int r = m->deviceStore()->FirstVideo(v); r == 0; r = m->deviceStore()->NextVideo(v))
      fileOrder << v.DevID;
    // The store lists device 99 too, so the file has six entries where the table has five.
    QCOMPARE(fileOrder, (QList<int>{6, 8, 7, 99, 3, 3}));  // ...the file right after 6:0
    // Takes both entries of device 3, channels 0 and -1, in one call.
    QCOMPARE(m->removeDeviceGroupChannels(3), 0);
    QCOMPARE(m->removeGroupChannel(6, 5, 0), 0);
    QCOMPARE(m->removeGroupChannel(6, 5, 0), -1);
    QCOMPARE(m->removeGroupChannelsOfGroup(5), 0);
    QCOMPARE(m->getGroupChannels(group, list), 0);
    QCOMPARE(group, 5);
    QVERIFY(list.isEmpty());  // the group stays, with an empty list
    // The entry for device 99 was not in the manager's table, so clearing the group there leaves
    // it in the file.
    QVERIFY(m->deviceStore()->HasVideo(99, 5, 0));
  }

  void channelTitleFallsBackToTheAddress() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    QCOMPARE(m->channelTitle(9, 0), QStringLiteral("Cloud:") + m->channelName(9, 0));
    DEVICE_INFO *gate = m->getDevice(6);
    // Blanks the name in the shared record. The next title is built from that record and has only
    // the address to start with.
    gate->DevName[0] = 0;
    ReleaseDevice(gate);
    QVERIFY(m->channelTitle(6, 1).startsWith(QStringLiteral("10.0.0.6:")));
    QVERIFY(m->checkChannelCount(6, 4));
    QVERIFY(!m->checkChannelCount(6, 8));
  }

  // Changes the shared record in place, as code holding a device may do, and then asks for it to
  // be written. No clock tick is needed before the file is read.
  void saveDeviceWritesTheRecordAtOnce() {
    CDataManager *m = m_tree->login(QStringLiteral("admin"), &m_clock);
    DEVICE_INFO *d = m->getDevice(8);
    d->TotalChannel = 32;
    CopyText(d->Adress, sizeof d->Adress, "10.4.4.4");
    ReleaseDevice(d);
    m->saveDevice(8);
    // An unknown id has to be passed over without harm to the file.
    m->saveDevice(404);
    const QByteArray file = coretest::readAll(m_tree->dataFile(QStringLiteral("admin")));
    QVERIFY(
        file.contains("Adress=\"10.4.4.4\" Port=\"0\" UserName=\"admin\" PassWord=\"\" "
                      "TotalChannel=\"32\""));
  }

 private:
  // Replaced by init() for every test, so each one starts from unchanged sample files.
  QScopedPointer<coretest::UserTree> m_tree;
  // Handed to the manager at each login and shared by all tests. Saving moves on only when a test
  // advances it, which lets the tests tell what is written at once from what waits for a tick.
  CManualClock m_clock;
};

QTEST_GUILESS_MAIN(DataManagerTest)
#include "tst_datamanager.moc"
