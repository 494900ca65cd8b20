// Log database: alarm and operator tables per user, the searches, the
// purge with an injected clock, and refusal of unusable user names.
#include <sys/resource.h>

#include <QDir>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include "cclock.h"
#include "childprocess.h"
#include "clogdatabase.h"
#include "damageddatabase.h"
#include "owndisk.h"

namespace {
// 2026-06-01 00:00:00 UTC.
constexpr int64_t kDay0 = 1780272000;

ALARM_INFO alarm(int dev, int channel, int type, int64_t time) {
  ALARM_INFO info{};
  info.devID = dev;
  info.channel = static_cast<uint8_t>(channel);
  info.type = static_cast<uint8_t>(type);
  info.alarmFlag = 1;
  info.time = time;
  return info;
}

struct Harness {
  QTemporaryDir dir;
  QString user = QStringLiteral("admin");
  CManualClock clock{kDay0 * 1000};
  int alarmDays = 30;
  int systemDays = 7;
  CLogDatabase db;

  Harness() {
    CLogDatabase::Hooks hooks;
    hooks.userName = [this] { return user; };
    hooks.alarmKeepDays = [this] { return alarmDays; };
    hooks.systemKeepDays = [this] { return systemDays; };
    hooks.clock = &clock;
    db.setHooks(hooks);
    db.setUserFolder(dir.path());
  }
  // Sets the wall clock alone, as a time sync does.
  void setWall(int64_t time) { clock.stepWall(time * 1000 - clock.nowMs()); }
  bool openNoPurger() {
    const bool ok = db.open();
    db.stopPurger();
    db.createTables();
    return ok;
  }
  int countRows(const QString &table) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ProcessInfo")));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) || !q.next()) return -1;
    return q.value(0).toInt();
  }
};

// Writes one operator-log entry at `time` and reads back how many the log
// holds around it.
int writeAndCountOperation(CLogDatabase &db, int64_t time) {
  ALARM_INFO when = alarm(0, 0, 10, time);
  char text[256] = "Login System[admin]";
  if (!db.addOperation(&when, text)) return -1;
  ALARM_INFO found{};
  OperationLogRow rows[2] = {};
  rows[0].info = rows[1].info = &found;
  OperationLogQuery query;
  query.startTime = time;
  query.endTime = time + 1;
  query.limit = 2;
  query.results = rows;
  return db.queryOperations(query);
}

// How many operator-log rows the log holds in [kDay0, kDay0 + 2), read
// through the log itself.
int operationsOfTwoSeconds(CLogDatabase &db) {
  ALARM_INFO found{};
  OperationLogRow rows[4] = {};
  for (OperationLogRow &row : rows) row.info = &found;
  OperationLogQuery query;
  query.startTime = kDay0;
  query.endTime = kDay0 + 2;
  query.limit = 4;
  query.results = rows;
  return db.queryOperations(query);
}

std::vector<int> devicesOf(const ALARM_INFO *rows, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(rows[i].devID * 100 + rows[i].channel);
  return out;
}
}  // namespace

class TestLogDatabase : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    qputenv("TZ", "UTC");
    tzset();
  }

  void timeTextHasTheStoredForm() {
    QCOMPARE(CLogDatabase::timeText(kDay0 + 3723), QStringLiteral("2026-06-01 01:02:03"));
    QCOMPARE(CLogDatabase::parseTimeText(QStringLiteral("2026-06-01 01:02:03")), kDay0 + 3723);
  }

  void openUsesWalAndFullSync() {
    Harness h;
    QVERIFY(h.openNoPurger());
    QVERIFY(QFile::exists(h.dir.path() + "/ProcessInfo.db"));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ProcessInfo")));
    QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(q.exec("PRAGMA synchronous") && q.next());
    QCOMPARE(q.value(0).toInt(), 2);  // FULL
  }

  void alarmSearch_data() {
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<int64_t>("start");
    QTest::addColumn<int64_t>("end");
    QTest::addColumn<int>("limit");
    QTest::addColumn<std::vector<int>>("found");  // dev * 100 + channel
    const int64_t t = kDay0;
    QTest::newRow("every device of a type")
        << 0 << 5 << 1 << t << t + 100 << 50 << std::vector<int>{101, 102, 201};
    QTest::newRow("device, every channel")
        << 1 << -1 << 1 << t << t + 100 << 50 << std::vector<int>{101, 102};
    QTest::newRow("device and channel")
        << 1 << 2 << 1 << t << t + 100 << 50 << std::vector<int>{102};
    QTest::newRow("disk full ignores the channel")
        << 1 << 9 << 4 << t << t + 100 << 50 << std::vector<int>{103, 104};
    QTest::newRow("disk error ignores the channel")
        << 1 << 9 << 5 << t << t + 100 << 50 << std::vector<int>{105};
    QTest::newRow("disconnect ignores the channel")
        << 1 << 9 << 7 << t << t + 100 << 50 << std::vector<int>{107};
    QTest::newRow("start inclusive")
        << 1 << -1 << 1 << t + 10 << t + 100 << 50 << std::vector<int>{101, 102};
    QTest::newRow("end exclusive") << 1 << -1 << 1 << t << t + 10 << 50 << std::vector<int>{};
    QTest::newRow("just past the start")
        << 1 << -1 << 1 << t + 11 << t + 100 << 50 << std::vector<int>{102};
    QTest::newRow("row limit") << 0 << -1 << 1 << t << t + 100 << 2 << std::vector<int>{101, 102};
    QTest::newRow("negative limit writes nothing")
        << 0 << -1 << 1 << t << t + 100 << -1 << std::vector<int>{};
  }
  void alarmSearch() {
    QFETCH(int, dev);
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(int64_t, start);
    QFETCH(int64_t, end);
    QFETCH(int, limit);
    QFETCH(std::vector<int>, found);
    Harness h;
    QVERIFY(h.openNoPurger());
    const int64_t t = kDay0;
    QVERIFY(h.db.addAlarm(alarm(1, 1, 1, t + 10)));
    QVERIFY(h.db.addAlarm(alarm(1, 2, 1, t + 20)));
    QVERIFY(h.db.addAlarm(alarm(2, 1, 1, t + 30)));
    QVERIFY(h.db.addAlarm(alarm(1, 3, 4, t + 40)));
    QVERIFY(h.db.addAlarm(alarm(1, 4, 4, t + 41)));
    QVERIFY(h.db.addAlarm(alarm(1, 5, 5, t + 42)));
    QVERIFY(h.db.addAlarm(alarm(1, 7, 7, t + 43)));
    QVERIFY(h.db.addAlarm(alarm(1, 1, 1, t + 100)));  // at the end: never found
    std::vector<ALARM_INFO> rows(10, ALARM_INFO{});
    rows[0].id = 42;
    AlarmLogQuery query;
    query.devID = dev;
    query.channel = channel;
    query.alarmType = type;
    query.startTime = start;
    query.endTime = end;
    query.limit = limit;
    query.results = rows.data();
    const int count = h.db.queryAlarms(query);
    QCOMPARE(devicesOf(rows.data(), count), found);
    if (count > 0) {
      QCOMPARE(rows[0].id, 42);  // ids are the caller's
      QCOMPARE(int(rows[0].type), type);
      QVERIFY(rows[0].time >= start && rows[0].time < end);
    }
    QCOMPARE(rows[count].devID, 0);  // nothing written past the rows
  }

  void alarmSearchRefusals() {
    Harness h;
    QVERIFY(h.openNoPurger());
    ALARM_INFO rows[2] = {};
    AlarmLogQuery query;
    query.devID = -1;
    query.endTime = kDay0;
    query.limit = 2;
    query.results = rows;
    QCOMPARE(h.db.queryAlarms(query), -1);
    query.devID = 0;
    query.results = nullptr;
    QCOMPARE(h.db.queryAlarms(query), -1);
  }

  void operationTextRoundTrips_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("quotes") << QByteArray("it's \"done\"; --") << QByteArray("it's \"done\"; --");
    QTest::newRow("non-ASCII") << QByteArray("Kamera \xc3\xbc\xe6\x97\xa5")
                               << QByteArray("Kamera \xc3\xbc\xe6\x97\xa5");
    const QByteArray full = QByteArray(253, 'x') + "\xc3\xbc";  // 255 bytes
    QTest::newRow("255 bytes") << full << full;
  }
  void operationTextRoundTrips() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    Harness h;
    QVERIFY(h.openNoPurger());
    char field[256] = {};
    std::memcpy(field, text.constData(), static_cast<size_t>(text.size()));
    ALARM_INFO when = alarm(0, 0, 10, kDay0 + 5);
    QVERIFY(h.db.addOperation(&when, field));
    ALARM_INFO time{};
    OperationLogRow rows[3] = {};
    rows[0].info = &time;
    OperationLogQuery query;
    query.startTime = kDay0;
    query.endTime = kDay0 + 60;
    query.limit = 3;
    query.results = rows;
    QCOMPARE(h.db.queryOperations(query), 1);
    QCOMPARE(QByteArray(rows[0].description), stored);
    QCOMPARE(time.time, kDay0 + 5);
  }

  void longDescriptionIsCutAtACharacterBoundary() {
    Harness h;
    QVERIFY(h.openNoPurger());
    // Stored directly: longer than the 255 bytes the row can carry.
    const QString text = QString(254, QLatin1Char('y')) + QString::fromUtf8("\xc3\xbc\xc3\xbc");
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ProcessInfo")));
    q.prepare("INSERT INTO adminoperater(receiveTime, description) VALUES(?, ?)");
    q.addBindValue(CLogDatabase::timeText(kDay0));
    q.addBindValue(text);
    QVERIFY(q.exec());
    ALARM_INFO time{};
    OperationLogRow row{};
    row.info = &time;
    std::memset(row.description, 'z', sizeof row.description);
    OperationLogQuery query;
    query.startTime = kDay0;
    query.endTime = kDay0 + 1;
    query.limit = 1;
    query.results = &row;
    QCOMPARE(h.db.queryOperations(query), 1);
    QCOMPARE(QByteArray(row.description), QByteArray(254, 'y'));
  }

  void deleteStatementsHitTheirRows() {
    Harness h;
    QVERIFY(h.openNoPurger());
    h.db.addAlarm(alarm(1, 1, 1, kDay0));
    h.db.addAlarm(alarm(1, 2, 1, kDay0 + 1));
    h.db.addAlarm(alarm(2, 1, 1, kDay0 + 2));
    QVERIFY(h.db.deleteAlarm(alarm(1, 2, 1, kDay0 + 1)));
    QCOMPARE(h.countRows("adminalarm"), 2);
    QVERIFY(h.db.deleteDeviceAlarms(1));
    QCOMPARE(h.countRows("adminalarm"), 1);
    ALARM_INFO when = alarm(0, 0, 10, kDay0 + 9);
    QVERIFY(h.db.addOperation(&when, "note"));
    QVERIFY(h.db.deleteOperation(kDay0 + 9));
    QCOMPARE(h.countRows("adminoperater"), 0);
  }

  void unusableUserNamesAreRefused_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("empty") << "";
    QTest::newRow("statement") << "x; DROP TABLE adminalarm; --";
    QTest::newRow("quote") << "ad\"min";
    QTest::newRow("blank") << "ad min";
    QTest::newRow("dash") << "ad-min";
    QTest::newRow("dots") << "..";
  }
  void unusableUserNamesAreRefused() {
    QFETCH(QString, user);
    Harness h;
    QVERIFY(h.openNoPurger());
    QVERIFY(h.db.addAlarm(alarm(1, 1, 1, kDay0)));
    h.user = user;
    h.db.createTables();
    QVERIFY(!h.db.addAlarm(alarm(1, 1, 1, kDay0)));
    ALARM_INFO when = alarm(0, 0, 10, kDay0);
    QVERIFY(!h.db.addOperation(&when, "x"));
    QVERIFY(!h.db.deleteDeviceAlarms(1));
    QVERIFY(!h.db.deleteAlarm(alarm(1, 1, 1, kDay0)));
    QVERIFY(!h.db.deleteOperation(kDay0));
    ALARM_INFO rows[4] = {};
    AlarmLogQuery query;
    query.endTime = kDay0 + 10;
    query.limit = 4;
    query.results = rows;
    query.alarmType = 1;
    QCOMPARE(h.db.queryAlarms(query), -1);
    h.db.dropUserTables(user);
    h.db.purgeCheck();
    // The other user's data is untouched and nothing else was created.
    QCOMPARE(h.countRows("adminalarm"), 1);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ProcessInfo")));
    QVERIFY(q.exec("SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                   "'sqlite_%'") &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // An owner in a search is checked the same way.
    h.user = QStringLiteral("admin");
    query.owner = user.isEmpty() ? QStringLiteral("a'b") : user;
    QCOMPARE(h.db.queryAlarms(query), -1);
  }

  void lettersOfOtherScriptsMakeATableName() {
    Harness h;
    h.user = QString::fromUtf8(
        "\xe7\x94\xa8\xe6\x88\xb7"
        "1");
    QVERIFY(h.openNoPurger());
    QVERIFY(h.db.addAlarm(alarm(3, 1, 2, kDay0)));
    QCOMPARE(h.countRows(h.user + "alarm"), 1);
  }

  void dropUserTablesStartsTheNextLoginEmpty() {
    Harness h;
    QVERIFY(h.openNoPurger());
    h.db.addAlarm(alarm(1, 1, 1, kDay0));
    h.db.dropUserTables("admin");
    QCOMPARE(h.countRows("adminalarm"), -1);
    QCOMPARE(h.countRows("adminoperater"), -1);
    h.db.createTables();
    QCOMPARE(h.countRows("adminalarm"), 0);
  }

  void purgeRemovesExactlyTheOldRows() {
    Harness h;
    QVERIFY(h.openNoPurger());
    h.alarmDays = 30;
    h.systemDays = 7;
    const int64_t day = 86400;
    const int64_t now = kDay0 + 100 * day;
    h.setWall(now);
    for (int64_t age : {31 * day, 30 * day, 30 * day - 1, 1 * day})
      h.db.addAlarm(alarm(1, 1, 1, now - age));
    for (int64_t age : {8 * day, 7 * day, 7 * day - 1, 0 * day}) {
      ALARM_INFO when = alarm(0, 0, 10, now - age);
      h.db.addOperation(&when, "op");
    }
    h.db.purgeCheck();
    ALARM_INFO rows[8] = {};
    AlarmLogQuery query;
    query.alarmType = 1;
    query.startTime = kDay0;
    query.endTime = now + 1;
    query.limit = 8;
    query.results = rows;
    QCOMPARE(h.db.queryAlarms(query), 2);  // the boundary row itself goes
    QCOMPARE(rows[0].time, now - (30 * day - 1));
    QCOMPARE(rows[1].time, now - day);
    QCOMPARE(h.countRows("adminoperater"), 2);
  }

  void purgeRunsOncePerDayOfRunningTime() {
    Harness h;
    QVERIFY(h.openNoPurger());
    h.alarmDays = 0;  // every row up to now goes
    h.systemDays = 0;
    h.db.addAlarm(alarm(1, 1, 1, kDay0 - 5));
    h.db.purgeCheck();  // the first check purges
    QCOMPARE(h.countRows("adminalarm"), 0);
    h.db.addAlarm(alarm(1, 1, 1, kDay0));
    h.clock.advance(86400 * 1000);  // exactly one day later: not yet
    h.db.purgeCheck();
    QCOMPARE(h.countRows("adminalarm"), 1);
    h.clock.advance(1000);
    h.db.purgeCheck();
    QCOMPARE(h.countRows("adminalarm"), 0);
  }

  // A step of the wall clock (a time sync, an operator setting the time, a
  // clock test) is no day passed: it starts no purge, whichever way and
  // however far it goes, and the rows stay.
  void wallClockStepStartsNoPurge_data() {
    QTest::addColumn<int64_t>("stepSeconds");
    QTest::newRow("30 days forward") << int64_t(30 * 86400);
    QTest::newRow("eleven days forward") << int64_t(11 * 86400);
    QTest::newRow("a year back") << int64_t(-365 * 86400);
  }
  void wallClockStepStartsNoPurge() {
    QFETCH(int64_t, stepSeconds);
    Harness h;
    QVERIFY(h.openNoPurger());
    h.alarmDays = 10;
    h.systemDays = 10;
    h.db.purgeCheck();  // the login's purge: nothing is old yet
    for (int i = 0; i < 14; ++i) h.db.addAlarm(alarm(1, 1, 1, kDay0 - i * 60));
    for (int i = 0; i < 7; ++i) {
      ALARM_INFO when = alarm(0, 0, 10, kDay0 - i * 60);
      h.db.addOperation(&when, "op");
    }
    h.clock.stepWall(stepSeconds * 1000);
    h.clock.advance(8000);
    h.db.purgeCheck();
    h.clock.stepWall(-stepSeconds * 1000);
    h.clock.advance(10000);
    h.db.purgeCheck();
    QCOMPARE(h.countRows("adminalarm"), 14);
    QCOMPARE(h.countRows("adminoperater"), 7);
    // A real day on, the rows still within their ten days stay.
    h.clock.advance(86400 * 1000);
    h.db.purgeCheck();
    QCOMPARE(h.countRows("adminalarm"), 14);
    QCOMPARE(h.countRows("adminoperater"), 7);
  }

  // The cut is by the time the rows were stamped with: once a day has
  // passed, a clock that stays on a new time cuts at that time.
  void purgeAfterADayCutsByTheWallClock() {
    Harness h;
    QVERIFY(h.openNoPurger());
    h.alarmDays = 10;
    h.systemDays = 10;
    h.db.purgeCheck();
    h.db.addAlarm(alarm(1, 1, 1, kDay0 - 9 * 86400));
    h.db.addAlarm(alarm(1, 1, 1, kDay0));
    h.clock.advance(86401 * 1000);  // the wall clock moves with it
    h.db.purgeCheck();
    QCOMPARE(h.countRows("adminalarm"), 1);
  }

  void purgerThreadChecksOnItsOwnConnection() {
    Harness h;
    QSemaphore sleeps;
    CLogDatabase::Hooks hooks;
    hooks.userName = [&h] { return h.user; };
    hooks.alarmKeepDays = [] { return 0; };
    hooks.systemKeepDays = [] { return 0; };
    hooks.clock = &h.clock;
    hooks.sleepMs = [&](int ms) {
      if (ms == CLogDatabase::kPurgePassSleepMs) sleeps.release();
    };
    h.db.setHooks(hooks);
    QVERIFY(h.db.open());
    h.db.createTables();
    h.db.addAlarm(alarm(1, 1, 1, kDay0 - 1));
    h.clock.advance(2 * 86400 * 1000);
    // Two rounds of nine sleeps hold at least one whole check after the
    // clock moved.
    QVERIFY(sleeps.tryAcquire(sleeps.available(), 0));
    QVERIFY(sleeps.tryAcquire(18, 10000));
    h.db.stopPurger();
    QCOMPARE(h.countRows("adminalarm"), 0);
    // The purger's own connection was released when it ended.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("ProcessInfo#1")));
  }

  // A file SQLite cannot open or read through is kept aside as it was and a
  // new log made in its place, so the login's entry and every later one are
  // kept; an empty file is SQLite's own new database and is used as it is.
  void damagedFileGoesAsideForANewLog_data() {
    QTest::addColumn<QString>("damage");
    for (const QString &damage : databaseDamages()) QTest::newRow(qPrintable(damage)) << damage;
  }
  void damagedFileGoesAsideForANewLog() {
    QFETCH(QString, damage);
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    QVERIFY(putDamagedDatabase(file, damage));
    const QByteArray bytes = fileText(file);
    QVERIFY2(h.openNoPurger(), "the log did not open");
    QVERIFY2(writeAndCountOperation(h.db, kDay0) == 1, "the login's entry was not kept");
    QVERIFY(QFileInfo(file).isFile());
    const bool kept = damage != QLatin1String("empty");
    QVERIFY2(entryPresent(file + ".bad") == kept,
             kept ? "the damaged log was not kept aside" : "an empty log was kept aside");
    if (kept) QVERIFY2(keptAsItWas(file + ".bad", damage, bytes), "the kept copy changed");
    QCOMPARE(h.db.keptAside(), kept ? file + ".bad" : QString());
  }

  // The journal beside a damaged file holds part of what it held: it goes
  // with the copy, named so that SQLite finds it there.
  void journalGoesWithTheKeptCopy() {
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    const QByteArray journal = realJournalBytes(QStringLiteral("stale"));
    QVERIFY(!journal.isEmpty());
    QVERIFY(putDamagedDatabase(file, QStringLiteral("garbage")));
    {
      QFile wal(file + "-wal");
      QVERIFY(wal.open(QIODevice::WriteOnly));
      QCOMPARE(wal.write(journal), qint64(journal.size()));
    }
    QVERIFY(h.openNoPurger());
    QCOMPARE(writeAndCountOperation(h.db, kDay0), 1);
    QCOMPARE(fileText(file + ".bad-wal"), journal);
    QVERIFY(!QFileInfo::exists(file + "-wal") || fileText(file + "-wal") != journal);
  }

  // A second damaged file goes beside the first copy, which stays.
  void damagedAgainGoesBesideTheFirstCopy() {
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    const QByteArray first = randomBytes(300);
    {
      QFile earlier(file + ".bad");
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write(first);
    }
    QVERIFY(putDamagedDatabase(file, QStringLiteral("garbage")));
    QVERIFY(h.openNoPurger());
    QCOMPARE(h.db.keptAside(), file + ".1.bad");
    QCOMPARE(fileText(file + ".1.bad"), randomBytes(700));
    QCOMPARE(fileText(file + ".bad"), first);
  }

  // A log the owner made unreadable to himself is his to read again: it is
  // made owner-only, kept in place and its entries stay. Run as a plain
  // user, whom a file without rights stops.
  void ownLogWithNoRightsIsReadAgain() {
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    QVERIFY(h.openNoPurger());
    QCOMPARE(writeAndCountOperation(h.db, kDay0), 1);
    h.db.close();
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
    QVERIFY(GiveToChild(h.dir.path()));
    const int failed = RunInChild([&h, &file] {
      CLogDatabase again;
      CLogDatabase::Hooks hooks;
      hooks.userName = [] { return QStringLiteral("admin"); };
      again.setHooks(hooks);
      again.setUserFolder(h.dir.path());
      const bool opened = again.open();
      again.stopPurger();
      if (!opened) return 1;
      if (!again.keptAside().isEmpty() || entryPresent(file + ".bad")) return 2;
      if (writeAndCountOperation(again, kDay0) != 2) return 3;
      return 0;
    });
    const char *const kSteps[] = {"", "the log did not open", "the log was kept aside",
                                  "its entries were not read or the new one not kept"};
    QVERIFY2(failed == 0, failed < 4 ? kSteps[failed] : "the child did not run");
  }

  // A sound log on a file system that takes no more bytes, or in a folder
  // that may not be written, is no damage: it stays as it was, nothing is
  // made beside it, open() says what stops it, and the login's row is
  // written once room or the right returns.
  void soundLogStaysWhenItCannotBeWritten_data() {
    QTest::addColumn<QString>("obstacle");
    // A file-size limit of 0 on a disk with room: no row can be written, yet
    // the disk is not full (the full disk is the next test's).
    QTest::newRow("no file may grow") << "no file may grow";
    QTest::newRow("read-only folder") << "read-only folder";
  }
  void soundLogStaysWhenItCannotBeWritten() {
    QFETCH(QString, obstacle);
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    QVERIFY(h.openNoPurger());
    QCOMPARE(writeAndCountOperation(h.db, kDay0), 1);
    h.db.close();
    const QByteArray before = fileText(file);
    QVERIFY(GiveToChild(h.dir.path()));
    const bool noRoom = obstacle == QLatin1String("no file may grow");
    const int failed = RunInChild([&] {
      const QByteArray folder = QFile::encodeName(h.dir.path());
      rlimit unlimited{};
      ::getrlimit(RLIMIT_FSIZE, &unlimited);
      if (noRoom) {
        // No file may grow: writes fail as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit none = unlimited;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
      } else if (::chmod(folder.constData(), 0500) != 0) {
        return 10;
      }
      CLogDatabase again;
      CLogDatabase::Hooks hooks;
      hooks.userName = [] { return QStringLiteral("admin"); };
      again.setHooks(hooks);
      again.setUserFolder(h.dir.path());
      const bool opened = again.open();
      again.stopPurger();
      if (opened) return 1;
      if (!again.keptAside().isEmpty() || entryPresent(file + ".bad")) return 2;
      if (fileText(file) != before) return 3;
      if (again.fault() != (noRoom ? DatabaseFault::CannotOpen : DatabaseFault::NotWritable))
        return 4;
      again.createTables();
      ALARM_INFO when = alarm(0, 0, 10, kDay0 + 1);
      char text[256] = "Login System[admin]";
      if (again.addOperation(&when, text) || again.heldRows() != 1) return 5;
      if (noRoom ? ::setrlimit(RLIMIT_FSIZE, &unlimited) != 0
                 : ::chmod(folder.constData(), 0700) != 0)
        return 10;
      if (again.writeHeldRows() != 0) return 6;
      if (operationsOfTwoSeconds(again) != 2) return 7;
      return 0;
    });
    const char *const kSteps[] = {"",
                                  "the log opened as if it took rows",
                                  "the sound log was kept aside",
                                  "the sound log changed",
                                  "the cause was not told as what it is",
                                  "the login's row was not held",
                                  "the held row was not written once it could be",
                                  "the log does not hold both rows"};
    QVERIFY2(failed == 0, failed < 8 ? kSteps[failed] : "the child could not set the obstacle");
  }

  // On a full disk of its own the sound log stays as it was, the cause is
  // told as a full disk, and the login's row waits for the room.
  void soundLogOnAFullDiskIsToldAsFull() {
    Harness h;
    QVERIFY(h.openNoPurger());
    QCOMPARE(writeAndCountOperation(h.db, kDay0), 1);
    h.db.close();
    const QByteArray before = fileText(h.dir.path() + "/ProcessInfo.db");
    const QString disk = h.dir.path() + "/disk";
    QVERIFY(QDir().mkpath(disk));
    OwnDisk small(disk, 1024);
    if (!small.mounted()) QSKIP("this process may not mount a file system of its own");
    const QString file = disk + "/ProcessInfo.db";
    {
      QFile copy(file);
      QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(before) == before.size() &&
              copy.flush());
    }
    QVERIFY(small.fill());
    {
      CLogDatabase again;
      CLogDatabase::Hooks hooks;
      hooks.userName = [] { return QStringLiteral("admin"); };
      again.setHooks(hooks);
      again.setUserFolder(disk);
      ALARM_INFO when = alarm(0, 0, 10, kDay0 + 1);
      char text[256] = "Login System[admin]";
      const bool opened = again.open();
      again.stopPurger();
      again.createTables();
      const bool written = again.addOperation(&when, text);
      QVERIFY2(!opened || !written, "the full disk took a row");
      QCOMPARE(again.fault(), DatabaseFault::DiskFull);
      QVERIFY(again.keptAside().isEmpty());
      QVERIFY(!entryPresent(file + ".bad"));
      QCOMPARE(fileText(file), before);
      QCOMPARE(again.heldRows(), 1);
      small.unfill();
      QCOMPARE(again.writeHeldRows(), 0);
      QCOMPARE(operationsOfTwoSeconds(again), 2);
      again.close();
    }
  }

  // A log another program holds locked is not damaged: it stays in place
  // with its entries.
  void lockedLogStaysInPlace() {
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    QVERIFY(h.openNoPurger());
    QCOMPARE(writeAndCountOperation(h.db, kDay0), 1);
    h.db.close();
    const QByteArray before = fileText(file);
    {
      QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
      holder.setDatabaseName(file);
      QVERIFY(holder.open());
      QSqlQuery hold(holder);
      QVERIFY(hold.exec("PRAGMA locking_mode=EXCLUSIVE"));
      QVERIFY(hold.exec("BEGIN EXCLUSIVE"));
      CLogDatabase again;
      again.setUserFolder(h.dir.path());
      again.open();
      again.stopPurger();
      QCOMPARE(again.keptAside(), QString());
      QVERIFY(!QFileInfo::exists(file + ".bad"));
      QVERIFY(hold.exec("ROLLBACK"));
      again.close();
      holder.close();
    }
    QSqlDatabase::removeDatabase("holder");
    QCOMPARE(fileText(file), before);
  }

  // A row that another program's lock holds back is written once the lock
  // goes, by the purger, rather than lost.
  void rowHeldBackByALockIsWrittenWhenItGoes() {
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    QVERIFY(h.openNoPurger());
    QCOMPARE(writeAndCountOperation(h.db, kDay0), 1);
    h.db.close();
    CLogDatabase again;
    CLogDatabase::Hooks hooks;
    hooks.userName = [] { return QStringLiteral("admin"); };
    // The rows' own day and keep-times that keep them: the purger's first
    // check, which the lock's end lets through, then deletes nothing.
    CManualClock clock{(kDay0 + 2) * 1000};
    hooks.clock = &clock;
    hooks.alarmKeepDays = hooks.systemKeepDays = [] { return 10; };
    hooks.sleepMs = [](int) { QThread::msleep(5); };
    again.setHooks(hooks);
    again.setUserFolder(h.dir.path());
    {
      QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
      holder.setDatabaseName(file);
      QVERIFY(holder.open());
      QSqlQuery hold(holder);
      // As another program's sqlite3 holds it: writers wait, readers read.
      QVERIFY(hold.exec("BEGIN EXCLUSIVE"));
      again.open();
      again.createTables();
      ALARM_INFO when = alarm(0, 0, 10, kDay0 + 1);
      char text[256] = "Login System[admin]";
      QVERIFY(!again.addOperation(&when, text));
      hold.finish();
      QVERIFY(hold.exec("ROLLBACK"));
      holder.close();
    }
    QSqlDatabase::removeDatabase("holder");
    QTRY_COMPARE_WITH_TIMEOUT(operationsOfTwoSeconds(again), 2, 30000);
    again.stopPurger();
  }

  // A page of the log that cannot be read part-way through the rows fails
  // the search, with its cause: a cut list is never given as the whole.
  void readErrorPartWayFailsTheSearch_data() {
    QTest::addColumn<bool>("operations");
    QTest::newRow("alarm log") << false;
    QTest::newRow("operator log") << true;
  }
  void readErrorPartWayFailsTheSearch() {
    QFETCH(bool, operations);
    constexpr int kRows = 600;
    Harness h;
    QVERIFY(h.openNoPurger());
    const QByteArray text(200, 'o');
    for (int i = 0; i < kRows; ++i) {
      ALARM_INFO when = alarm(1, 1, 1, kDay0 + i);
      QVERIFY(operations ? h.db.addOperation(&when, text.constData()) : h.db.addAlarm(when));
    }
    h.db.close();
    QVERIFY(damageLastPage(h.dir.path() + "/ProcessInfo.db"));
    QString cause;
    std::vector<ALARM_INFO> alarms(kRows);
    std::vector<OperationLogRow> rows(kRows);
    for (OperationLogRow &row : rows) row.info = &alarms.front();
    int found;
    if (operations) {
      OperationLogQuery query;
      query.startTime = kDay0;
      query.endTime = kDay0 + kRows;
      query.limit = kRows;
      query.results = rows.data();
      query.error = &cause;
      found = h.db.queryOperations(query);
    } else {
      AlarmLogQuery query;
      query.alarmType = 1;
      query.startTime = kDay0;
      query.endTime = kDay0 + kRows;
      query.limit = kRows;
      query.results = alarms.data();
      query.error = &cause;
      found = h.db.queryAlarms(query);
    }
    QCOMPARE(found, -1);
    QVERIFY2(!cause.isEmpty(), "the failure has no cause");
  }

  // A user who never logged in has no tables: a search of his log finds
  // nothing, and is no failure; a log that is no database is one.
  void searchOfAUserWithoutTablesFindsNothing() {
    Harness h;
    QVERIFY(h.openNoPurger());
    ALARM_INFO rows[4] = {};
    AlarmLogQuery query;
    query.owner = QStringLiteral("guard");
    query.alarmType = 1;
    query.endTime = kDay0 + 10;
    query.limit = 4;
    query.results = rows;
    QString cause;
    query.error = &cause;
    QCOMPARE(h.db.queryAlarms(query), 0);
    QCOMPARE(cause, QString());
    h.db.close();
    QFile file(h.dir.path() + "/ProcessInfo.db");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(randomBytes(4096)) == 4096);
    file.close();
    QCOMPARE(h.db.queryAlarms(query), -1);
    QVERIFY(!cause.isEmpty());
  }

  // A sound log that SQLite cannot open is no damage: it stays as it was,
  // open() says so, and the rows wait and are written once it opens.
  void soundLogThatCannotBeOpenedStays() {
    Harness h;
    const QString file = h.dir.path() + "/ProcessInfo.db";
    QVERIFY(putUnopenableSoundDatabase(file));
    const QByteArray before = fileText(file);
    QVERIFY(!h.db.open());
    h.db.stopPurger();
    QCOMPARE(h.db.fault(), DatabaseFault::CannotOpen);
    QCOMPARE(h.db.keptAside(), QString());
    QVERIFY(!entryPresent(file + ".bad"));
    QCOMPARE(fileText(file), before);
    h.db.createTables();
    QVERIFY(!h.db.addAlarm(alarm(1, 1, 1, kDay0)));
    QCOMPARE(h.db.heldRows(), 1);
    QVERIFY(QDir(file + "-shm").removeRecursively());
    QCOMPARE(h.db.writeHeldRows(), 0);
    QCOMPARE(h.countRows("adminalarm"), 1);
  }
};

QTEST_MAIN(TestLogDatabase)
#include "tst_logdatabase.moc"
