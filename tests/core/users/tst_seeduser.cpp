/*
 * Copies the seed User folder into a temporary program tree, loads it through CUserStores and
 * compares the administrator record, rights, user list and settings with fixed values. The program
 * folder, user name and user folder are set before the three loads, and the checks read only what
 * those loads left in the store, apart from the last two, which open the copied Config.ini
 * directly.
 */
#include <QtTest>

#include "cuserstores.h"
#include "passwordcipher.h"

// The seed User tree that the build stages into the runtime tree must load
// as a real administrator.
class TestSeedUser : public QObject {
  Q_OBJECT
 private slots:
  void seedTreeLogsInTheAdministrator() {
    QTemporaryDir dir;
    const QString seed = QStringLiteral(ZORV_TEST_SOURCE_DIR "/../../resources/User");
    // QFile::copy creates no folders, so both targets have to exist before the loop.
    QDir().mkpath(dir.filePath("bin"));
    QDir().mkpath(dir.filePath("User/admin"));
    for (const char *f : {"Config.ini", "admin/userinfo.xml", "admin/userlist.xml"})
      QVERIFY2(QFile::copy(seed + "/" + f, dir.filePath(QStringLiteral("User/") + f)), f);

    CUserStores s;
    s.setProgramDir(dir.filePath("bin"));
    s.setUserName("admin");
    s.setUserFolder(dir.filePath("User/admin"));
    s.loadUserList();
    s.loadUserInfo();
    s.loadSettings();

    QCOMPARE(QByteArray(s.userInfo().UserName), QByteArray("admin"));
    QCOMPARE(s.userInfo().UserType, int(kUserSystemManager));
    // Starts with a nonzero byte, so an empty result shows that DecryptPassword wrote the
    // terminator itself.
    char clear[128] = {'x'};
    QVERIFY(DecryptPassword(s.userInfo().UserPassword, clear, sizeof clear));
    QCOMPARE(QByteArray(clear), QByteArray(""));
    QVERIFY(s.isAdmin());
    QVERIFY(s.hasRight(kPowerDecodeCtrl));
    UserListItem item;
    QCOMPARE(s.userList().GetUser(s.userInfo().UserID, &item), 0);
    QCOMPARE(QByteArray(item.UserName), QByteArray("admin"));
    QCOMPARE(s.userList().GetGlobalID(), 2);
    QCOMPARE(s.systemConfig().Language, QString("English"));
    QSettings global(dir.filePath("User/Config.ini"), QSettings::IniFormat);
    QCOMPARE(global.value("Basic/Title").toString(), QString("Zorv3"));
    QCOMPARE(global.value("Login/User").toString(), QString("admin"));
  }
};

QTEST_GUILESS_MAIN(TestSeedUser)
#include "tst_seeduser.moc"
