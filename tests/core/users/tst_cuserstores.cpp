#include <unistd.h>

#include <QSettings>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "corefixtures.h"
#include "coretestsupport.h"
#include "cuserstores.h"
#include "failingreads.h"
#include "inisave.h"
#include "passwordcipher.h"
#include "userfolders.h"
#include "savefailure.h"
#include "systemconfig.h"
#include "zxmlfile.h"

namespace {
// <tmp>/bin is the program folder; <tmp>/User holds the users.
struct Tree {
  QTemporaryDir dir;
  QString bin = dir.filePath("bin");
  QString users = dir.filePath("User");
  Tree() {
    QDir().mkpath(bin);
    QVERIFY(CreateUserFolder(users, "admin"));
  }
  // The records of admin, bob, carol and dave, ids 1 to 4, rights id + 1.
  static constexpr const char *kFourUsers[] = {"admin", "bob", "carol", "dave"};
  bool putFourRecords() const {
    for (int id = 1; id <= 4; ++id) {
      QString folder;
      if (!CreateUserFolder(users, kFourUsers[id - 1], &folder)) return false;
      UserInfo record;
      record.SetUserName(kFourUsers[id - 1]);
      record.UserID = id;
      record.UserPower = id + 1;
      if (record.SaveFile(UserRecordPath(folder).toUtf8().constData()) != 0) return false;
    }
    return true;
  }
  // What the login does: name as typed, absolute folder, then the loads.
  void login(CUserStores *s, const QString &name) const {
    s->setProgramDir(bin);
    s->setUserName(name);
    s->setUserFolder(users + "/" + name);
    s->loadMonitorScheme();
    s->loadUserList();
    s->loadUserInfo();
    s->loadBackupPlans();
    s->loadSettings();
  }
};

const char kFileKey[] = "00112233445566778899AABBCCDDEEFF";

const auto kGroupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}  // namespace

class TestUserStores : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { SetPasswordKey(DefaultPasswordKey()); }

  void loginNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "admin" << true;
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zo\xc3\xab") << true;
    QTest::newRow("inner dot and space") << "j. doe" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("current") << "." << false;
    QTest::newRow("hidden") << ".admin" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("control") << "a\tb" << false;
    QTest::newRow("too long") << QString(256, 'x') << false;
    QTest::newRow("longest") << QString(255, 'x') << true;
  }
  void loginNames() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidLoginName(name), valid);
    Tree t;
    QCOMPARE(CreateUserFolder(t.users, name), valid);
    if (!valid)
      QCOMPARE(QDir(t.users).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
               QStringList({"admin"}));
  }

  void foldersAreOwnerOnly() {
    QTemporaryDir dir;
    const QString users = dir.filePath("User");
    QString folder;
    QVERIFY(CreateUserFolder(users, "bob", &folder));
    QCOMPARE(folder, users + "/bob");
    QVERIFY(!(QFile::permissions(users) & kGroupOther));
    QVERIFY(!(QFile::permissions(folder) & kGroupOther));
  }

  // A record whose name differs in case from its folder (folders made by
  // another build, or by hand) is saved to and removed from the folder the
  // list finds for it, never from a second one of its own case.
  void folderDifferingInCaseIsTheUsersFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder in capitals") << "Bob"
                                        << "bob";
    QTest::newRow("record in capitals") << "bob"
                                        << "BOB";
    QTest::newRow("same case") << "bob"
                               << "bob";
  }
  void folderDifferingInCaseIsTheUsersFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    Tree t;
    QDir().mkpath(t.users + "/" + folder);
    QFile marker(t.users + "/" + folder + "/userinfo.xml");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QString saved;
    QVERIFY(CreateUserFolder(t.users, name, &saved));
    QCOMPARE(saved, t.users + "/" + folder);
    QCOMPARE(QDir(t.users).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"admin", folder}));
    QVERIFY(RemoveUserFolder(t.users, name, "admin"));
    QCOMPARE(QDir(t.users).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"admin"}));
  }

  void removeUserFolderRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("other user") << "bob" << true;
    QTest::newRow("logged-in user") << "carol" << false;
    QTest::newRow("logged-in user in capitals") << "CAROL" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("nested") << "bob/x" << false;
    QTest::newRow("link leading outside") << "link" << false;
    QTest::newRow("absent") << "nobody" << false;
  }
  void removeUserFolderRefusals() {
    QFETCH(QString, name);
    QFETCH(bool, removed);
    Tree t;
    QVERIFY(CreateUserFolder(t.users, "bob"));
    QVERIFY(CreateUserFolder(t.users, "carol"));
    QDir().mkpath(t.users + "/bob/x");
    const QString outside = t.dir.filePath("outside");
    QDir().mkpath(outside);
    QFile::link(outside, t.users + "/link");
    QCOMPARE(RemoveUserFolder(t.users, name, "carol"), removed);
    QCOMPARE(QFileInfo::exists(t.users + "/bob"), name != "bob");
    QVERIFY(QFileInfo::exists(t.users + "/carol"));
    QVERIFY(QFileInfo::exists(t.users + "/admin"));
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(QFileInfo::exists(t.users + "/bob/x") || name == "bob");
  }

  void rights_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("granted");
    QTest::newRow("admin, bit 0, no mask") << "admin" << 0 << 0 << true;
    QTest::newRow("admin, decode management, no mask") << "admin" << 0 << 5 << false;
    QTest::newRow("admin, decode management, granted") << "admin" << 32 << 5 << true;
    QTest::newRow("ADMIN typed in capitals") << "ADMIN" << 0 << 7 << true;
    QTest::newRow("user without the bit") << "bob" << 0b10 << 0 << false;
    QTest::newRow("user with the bit") << "bob" << 0b10 << 1 << true;
    QTest::newRow("bit out of range") << "bob" << -1 << 40 << false;
  }
  void rights() {
    QFETCH(QString, user);
    QFETCH(int, mask);
    QFETCH(int, bit);
    QFETCH(bool, granted);
    CUserStores s;
    s.setUserName(user);
    s.userInfo().UserPower = mask;
    QCOMPARE(s.isAdmin(), user.toLower() == "admin");
    QCOMPARE(s.hasRight(bit), granted);
  }

  void deleteUserDropsTablesOnlyForListedIds() {
    CUserStores s;
    QStringList dropped;
    s.setDropUserTables([&](const QString &name) { dropped << name; });
    UserListItem bob;
    std::strcpy(bob.UserName, "bob");
    const int id = s.userList().AddUser(&bob);
    QCOMPARE(s.deleteUser(id + 5), -1);
    QVERIFY(dropped.isEmpty());
    QCOMPARE(s.deleteUser(id), 0);
    QCOMPARE(dropped, QStringList({"bob"}));
    UserListItem out;
    QCOMPARE(s.userList().GetUser(id, &out), -1);
  }

  void changePasswordWritesRecordAndForgetsRememberedPassword() {
    Tree t;
    QFile global(t.users + "/Config.ini");
    QVERIFY(global.open(QIODevice::WriteOnly));
    global.write("[Login]\nUser=admin\nRemeberPW=1\nPW=314DC1061881D767\n");
    global.close();
    CUserStores s;
    t.login(&s, "admin");
    s.userInfo().SetUserName("admin");
    char text[kPasswordTextField] = {};
    QVERIFY(EncryptPassword("newpass", text));
    s.userInfo().SetUserPassword(text);
    QCOMPARE(s.changePassword(), 0);
    UserInfo stored;
    QCOMPARE(stored.LoadFile((t.users + "/admin/userinfo.xml").toUtf8().constData()), 0);
    char clear[128] = {};
    QVERIFY(DecryptPassword(stored.UserPassword, clear, sizeof clear));
    QCOMPARE(QByteArray(clear), QByteArray("newpass"));
    QSettings ini(t.users + "/Config.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("Login/RemeberPW").toInt(), 0);
    QCOMPARE(ini.value("Login/User").toString(), QString("admin"));
  }

  void changePasswordWithoutUsersRoot() {
    QTemporaryDir dir;
    CUserStores s;
    s.setProgramDir(dir.filePath("bin"));  // no "../User" beside it
    s.setUserFolder(dir.filePath("elsewhere/bob"));
    s.userInfo().SetUserName("bob");
    QCOMPARE(s.changePassword(), -1);
    QVERIFY(QFileInfo::exists(dir.filePath("elsewhere/bob/userinfo.xml")));
    QVERIFY(!QFileInfo::exists(dir.filePath("User/Config.ini")));
  }

  void userLifecycleOnATemporaryTree() {
    Tree t;
    CUserStores admin;
    t.login(&admin, "admin");
    // Create the user, grant rights and a device, as the user page does.
    UserListItem item;
    std::strcpy(item.UserName, "bob");
    const int id = admin.userList().AddUser(&item);
    QCOMPARE(id, 1);
    QString folder;
    QVERIFY(CreateUserFolder(t.users, "bob", &folder));
    UserInfo bob;
    bob.UserID = id;
    bob.SetUserName("bob");
    char text[kPasswordTextField] = {};
    QVERIFY(EncryptPassword("secret1", text));
    bob.SetUserPassword(text);
    bob.UserPower = (1 << kPowerPlayback) | (1 << kPowerPTZCtrl);
    UserDevice gate;
    std::strcpy(gate.DeviceName, "Gate");
    std::strcpy(gate.DeviceIP, "127.0.1.5");
    gate.DevicePort = 37777;
    gate.DeviceType = 1;
    gate.ID = 12;
    bob.AddDevice(gate);
    QCOMPARE(bob.SaveFile((folder + "/userinfo.xml").toUtf8().constData()), 0);
    QCOMPARE(admin.saveUserList(), 0);
    QCOMPARE(fileText(t.users + "/admin/userlist.xml"),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Userinfo>\n"
                        "    <GlobalID ID=\"2\" />\n    <User UserID=\"1\" UserName=\"bob\" />\n"
                        "</Userinfo>\n"));

    // Bob logs in, has his rights, and changes his password.
    CUserStores session;
    t.login(&session, "bob");
    QVERIFY(!session.isAdmin());
    QVERIFY(session.hasRight(kPowerPlayback));
    QVERIFY(!session.hasRight(kPowerBackUp));
    QCOMPARE(session.userInfo().DeviceCount(), 1);
    QVERIFY(EncryptPassword("newpass", text));
    session.userInfo().SetUserPassword(text);
    QCOMPARE(session.changePassword(), 0);
    QVERIFY(fileText(folder + "/userinfo.xml").contains("UserPassword=\"AADC6B06D6C9877D\""));
    QVERIFY(!session.removeUserFolder("bob"));  // never one's own folder

    // The administrator deletes him.
    QCOMPARE(admin.deleteUser(id), 0);
    QVERIFY(admin.removeUserFolder("bob"));
    QCOMPARE(admin.saveUserList(), 0);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!fileText(t.users + "/admin/userlist.xml").contains("bob"));
    QVERIFY(QFileInfo::exists(t.users + "/admin"));
    QVERIFY(!admin.removeUserFolder("admin"));
    QVERIFY(!admin.removeUserFolder(".."));
  }

  // The administrator's list cut, damaged, empty, a folder or missing: the
  // users whose records read are listed again under their ids (one whose
  // id another holds under a new one, written into his record), one whose
  // record does not read is left as it is (the notice after the login
  // names him), and neither the renumbered user nor the next added one
  // takes an id a record holds, not even the one still written in that
  // cut record.
  void lostListIsRebuiltFromTheRecords_data() {
    QTest::addColumn<QString>("damage");
    for (const char *damage : kStoreDamages) QTest::newRow(damage) << damage;
  }
  void lostListIsRebuiltFromTheRecords() {
    QFETCH(QString, damage);
    Tree t;
    auto putRecord = [&](const char *name, int id, int power) {
      QString folder;
      QVERIFY(CreateUserFolder(t.users, name, &folder));
      UserInfo record;
      record.SetUserName(name);
      record.UserID = id;
      record.UserPower = power;
      record.UserType = id == 1 ? kUserSystemManager : kUserNormal;
      QCOMPARE(record.SaveFile((folder + "/userinfo.xml").toUtf8().constData()), 0);
    };
    putRecord("admin", 1, 255);
    putRecord("bob", 2, 3);
    putRecord("carol", 1, 0);  // given the administrator's id by the old fault
    putRecord("dave", 7, 1);
    QVERIFY(CreateUserFolder(t.users, "erin"));
    const QString erin = t.users + "/erin/userinfo.xml";
    QVERIFY(coretest::writeAll(erin, "<Userinfo UserName=\"erin\" UserID=\"9"));
    QVERIFY(QDir().mkpath(t.users + "/nobody"));  // a folder without a record
    const QString list = t.users + "/admin/userlist.xml";
    const QByteArray whole(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Userinfo>\n    <GlobalID ID=\"8\" />\n"
        "    <User UserID=\"1\" UserName=\"admin\" />\n    <User UserID=\"2\" UserName=\"bob\" />\n"
        "    <User UserID=\"7\" UserName=\"dave\" />\n</Userinfo>\n");
    QVERIFY(coretest::writeAll(list, whole));
    QVERIFY(damageStoreFile(list, damage));

    CUserStores admin;
    t.login(&admin, "admin");
    QStringList listed;
    UserListItem item;
    for (int rc = admin.userList().First(&item); rc == 0; rc = admin.userList().Next(&item, false))
      listed << QStringLiteral("%1=%2").arg(QString::fromUtf8(item.UserName)).arg(item.UserID);
    QCOMPARE(listed, (QStringList{"admin=1", "bob=2", "dave=7", "carol=10"}));
    UserInfo carol;
    QCOMPARE(carol.LoadFile((t.users + "/carol/userinfo.xml").toUtf8().constData()), 0);
    QCOMPARE(carol.UserID, 10);
    QCOMPARE(fileText(erin), QByteArray("<Userinfo UserName=\"erin\" UserID=\"9"));
    UserInfo bob;
    QCOMPARE(bob.LoadFile((t.users + "/bob/userinfo.xml").toUtf8().constData()), 0);
    QCOMPARE(bob.UserPower, 3);

    QCOMPARE(admin.takeRecordsUnread(), QStringList{erin});
    UserListItem frank;
    std::strcpy(frank.UserName, "frank");
    QCOMPARE(admin.userList().AddUser(&frank), 11);
  }

  // A list read whole that lacks a user whose record reads (his record was
  // unreadable when the list was made again, and put back since) lists him
  // again at the administrator's login and on disk: under his own id, or
  // under a new one written into his record, his rights kept, when another
  // user took his id meanwhile. Another user's login lists no one.
  void recordsPutBackAreListedAgain_data() {
    QTest::addColumn<QByteArray>("gina");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("daveId");
    QTest::addColumn<int>("next");
    QTest::newRow("own id free") << QByteArray()
                                 << QStringList{"admin=1", "bob=2", "carol=3", "dave=4"} << 4 << 5;
    QTest::newRow("own id taken meanwhile")
        << QByteArray("<User UserID=\"4\" UserName=\"gina\" />")
        << QStringList{"admin=1", "bob=2", "carol=3", "gina=4", "dave=5"} << 5 << 6;
  }
  void recordsPutBackAreListedAgain() {
    QFETCH(QByteArray, gina);
    QFETCH(QStringList, listed);
    QFETCH(int, daveId);
    QFETCH(int, next);
    Tree t;
    QVERIFY(t.putFourRecords());
    const QString list = t.users + "/admin/userlist.xml";
    QVERIFY(coretest::writeAll(list, "<Userinfo><GlobalID ID=\"" +
                                         QByteArray::number(gina.isEmpty() ? 4 : 5) +
                                         "\" /><User UserID=\"1\" UserName=\"admin\" />"
                                         "<User UserID=\"3\" UserName=\"carol\" />" +
                                         gina + "</Userinfo>"));

    CUserStores session;
    t.login(&session, "bob");
    QCOMPARE(session.userList().Count(), 0);
    CUserStores admin;
    t.login(&admin, "admin");
    auto entries = [](XMLUserList &users) {
      QStringList texts;
      UserListItem item;
      for (int rc = users.First(&item); rc == 0; rc = users.Next(&item, false))
        texts << QStringLiteral("%1=%2").arg(QString::fromUtf8(item.UserName)).arg(item.UserID);
      return texts;
    };
    QCOMPARE(entries(admin.userList()), listed);
    QVERIFY(admin.takeRecordsUnread().isEmpty());
    XMLUserList onDisk;
    QCOMPARE(onDisk.Load(list.toUtf8().constData()), 0);
    QCOMPARE(entries(onDisk), listed);
    QVERIFY(!QFileInfo::exists(list + ".bad"));
    UserInfo dave;
    QCOMPARE(dave.LoadFile(UserRecordPath(t.users + "/dave").toUtf8().constData()), 0);
    QCOMPARE(dave.UserID, daveId);
    QCOMPARE(dave.UserPower, 5);
    UserListItem frank;
    std::strcpy(frank.UserName, "frank");
    QCOMPARE(admin.userList().AddUser(&frank), next);
  }

  // The next added user never takes an id a record may hold: above the ids
  // still written in unreadable records and in what remains of a damaged
  // list (its counter), as well as every record's id. Dave's record (id 4)
  // is cut after its id or garbled; the list names the three others.
  void newIdIsNoneARecordMayHold_data() {
    QTest::addColumn<QString>("listDamage");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("recordDamage");
    QTest::addColumn<int>("next");
    QTest::newRow("list cut, record cut") << "cut" << 5 << "cut" << 5;
    QTest::newRow("list cut, record garbled") << "cut" << 5 << "random bytes" << 5;
    QTest::newRow("list cut above every record") << "cut" << 9 << "cut" << 9;
    QTest::newRow("list empty, record cut") << "empty" << 5 << "cut" << 5;
    QTest::newRow("list garbled, record cut") << "random bytes" << 5 << "cut" << 5;
    QTest::newRow("list whole without him, record cut") << "whole" << 4 << "cut" << 5;
  }
  void newIdIsNoneARecordMayHold() {
    QFETCH(QString, listDamage);
    QFETCH(int, counter);
    QFETCH(QString, recordDamage);
    QFETCH(int, next);
    Tree t;
    QVERIFY(t.putFourRecords());
    const char *const *names = Tree::kFourUsers;
    const QString dave = UserRecordPath(t.users + "/dave");
    const QByteArray record = fileText(dave);
    const int idAt = record.indexOf("UserID=\"4\"");
    QVERIFY(idAt > 0);
    QVERIFY(coretest::writeAll(dave, record.left(idAt + 12)));
    if (recordDamage != "cut") QVERIFY(damageStoreFile(dave, recordDamage));
    const QString list = t.users + "/admin/userlist.xml";
    QByteArray whole =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Userinfo>\n"
        "    <GlobalID ID=\"" +
        QByteArray::number(counter) + "\" />\n";
    for (int id = 1; id <= 3; ++id)
      whole += "    <User UserID=\"" + QByteArray::number(id) + "\" UserName=\"" + names[id - 1] +
               "\" />\n";
    whole += "</Userinfo>\n";
    if (listDamage == "cut") whole = whole.left(80);  // the counter, no user
    QVERIFY(coretest::writeAll(list, whole));
    if (listDamage != "cut" && listDamage != "whole") QVERIFY(damageStoreFile(list, listDamage));

    CUserStores admin;
    t.login(&admin, "admin");
    UserListItem gina;
    std::strcpy(gina.UserName, "gina");
    QCOMPARE(admin.userList().AddUser(&gina), next);
  }

  // A number the end of a damaged list cuts ("1" of "12") may begin any
  // longer id: none of them is given, and the ids between are.
  void cutIdHoldsBackEveryIdItMayBegin_data() {
    QTest::addColumn<QByteArray>("listEnd");
    QTest::addColumn<QList<int>>("added");
    const QByteArray head = "<Userinfo><GlobalID ID=\"8\" /><User UserID=\"7\" UserName=\"a\" />";
    QTest::newRow("user id cut after 1") << head + "<User UserID=\"1" << QList<int>{8, 9, 20, 21};
    QTest::newRow("user id cut after 9, counter at 90")
        << head + "<User UserID=\"89\" UserName=\"b\" /><User UserID='9" << QList<int>{100, 101};
    QTest::newRow("counter cut after 1")
        << QByteArray("<Userinfo><GlobalID ID=\"1") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 20};
    QTest::newRow("whole id at the end") << head + "<User UserID=\"1\"" << QList<int>{8, 9, 10, 11};
  }
  void cutIdHoldsBackEveryIdItMayBegin() {
    QFETCH(QByteArray, listEnd);
    QFETCH(QList<int>, added);
    QTemporaryDir dir;
    const QString path = dir.filePath("userlist.xml");
    QVERIFY(coretest::writeAll(path, listEnd));
    XMLUserList list;
    QVERIFY(list.Load(path.toUtf8().constData()) != 0);
    QList<int> given;
    for (int i = 0; i < added.size(); ++i) {
      UserListItem item;
      std::snprintf(item.UserName, sizeof item.UserName, "u%d", i);
      given << list.AddUser(&item);
    }
    QCOMPARE(given, added);
  }

  // The same for a user's record cut inside his id "12" while the list was
  // made again: 12 and the ids "1" begins are kept for him.
  void cutRecordIdHoldsBackEveryIdItMayBegin() {
    Tree t;
    QVERIFY(t.putFourRecords());
    QVERIFY(CreateUserFolder(t.users, "erin"));
    QVERIFY(coretest::writeAll(t.users + "/erin/userinfo.xml",
                               "<Userinfo UserName=\"erin\" UserID=\"1"));
    QVERIFY(coretest::writeAll(t.users + "/admin/userlist.xml", "<Userinfo><GlobalID ID="));
    CUserStores admin;
    t.login(&admin, "admin");
    QList<int> given;
    for (int i = 0; i < 6; ++i) {
      UserListItem item;
      std::snprintf(item.UserName, sizeof item.UserName, "u%d", i);
      given << admin.userList().AddUser(&item);
    }
    QCOMPARE(given, (QList<int>{5, 6, 7, 8, 9, 20}));
  }

  // A record in a form no load reads (a link to itself or to nowhere, a
  // folder) is still a user's: the list made again names it in the notice,
  // and a new user never takes his name.
  void unreadableRecordFormsAreNamedWhenTheListIsMadeAgain_data() {
    QTest::addColumn<QString>("form");
    for (const char *form : {"link to itself", "link to nowhere", "folder"})
      QTest::newRow(form) << form;
  }
  void unreadableRecordFormsAreNamedWhenTheListIsMadeAgain() {
    QFETCH(QString, form);
    Tree t;
    QVERIFY(t.putFourRecords());
    const QString bob = UserRecordPath(t.users + "/bob");
    QVERIFY(QFile::remove(bob));
    if (form == "link to itself")
      QCOMPARE(::symlink("userinfo.xml", QFile::encodeName(bob).constData()), 0);
    else if (form == "link to nowhere")
      QCOMPARE(::symlink("gone.xml", QFile::encodeName(bob).constData()), 0);
    else
      QVERIFY(QDir().mkpath(bob));
    QCOMPARE(FindUserRecord(t.users, "bob"), bob);
    QVERIFY(coretest::writeAll(t.users + "/admin/userlist.xml", "<Userinfo><GlobalID"));
    CUserStores admin;
    t.login(&admin, "admin");
    QCOMPARE(admin.takeRecordsUnread(), QStringList{bob});
    QVERIFY(QFileInfo(bob).isSymLink() || QFileInfo(bob).isDir());
  }

  void freshUserFolderGetsItsPerUserKeys() {
    Tree t;
    QFile global(t.users + "/Config.ini");
    QVERIFY(global.open(QIODevice::WriteOnly));
    global.write("[Basic]\nTitle=Zorv3\n");
    global.close();
    const QByteArray before = fileText(t.users + "/Config.ini");
    QVERIFY(CreateUserFolder(t.users, "bob"));
    CUserStores s;
    t.login(&s, "bob");
    const QString path = t.users + "/bob/Config.ini";
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.allKeys().size(), 22);
    QCOMPARE(ini.value("Others/SystemLogSaveTime").toInt(), 10);
    QVERIFY(!(QFile::permissions(path) & kGroupOther));
    QCOMPARE(fileText(t.users + "/Config.ini"), before);  // the global file is not written
    // An existing per-user file is only read.
    QFile::remove(path);
    QFile own(path);
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("[Alarm]\nPopDialog=true\n");
    own.close();
    CUserStores again;
    t.login(&again, "bob");
    QCOMPARE(fileText(path), QByteArray("[Alarm]\nPopDialog=true\n"));
    QVERIFY(again.systemConfig().Alarm.PopDialog);
  }

  // A Config.ini damaged by a hand edit goes aside as it was, whether or not
  // it was read before the load (the start reads the password key from it
  // first); what still reads goes on in the new file, above all the global
  // file's password key, under which the stored passwords were written; and
  // every save works after.
  void damagedConfigGoesAsideWithWhatStillReads_data() {
    QTest::addColumn<bool>("global");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readBefore");
    const QByteArray globalKeys =
        QByteArray("[Security]\nPasswordKey=") + kFileKey + "\n[Login]\nUser=admin\n";
    const QByteArray userKeys = "[Others]\nAlarmLogSaveTime=20\n[Alarm]\nPopEmap=true\n";
    for (const bool global : {true, false})
      for (const auto &shape : damagedIniTexts(global ? globalKeys : userKeys))
        for (const bool readBefore : {true, false})
          QTest::addRow("%s, %s, %s", global ? "program-wide" : "per-user", shape.first.constData(),
                        readBefore ? "read before" : "not read before")
              << global << shape.second << readBefore;
  }
  void damagedConfigGoesAsideWithWhatStillReads() {
    QFETCH(bool, global);
    QFETCH(QByteArray, text);
    QFETCH(bool, readBefore);
    Tree t;
    const QString globalPath = t.users + "/Config.ini";
    const QString path = global ? globalPath : t.users + "/admin/Config.ini";
    QVERIFY(coretest::writeAll(path, text));
    if (readBefore) {
      // What the start and the login dialog read before the load.
      LoadPasswordKey(t.bin);
      QSettings(path, QSettings::IniFormat).allKeys();
    }
    CUserStores first;
    t.login(&first, "admin");
    QCOMPARE(global ? first.globalSettingsKeptAside() : first.settingsKeptAside(), path + ".bad");
    QCOMPARE(fileText(path + ".bad"), text);
    if (global) {
      QCOMPARE(PasswordKey().toHex().toUpper(), QByteArray(kFileKey));
    } else {
      QCOMPARE(first.systemConfig().AlarmLogSaveTime, 20);
      QVERIFY(first.systemConfig().Alarm.PopEmap);
    }
    // The settings page's save and the login's remembered name.
    QVERIFY(first.saveSettings());
    QVERIFY(SaveIniAtomic(globalPath, [](QSettings &ini) { ini.setValue("Login/User", "admin"); }));
    {
      const QSettings disk(path, QSettings::IniFormat);
      QCOMPARE(disk.status(), QSettings::NoError);
      if (global) {
        QCOMPARE(disk.value(kPasswordKeySetting).toString(), QString(kFileKey));
        QCOMPARE(disk.value("Login/User").toString(), QString("admin"));
      } else {
        QCOMPARE(disk.value("Others/AlarmLogSaveTime").toInt(), 20);
        QVERIFY(disk.value("Alarm/PopEmap").toBool());
      }
    }
    // The next start reads the file's key; nothing is put aside again.
    SetPasswordKey(DefaultPasswordKey());
    LoadPasswordKey(t.bin);
    CUserStores second;
    t.login(&second, "admin");
    if (global) QCOMPARE(PasswordKey().toHex().toUpper(), QByteArray(kFileKey));
    QVERIFY(second.globalSettingsKeptAside().isEmpty());
    QVERIFY(second.settingsKeptAside().isEmpty());
    QCOMPARE(fileText(path + ".bad"), text);
  }

  void monitorSchemeAndPlansLoadFromTheUserFolder() {
    Tree t;
    QFile::copy(coreFixture("monitorscheme/good.xml"), t.users + "/admin/MonitorScheme.xml");
    QFile::copy(coreFixture("backup/good_backup.xml"), t.users + "/admin/backup.xml");
    CUserStores s;
    t.login(&s, "admin");
    QVERIFY(s.GetMonitorScheme()->FindTask(5));
    QCOMPARE(s.backupPlan().GetPacketTime(), 30);
    STORAGE_CONFIG storage;
    s.getStorageConfig(&storage);
    QCOMPARE(storage.PicturePath, t.users + "/admin/Picture");
  }

  // A settings file the disk fails to read at the login is no damage: left
  // in place and told, and the settings read as defaults in its stead are
  // never saved over it.
  void settingsTheDiskFailsToReadAreNotSavedOver_data() {
    QTest::addColumn<bool>("global");
    QTest::newRow("the user's") << false;
    QTest::newRow("the program's") << true;
  }
  void settingsTheDiskFailsToReadAreNotSavedOver() {
    QFETCH(bool, global);
    Tree t;
    QVERIFY(t.putFourRecords());
    const QString path = global ? GlobalConfigPath(t.bin) : UserConfigPath(t.users + "/admin");
    {
      QSettings ini(path, QSettings::IniFormat);
      ini.setValue("Basic/Title", "Control room");
      ini.setValue("Others/AlarmLogSaveTime", 20);
    }
    const QByteArray before = fileText(path);
    TakeStoresUnread();
    CUserStores stores;
    QList<SaveFailure> told;
    SetSaveFailureNotifier([&told](const SaveFailure &f) { told << f; });
    {
      coretest::FailingReads disk(-1);
      t.login(&stores, "admin");
    }
    QVERIFY(stores.settingsKeptAside().isEmpty());
    QVERIFY(stores.globalSettingsKeptAside().isEmpty());
    QVERIFY(TakeStoresUnread().contains(ReadFailureText(path, EIO)));
    QVERIFY(!stores.saveSettings());
    SetSaveFailureNotifier(nullptr);
    QCOMPARE(fileText(path), before);
    QVERIFY(!QFileInfo::exists(path + ".bad"));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().path, path);
    QCOMPARE(told.first().error, EIO);
  }
};

QTEST_GUILESS_MAIN(TestUserStores)
#include "tst_cuserstores.moc"
