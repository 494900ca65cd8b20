#include <QtTest>

#include "cdatamanager.h"
#include "corefixtures.h"

// The load after login reaches the user stores and the log database, and a
// log database that cannot be opened is reported once while the load goes on.
class TestDataManagerWiring : public QObject {
  Q_OBJECT

  struct Install {
    QTemporaryDir dir;
    Install() {
      QDir().mkpath(dir.filePath("bin"));
      QDir().mkpath(dir.filePath("User/admin"));
      QFile::copy(coreFixture("users/userinfo_good.xml"), dir.filePath("User/admin/userinfo.xml"));
    }
    CDataManager *login() {
      CDataManager *dm = CDataManager::instance();
      dm->setProgramDir(dir.filePath("bin"));
      dm->setUserName("admin");
      dm->setUserFolder(dir.filePath("User/admin"));
      return dm;
    }
  };

 private slots:
  void cleanup() { CDataManager::destroyInstance(); }

  void loadAllOpensTheUsersLog_data() {
    QTest::addColumn<bool>("blocked");
    QTest::newRow("database opens") << false;
    QTest::newRow("database path is a folder") << true;
  }

  void loadAllOpensTheUsersLog() {
    QFETCH(bool, blocked);
    Install install;
    if (blocked) QVERIFY(QDir().mkpath(install.dir.filePath("User/ProcessInfo.db")));
    CDataManager *dm = install.login();
    int notices = 0;
    dm->setDatabaseErrorNotifier([&notices] { ++notices; });
    dm->loadAll();
    QCOMPARE(notices, blocked ? 1 : 0);
    // The user stores were loaded whatever the log did.
    QCOMPARE(dm->userInfo().UserID, 3);
    ALARM_INFO alarm{};
    alarm.devID = 4;
    alarm.type = 1;
    alarm.time = 1700000000;
    QCOMPARE(dm->logDatabase()->addAlarm(alarm), !blocked);
    if (!blocked) QVERIFY(QFileInfo(install.dir.filePath("User/ProcessInfo.db")).isFile());
  }

  void deletingAUserDropsTheirLogTables() {
    Install install;
    CDataManager *dm = install.login();
    dm->loadAll();
    CLogDatabase *log = dm->logDatabase();
    dm->setUserName("bob");
    log->createTables();
    dm->setUserName("admin");
    ALARM_INFO rows[2] = {};
    AlarmLogQuery query;
    query.owner = "bob";
    query.alarmType = 1;
    query.endTime = 2000000000;
    query.limit = 2;
    query.results = rows;
    QCOMPARE(log->queryAlarms(query), 0);
    UserListItem bob;
    qstrcpy(bob.UserName, "bob");
    const int id = dm->userList().AddUser(&bob);
    QVERIFY(id >= 0);
    dm->deleteUser(id);
    QCOMPARE(log->queryAlarms(query), -1);  // the table is gone
  }
};

QTEST_MAIN(TestDataManagerWiring)
#include "tst_datamanagerwiring.moc"
