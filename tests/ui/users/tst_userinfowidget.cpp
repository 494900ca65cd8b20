// The user card: rights text, device rows and the two saves.
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

#include "cuserinfowidget.h"
#include "userrights.h"
#include "userstestworld.h"

using userstest::text;

// Checks the wording and bit order of user rights, then drives the user card through loading,
// editing and saving. The card tests first build a throw-away program tree and log in as admin,
// because device rows are resolved against the catalogue that this login loads. Saves are judged
// by what they leave on disk in that tree. cleanup() drops the data manager after each test, so no
// login reaches the next one.
class TestUserInfoWidget : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { CDataManager::destroyInstance(); }

  void rightsText_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("monitor") << 1 << text("User.MonitorPlan");
    // The separator belongs to the right and not to the gap between two rights, so a right
    // standing alone keeps its leading space or comma.
    QTest::newRow("playback alone") << 2 << " " + text("User.Playback");
    QTest::newRow("device management alone") << 16 << "," + text("User.Device Manage");
    QTest::newRow("monitor and ptz") << 5 << text("User.MonitorPlan") + " " + text("User.PTZCtrl");
    // 0x100 lies above the eight rights bits and adds no text; only 0x80 shows.
    QTest::newRow("upper bits only") << (0x80 | 0x100) << " " + text("User.E-map");
  }
  void rightsText() {
    QFETCH(int, mask);
    QFETCH(QString, expected);
    QCOMPARE(UserRightsText(mask), expected);
  }

  void rightsMaskPutsMonitorInBitZero() {
    // Indexes 0, 2 and 7 are set: 1 + 4 + 128 = 0x85.
    bool checked[kUserRightBits] = {true, false, true, false, false, false, false, true};
    QCOMPARE(UserRightsMask(checked), 0x85);
  }

  void rowsShowKnownDevicesOnce() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    QVERIFY(world.putUser("User/guard1", "g", "user_data.xml"));
    world.login("admin");
    CUserInfoWidget card(false);
    card.LoadDeviceList(world.folder("guard1") + "/data.xml");
    // Device 42 of the file is not in the catalogue.
    QCOMPARE(card.shownDeviceIds(), (QList<int>{6, 9}));
    // False adds a device and true removes it. Device 6 is already shown, so adding it again
    // changes nothing; device 8 makes the third row.
    card.slot_SingleDevice(6, false);
    card.slot_SingleDevice(8, false);
    QTableWidget *table = card.findChild<QTableWidget *>("m_tableDevice");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Cloud"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("0"));
    card.slot_SingleDevice(6, true);
    QCOMPARE(card.shownDeviceIds(), (QList<int>{8, 9}));
    QCOMPARE(table->rowCount(), 2);
  }

  void typeTextAndSaves() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    world.login("admin");
    CUserInfoWidget card(true);
    UserInfo info;
    info.SetUserName("guard3");
    // A type without a label text must leave the type label empty.
    info.UserType = 7;
    info.UserPower = 2;
    card.SetCardUserInfo(info);
    card.RefreshCard();
    QCOMPARE(card.findChild<QLabel *>("m_lbNameType")->text(), QString());
    QCOMPARE(card.findChild<QLabel *>("m_lbPower")->text(), " " + text("User.Playback"));
    QVERIFY(card.SaveUserInfo());
    // No device and no loaded document: no data.xml.
    QVERIFY(card.SaveDeviceList(true));
    QVERIFY(QFileInfo::exists(world.folder("guard3") + "/userinfo.xml"));
    QVERIFY(!QFileInfo::exists(world.folder("guard3") + "/data.xml"));
    card.slot_SingleDevice(9, false);
    QVERIFY(card.SaveDeviceList(true));
    QVERIFY(QFileInfo::exists(world.folder("guard3") + "/data.xml"));

    // The system manager's save carries its password to the remembered login.
    info.SetUserName("admin");
    info.SetUserPassword("0011223344556677");
    info.UserType = kUserSystemManager;
    card.SetCardUserInfo(info);
    {
      // The block ends the life of ini, which writes its pending value to Config.ini before the
      // card saves. The remembered user is guard1, yet the password expected afterwards is
      // admin's.
      QSettings ini(world.config(), QSettings::IniFormat);
      ini.setValue("Login/User", "guard1");
    }
    QVERIFY(card.SaveUserInfo());
    QCOMPARE(QSettings(world.config(), QSettings::IniFormat).value("Login/PW").toString(),
             QStringLiteral("0011223344556677"));
  }

  void invalidNameIsNeverAFolder() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    world.login("admin");
    CUserInfoWidget card(true);
    UserInfo info;
    info.SetUserName("../escape");
    card.SetCardUserInfo(info);
    QVERIFY(!card.SaveUserInfo());
    // From User/, the name "../escape" would resolve to this folder beside it.
    QVERIFY(!QFileInfo::exists(world.root() + "/escape"));
  }
};

QTEST_MAIN(TestUserInfoWidget)
#include "tst_userinfowidget.moc"
