// One SQLite connection per thread: each thread gets its own connection,
// writers on several threads all land, and a thread's connection goes
// when the thread releases it.
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <vector>

#include "cclock.h"
#include "clogdatabase.h"
#include "corefixtures.h"
#include "csqlconnections.h"

// Checks that threads sharing one CSqlConnections object get separately named connections, and
// that CLogDatabase takes writes from several threads while another reads. Each test makes its
// database in its own temporary folder. Qt's registry of connections is process-wide, so the tests
// name theirs differently and look a name up there to see whether it has gone.
class TestSqlConnections : public QObject {
  Q_OBJECT
 private slots:
  void eachThreadHasItsOwnConnection() {
    QTemporaryDir dir;
    CSqlConnections connections(QStringLiteral("PerThread"), {"PRAGMA journal_mode=WAL"});
    connections.setDatabaseName(dir.path() + "/t.db");
    bool ok = false;
    connections.database(&ok);
    QVERIFY(ok);
    QCOMPARE(connections.connectionName(), QStringLiteral("PerThread"));
    QString workerName;
    bool workerOpen = false;
    bool releasedGone = false;
    // The worker only fills locals, which are compared after wait(): a QVERIFY in the lambda would
    // return from the lambda, not from the test.
    QThread *worker = QThread::create([&] {
      bool opened = false;
      QSqlDatabase db = connections.database(&opened);
      workerOpen = opened && db.isOpen();
      workerName = connections.connectionName();
      // The local handle goes first, as Qt counts a connection as still in use while a copy of it
      // lives.
      db = QSqlDatabase();
      connections.releaseCurrentThread();
      releasedGone = !QSqlDatabase::contains(workerName);
    });
    worker->start();
    worker->wait();
    delete worker;
    QVERIFY(workerOpen);
    QVERIFY(!workerName.isEmpty());
    QVERIFY(workerName != QStringLiteral("PerThread"));
    QVERIFY(releasedGone);
    connections.closeAll();
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("PerThread")));
  }

  // The check at the start reads a sound file as it stands: nothing is
  // made beside it (no journal, no index), so a full disk or a read-only
  // folder meets nothing to make.
  void checkMakesNothingBesideASoundFile() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/t.db";
    {
      // The block drops the query, then its connections, before the folder is listed. WAL mode
      // stays recorded in the file, so an ordinary later read would make -wal and -shm beside it.
      CSqlConnections writer(QStringLiteral("Writer"), {"PRAGMA journal_mode=WAL"});
      writer.setDatabaseName(file);
      bool ok = false;
      QSqlQuery q(writer.database(&ok));
      QVERIFY(ok);
      QVERIFY(q.exec("CREATE TABLE kept(id INTEGER PRIMARY KEY)"));
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(before, QStringList{"t.db"});
    const QByteArray bytes = fileText(file);
    CSqlConnections connections(QStringLiteral("Checked"), {});
    connections.setDatabaseName(file);
    QCOMPARE(connections.keepAsideIfUnreadable(), QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QCOMPARE(fileText(file), bytes);
  }

  void writersOnSeveralThreadsAllLand() {
    QTemporaryDir dir;
    CLogDatabase log;
    CLogDatabase::Hooks hooks;
    hooks.userName = [] { return QStringLiteral("admin"); };
    hooks.sleepMs = [](int) {};
    CManualClock clock;
    hooks.clock = &clock;
    log.setHooks(hooks);
    log.setUserFolder(dir.path());
    QVERIFY(log.open());
    log.stopPurger();
    log.createTables();
    constexpr int kThreads = 4;
    constexpr int kRows = 50;
    std::atomic<int> failures{0};
    std::vector<QThread *> threads;
    // Each thread copies its own t, as the loop variable moves on before the threads start: t = 2
    // writes device 3 at times 1780272000 to 1780272049.
    for (int t = 0; t < kThreads; ++t)
      threads.push_back(QThread::create([&, t] {
        for (int i = 0; i < kRows; ++i) {
          ALARM_INFO a{};
          a.devID = t + 1;
          a.type = 1;
          a.time = 1780272000 + i;
          if (!log.addAlarm(a)) ++failures;
        }
      }));
    for (QThread *thread : threads) thread->start();
    // One slot more than the 4 * 50 = 200 rows expected, so a surplus row would give 201 instead
    // of being hidden by the limit.
    std::vector<ALARM_INFO> rows(kThreads * kRows + 1);
    AlarmLogQuery query;
    query.alarmType = 1;
    query.startTime = 1780272000;
    query.endTime = 1780272000 + kRows;
    query.limit = static_cast<int>(rows.size());
    query.results = rows.data();
    // This may run no times if the writers finish early; the exact count waits until they are
    // joined.
    while (std::any_of(threads.begin(), threads.end(), [](QThread *t) { return t->isRunning(); }))
      QVERIFY(log.queryAlarms(query) >= 0);  // reading while they write
    for (QThread *thread : threads) {
      thread->wait();
      delete thread;
    }
    QCOMPARE(failures.load(), 0);
    QCOMPARE(log.queryAlarms(query), kThreads * kRows);
  }
};

QTEST_MAIN(TestSqlConnections)
#include "tst_sqlconnections.moc"
