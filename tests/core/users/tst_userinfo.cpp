/*
 * Drives UserInfo and XMLUserList through their XML files and in memory: loads of good and damaged
 * fixtures, saves compared with golden files, copies, edits and iteration. Two helpers flatten a
 * device list or a user list to one line of text, so a single comparison covers order, number and
 * fields. Calls mostly answer 0 for success and a negative code for failure, while AddUser answers
 * the new id. Tests that write a file do so in a temporary folder, which leaves the fixtures
 * unchanged.
 */
#include <QtTest>
#include <cstring>

#include "corefixtures.h"
#include "userinfo.h"
#include "xmluserlist.h"

namespace {
QByteArray usersFixture(const QString &name) { return coreFixture("users/" + name).toUtf8(); }

QString devicesOf(UserInfo &u) {
  QStringList out;
  UserDevice d;
  for (int rc = u.FirstDevice(&d); rc == 0; rc = u.NextDevice(&d))
    out << QStringLiteral("%1@%2:%3/%4#%5")
               .arg(QString::fromUtf8(d.DeviceName), QString::fromUtf8(d.DeviceIP))
               .arg(d.DevicePort)
               .arg(d.DeviceType)
               .arg(d.ID);
  return out.join(' ');
}

QString usersOf(XMLUserList &l) {
  QStringList out;
  UserListItem item;
  // Passing false to Next leaves the visited entry in the list, so a test can print the users and
  // go on using them.
  for (int rc = l.First(&item); rc == 0; rc = l.Next(&item, false))
    out << QStringLiteral("%1=%2").arg(item.UserID).arg(QString::fromUtf8(item.UserName));
  return out.join(' ');
}

// Sets the name only; the id is filled in by AddUser.
UserListItem named(const char *name) {
  UserListItem item;
  std::strncpy(item.UserName, name, sizeof item.UserName - 1);
  return item;
}

// The type is fixed at 1, which is the "/1" in the texts expected from devicesOf.
UserDevice device(const char *name, const char *ip, int port, int id) {
  UserDevice d;
  std::strncpy(d.DeviceName, name, sizeof d.DeviceName - 1);
  std::strncpy(d.DeviceIP, ip, sizeof d.DeviceIP - 1);
  d.DevicePort = port;
  d.DeviceType = 1;
  d.ID = id;
  return d;
}
}  // namespace

class TestUserInfo : public QObject {
  Q_OBJECT
 private slots:
  // Across these rows and those of loadUserList_data, a missing number gives -401, a missing text
  // -402, a missing root -201, and a file that is absent or cannot be parsed -102. A load that
  // stops halfway keeps what it had already stored, so each row also states the record and devices
  // left behind.
  void loadUserInfo_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("record");  // name/id/type/power/phone
    QTest::addColumn<QString>("devices");
    // Power 6 is binary 110: the rights with bit positions 1 and 2.
    QTest::newRow("good") << "userinfo_good.xml" << 0 << "alice/3/0/6/555-0100"
                          << "Gate@127.0.1.5:37777/1#12 Yard@127.0.1.6:8000/2#14";
    QTest::newRow("device without port keeps those before")
        << "userinfo_device_without_port.xml" << -401 << "bob/4/0/1/"
        << "Gate@127.0.1.5:37777/1#12";
    // Id, type and power are still 0 here, whereas the next row keeps id 6 and type 1 when only
    // the power is missing: the phone is needed before the numbers are stored.
    QTest::newRow("no phone") << "userinfo_without_phone.xml" << -402 << "/0/0/0/"
                              << "";
    QTest::newRow("no power: numbers before it are kept")
        << "userinfo_without_power.xml" << -401 << "/6/1/0/"
        << "";
    QTest::newRow("corrupt") << "userinfo_corrupt.xml" << -102 << "/0/0/0/"
                             << "";
    QTest::newRow("missing") << "absent.xml" << -102 << "/0/0/0/"
                             << "";
    QTest::newRow("no root") << "userinfo_no_root.xml" << -201 << "/0/0/0/"
                             << "";
  }
  void loadUserInfo() {
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QFETCH(QString, record);
    QFETCH(QString, devices);
    UserInfo u;
    u.AddDevice(device("stale", "10.9.9.9", 1, 99));  // cleared by every load
    QCOMPARE(u.LoadFile(usersFixture(fixture).constData()), code);
    // Compared after failed loads too, because callers can still see a partly filled record.
    QCOMPARE(QStringLiteral("%1/%2/%3/%4/%5")
                 .arg(QString::fromUtf8(u.UserName))
                 .arg(u.UserID)
                 .arg(u.UserType)
                 .arg(u.UserPower)
                 .arg(QString::fromUtf8(u.UserPhone)),
             record);
    QCOMPARE(devicesOf(u), devices);
  }

  // A null path is answered with -101 by both classes, for loading and for saving, which keeps it
  // apart from the -102 of a path that cannot be read.
  void nullPaths() {
    UserInfo u;
    QCOMPARE(u.LoadFile(nullptr), -101);
    QCOMPARE(u.SaveFile(nullptr), -101);
    XMLUserList l;
    QCOMPARE(l.Load(nullptr), -101);
    QCOMPARE(l.Save(nullptr), -101);
  }

  // Compares the whole text of the saved file, so a change in element order, number format or
  // layout fails here. The phone holds an ampersand, which XML has to escape.
  void saveUserInfoMatchesGolden() {
    QTemporaryDir dir;
    const QString path = dir.filePath("userinfo.xml");
    UserInfo u;
    u.SetUserName("frank");
    u.SetUserPhone("+1 555 & 2");
    u.SetUserPassword("C8455A24169E348C");
    u.UserID = -1;  // written unsigned
    // Each right is one bit, and the kPower constants are bit positions rather than masks, hence
    // the shifts.
    u.UserPower = (1 << kPowerEmap) | (1 << kPowerPTZCtrl) | (1 << kPowerMonitorPlan);
    u.AddDevice(device("Gate", "127.0.1.5", 37777, 12));
    QCOMPARE(u.SaveFile(path.toUtf8().constData()), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("users/userinfo_golden.xml")));
  }

  // Saving over a file that failed to load still answers 0, but the old file survives under its
  // own name with ".bad" added.
  void brokenUserInfoIsMovedAside() {
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "users/userinfo_corrupt.xml", "userinfo.xml");
    UserInfo u;
    QCOMPARE(u.LoadFile(path.toUtf8().constData()), -102);
    QCOMPARE(u.SaveFile(path.toUtf8().constData()), 0);
    QCOMPARE(brokenCopies(dir), QStringList({"userinfo.xml.bad"}));
  }

  // The card being edited is a copy of the record the page loaded: its
  // save keeps the unreadable file aside (a folder whole) as the original's
  // would, and only once.
  void copyKeepsUnreadableFileAside_data() {
    QTest::addColumn<QString>("damage");
    for (const char *damage : {"random bytes", "cut", "empty", "folder"})
      QTest::newRow(damage) << damage;
  }
  void copyKeepsUnreadableFileAside() {
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "users/userinfo_golden.xml", "userinfo.xml");
    QVERIFY(damageStoreFile(path, damage));
    // Read before the save, which puts a new file at this path.
    const QByteArray damaged = fileText(path);
    UserInfo loaded;
    QVERIFY(loaded.LoadFile(path.toUtf8().constData()) != 0);
    // The record goes through the copy constructor and then CopyFrom, so both have to carry the
    // knowledge that the file was unreadable.
    UserInfo copy(loaded);
    UserInfo assigned;
    assigned.CopyFrom(&copy);
    assigned.SetUserName("frank");
    QCOMPARE(assigned.SaveFile(path.toUtf8().constData()), 0);
    const QString aside = path + ".bad";
    // A folder has no text to compare, so only its kind is checked.
    if (damage == "folder")
      QVERIFY(QFileInfo(aside).isDir());
    else
      QCOMPARE(fileText(aside), damaged);
    UserInfo saved;
    QCOMPARE(saved.LoadFile(path.toUtf8().constData()), 0);
    QCOMPARE(QByteArray(saved.UserName), QByteArray("frank"));
    // The copy that wrote the new file keeps nothing more aside.
    QCOMPARE(assigned.KeepAsideIfBroken(), QString());
    // The file at the path is now a good one, so this second save must not move it aside; the
    // single .bad entry counted below proves it. AllEntries makes the count include a folder.
    QCOMPARE(assigned.SaveFile(path.toUtf8().constData()), 0);
    QCOMPARE(QDir(dir.path()).entryList({"*.bad"}, QDir::AllEntries).size(), 1);
  }

  // The IP address alone identifies a device for adding and modifying: a2 is refused although its
  // port and id differ, while c is accepted with the same id as b. ModifyDevice finds b by its
  // address and replaces name, port and id.
  void deviceListOperations() {
    UserInfo u;
    QCOMPARE(u.AddDevice(device("a", "10.0.0.1", 80, 1)), 0);
    QCOMPARE(u.AddDevice(device("a2", "10.0.0.1", 81, 2)), -1);  // same address
    QCOMPARE(u.AddDevice(device("b", "10.0.0.2", 80, 2)), 0);
    QCOMPARE(u.AddDevice(device("c", "10.0.0.3", 80, 2)), 0);
    QVERIFY(u.HasDevice("10.0.0.2"));
    QCOMPARE(u.ModifyDevice(device("B", "10.0.0.2", 90, 7)), 0);
    QCOMPARE(u.ModifyDevice(device("x", "10.0.0.9", 90, 7)), -1);
    // The list is now a#1, B#7, c#2, since the modification gave b the id 7; the device removed is
    // therefore c.
    u.RemoveDevice(2);  // first device with id 2 only
    QCOMPARE(devicesOf(u), QString("a@10.0.0.1:80/1#1 B@10.0.0.2:90/1#7"));
    // The key is address and port together, so it needs the modified port 90, not the original 80.
    u.RemoveDeviceByKey("10.0.0.2:90");
    QCOMPARE(devicesOf(u), QString("a@10.0.0.1:80/1#1"));
    // The copy holds its own device list, so clearing the original leaves its one device in place.
    UserInfo copy(u);
    u.ClearDevices();
    QCOMPARE(copy.DeviceCount(), 1);
    QCOMPARE(u.CopyFrom(nullptr), -1);
    UserDevice d;
    QCOMPARE(u.FirstDevice(&d), -1);
  }

  // Of 300 digits 127 remain, followed by the terminator: a text that is too long is shortened,
  // not refused.
  void textsAreCutToTheirFields() {
    UserInfo u;
    const QByteArray longPhone(300, '9');
    u.SetUserPhone(longPhone.constData());
    QCOMPARE(int(qstrlen(u.UserPhone)), 127);
  }

  // The globalId column is the counter, the id that the next added user receives. It may lie well
  // above the listed ids, as in the first row, where the highest id is 5 and the counter 7.
  void loadUserList_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("users");
    QTest::addColumn<int>("globalId");
    QTest::newRow("good") << "userlist_good.xml" << 0 << "1=admin 3=alice 5=bobby" << 7;
    // The second user with an id already taken gets the counter value 7 instead, and the counter
    // moves on to 8.
    QTest::newRow("repeated id keeps both users")
        << "userlist_repeated_id.xml" << 0 << "1=admin 3=alice 5=bob 7=bobby" << 8;
    QTest::newRow("GlobalID without ID") << "userlist_globalid_without_id.xml" << -401 << "" << 2;
    QTest::newRow("user without name keeps those before")
        << "userlist_user_without_name.xml" << -402 << "1=admin" << 4;
    QTest::newRow("no GlobalID keeps the counter")
        << "userlist_without_globalid.xml" << 0 << "1=admin" << 2;
    // The highest listed id is 2, so the counter becomes 2 + 1 = 3.
    QTest::newRow("counter below listed ids is raised")
        << "userlist_counter_below_ids.xml" << 0 << "1=admin 2=bob" << 3;
    // With nothing read, the counter stands at 1, the first id an empty list gives out.
    QTest::newRow("corrupt") << "userlist_corrupt.xml" << -102 << "" << 1;
    QTest::newRow("missing") << "absent.xml" << -102 << "" << 1;
    QTest::newRow("no root") << "userinfo_no_root.xml" << -201 << "" << 1;
  }
  void loadUserList() {
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QFETCH(QString, users);
    QFETCH(int, globalId);
    XMLUserList l;
    QCOMPARE(l.Load(usersFixture(fixture).constData()), code);
    QCOMPARE(usersOf(l), users);
    QCOMPARE(l.GetGlobalID(), globalId);
  }

  // A refused user must not use up an id: after "Admin" fails, the next user still gets 7, the
  // counter loaded from the fixture. AddUser also writes the id into the item passed to it.
  void addUserAfterLoadAndGolden() {
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "users/userlist_good.xml", "userlist.xml");
    XMLUserList l;
    QCOMPARE(l.Load(path.toUtf8().constData()), 0);
    UserListItem admin = named("Admin");
    QCOMPARE(l.AddUser(&admin), -1);  // names compare ignoring case
    // The escaped bytes are the UTF-8 form of a non-ASCII letter, so the golden comparison covers
    // the text encoding as well.
    UserListItem zoe = named("Zo\xc3\xab");
    QCOMPARE(l.AddUser(&zoe), 7);
    QCOMPARE(zoe.UserID, 7);
    QCOMPARE(l.Save(path.toUtf8().constData()), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("users/userlist_golden.xml")));
  }

  // Without the raised counter, carol could be given an id that bob or admin already holds.
  void counterBelowIdsNeverOverwritesAUser() {
    XMLUserList l;
    QCOMPARE(l.Load(usersFixture("userlist_counter_below_ids.xml").constData()), 0);
    UserListItem carol = named("carol");
    QCOMPARE(l.AddUser(&carol), 3);
    QCOMPARE(usersOf(l), QString("1=admin 2=bob 3=carol"));
  }

  // Next can remove the current entry while moving on, so callers can filter the list in one pass.
  // The three users get the ids 1, 2 and 3; removing the first and the last leaves 2=b.
  void nextWithRemoval() {
    XMLUserList l;
    for (const char *n : {"a", "b", "c"}) {
      UserListItem item = named(n);
      l.AddUser(&item);
    }
    UserListItem item;
    QCOMPARE(l.First(&item), 0);
    QCOMPARE(l.Next(&item, true), 0);  // removes "a", now on "b"
    QCOMPARE(QByteArray(item.UserName), QByteArray("b"));
    QCOMPARE(l.Next(&item, false), 0);
    // The removal happens even though the call answers -1, so that code means the end of the list,
    // not that nothing was done.
    QCOMPARE(l.Next(&item, true), -1);  // removes the last entry and ends
    QCOMPARE(l.Next(&item, false), -1);
    QCOMPARE(usersOf(l), QString("2=b"));
    QCOMPARE(l.RemoveUser(9), -1);
    // Unlike AddUser, which ignores case when it looks for a clash.
    QCOMPARE(l.RemoveUserByName("B"), -1);  // exact, case-sensitive
    QCOMPARE(l.RemoveUserByName("b"), 0);
    QCOMPARE(l.First(&item), -1);
  }

  void cloneCopiesEntriesAndCounter() {
    XMLUserList l;
    UserListItem a = named("a");
    l.AddUser(&a);
    // Clone hands over a new object that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<XMLUserList> copy(l.Clone());
    l.Clear();
    QCOMPARE(usersOf(*copy), QString("1=a"));
    QCOMPARE(copy->GetGlobalID(), 2);
    UserListItem out;
    QCOMPARE(copy->GetUser(1, &out), 0);
    QCOMPARE(copy->GetUser(2, &out), -1);
  }
};

QTEST_GUILESS_MAIN(TestUserInfo)
#include "tst_userinfo.moc"
