#include <QtTest>

#include "cdatamanager.h"
#include "corefixtures.h"
#include "damageddatabase.h"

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

  // A folder or a link to itself in the log's place goes aside like any
  // damaged file, and a new log is opened; a sound log that cannot be
  // opened stays in place, told once naming the file, and the load goes on.
  void loadAllOpensTheUsersLog_data() {
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("database opens") << QString() << false;
    QTest::newRow("database path is a folder") << "folder" << false;
    QTest::newRow("database path is a link to itself") << "link" << false;
    QTest::newRow("sound database cannot be opened") << "unopenable" << true;
  }

  void loadAllOpensTheUsersLog() {
    QFETCH(QString, inTheWay);
    QFETCH(bool, blocked);
    Install install;
    const QString file = install.dir.filePath("User/ProcessInfo.db");
    if (inTheWay == QLatin1String("folder")) QVERIFY(QDir().mkpath(file));
    if (inTheWay == QLatin1String("link")) QVERIFY(QFile::link(file, file));
    if (inTheWay == QLatin1String("unopenable")) QVERIFY(putUnopenableSoundDatabase(file));
    const QByteArray before = fileText(file);
    CDataManager *dm = install.login();
    int notices = 0;
    QString named;
    DatabaseFault told = DatabaseFault::None;
    dm->setDatabaseErrorNotifier([&](DatabaseFault fault, const QString &path) {
      ++notices;
      told = fault;
      named = path;
    });
    dm->loadAll();
    QCOMPARE(notices, blocked ? 1 : 0);
    QCOMPARE(named, blocked ? file : QString());
    QCOMPARE(told, blocked ? DatabaseFault::CannotOpen : DatabaseFault::None);
    // The user stores were loaded whatever the log did.
    QCOMPARE(dm->userInfo().UserID, 3);
    ALARM_INFO alarm{};
    alarm.devID = 4;
    alarm.type = 1;
    alarm.time = 1700000000;
    QCOMPARE(dm->logDatabase()->addAlarm(alarm), !blocked);
    QVERIFY(QFileInfo(file).isFile());
    if (inTheWay == QLatin1String("folder")) QVERIFY(QFileInfo(file + ".bad").isDir());
    if (inTheWay == QLatin1String("link")) QVERIFY(QFileInfo(file + ".bad").isSymLink());
    // A sound file stays as it was, nothing of it kept aside.
    if (blocked) QCOMPARE(fileText(file), before);
    if (blocked) QVERIFY(!QFileInfo::exists(file + ".bad"));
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
    // The tables are gone; a search of a user with none finds nothing.
    QCOMPARE(log->queryAlarms(query), 0);
    int tables = -1;
    {
      QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
      check.setDatabaseName(log->fileName());
      QSqlQuery q(check);
      if (check.open() && q.exec("SELECT count(*) FROM sqlite_master WHERE name LIKE 'bob%'") &&
          q.next())
        tables = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("check");
    QCOMPARE(tables, 0);
  }
};

QTEST_MAIN(TestDataManagerWiring)
#include "tst_datamanagerwiring.moc"
