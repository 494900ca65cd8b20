// bench_logdb [inserts] [rows]: times alarm inserts and alarm searches of the
// log database against plain SQLite through QtSql with the same schema,
// measured in the same run, and prints the ratios.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cclock.h"
#include "clogdatabase.h"

namespace {
constexpr int64_t kStart = 1780272000;  // 2026-06-01 00:00:00 UTC
constexpr int kSearches = 20;
constexpr int kSearchLimit = 200;  // what the alarm page asks for
constexpr int kInsertBlock = 1000;

// The column order matters to the reference search, which reads SELECT * by position: 0 is id, 1
// to 4 are device, channel, type and time.
const char kCreate[] =
    "CREATE TABLE %1(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, channelNo "
    "INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)";

// Row i is fully determined by i, so both databases get the same data, one second apart. 16 and 8
// divide 64, so the device fixes the channel and type: row 70 is device 7, channel 6, type 6, and
// so is every 64th row from there.
ALARM_INFO alarmAt(int i) {
  ALARM_INFO info{};
  info.devID = 1 + i % 64;
  info.channel = static_cast<uint8_t>(i % 16);
  info.type = static_cast<uint8_t>(i % 8);
  info.alarmFlag = 1;
  info.time = kStart + i;
  return info;
}

// Fills a table with rows in one transaction (set-up, not timed).
bool bulkFill(QSqlDatabase db, const QString &table, int first, int count) {
  // One transaction for the whole fill means one commit, not one for each row.
  db.transaction();
  QSqlQuery q(db);
  q.prepare(QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)")
                .arg(table));
  for (int i = first; i < first + count; ++i) {
    const ALARM_INFO a = alarmAt(i);
    // Values bind by position, so these calls must follow the column list in the INSERT. After
    // exec() the next call starts again at the first placeholder.
    q.addBindValue(a.devID);
    q.addBindValue(int(a.channel));
    q.addBindValue(int(a.type));
    q.addBindValue(CLogDatabase::timeText(a.time));
    if (!q.exec()) return false;
  }
  return db.commit();
}

// A reference time of zero prints a ratio of 0.00 instead of dividing by it.
void report(const char *what, qint64 oursNs, qint64 refNs) {
  std::printf("%-40s ours %10.1f ms   plain QtSql %10.1f ms   ratio %.2f\n", what, oursNs / 1e6,
              refNs / 1e6, refNs > 0 ? double(oursNs) / double(refNs) : 0.0);
}
}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const int inserts = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;

  CLogDatabase log;
  CLogDatabase::Hooks hooks;
  // The bulk fill further down writes to a table named benchalarm, which begins with this user
  // name; keep the two in step.
  hooks.userName = [] { return QStringLiteral("bench"); };
  hooks.sleepMs = [](int) {};
  // A clock at 1970 that never moves: the purger's cut reaches no row.
  CManualClock clock;
  hooks.clock = &clock;
  log.setHooks(hooks);
  log.setUserFolder(dir.path());
  if (!log.open()) return 1;
  log.stopPurger();
  log.createTables();

  // The reference: the same schema and journal settings in its own file,
  // one connection, one prepared statement reused.
  QSqlDatabase ref = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ref"));
  ref.setDatabaseName(dir.path() + QStringLiteral("/Reference.db"));
  if (!ref.open()) return 1;
  {
    // The inner scope ends this query before any timing starts. With synchronous=FULL in WAL mode,
    // SQLite syncs the log at each commit, which is what makes single inserts costly.
    QSqlQuery setup(ref);
    setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    setup.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    setup.exec(QString::fromLatin1(kCreate).arg(QStringLiteral("refalarm")));
  }

  std::printf("alarm inserts: %d, search table: %d rows\n", inserts, rows);

  // Blocks of the two alternate, so that a disk that gets busier or calmer
  // during the run weighs on both alike.
  QElapsedTimer timer;
  qint64 oursInsert = 0;
  qint64 refInsert = 0;
  QSqlQuery refInsertQuery(ref);
  refInsertQuery.prepare(
      QStringLiteral("INSERT INTO refalarm(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)"));
  for (int block = 0; block < inserts; block += kInsertBlock) {
    // The last block may be shorter: 2,500 inserts run as 1,000, 1,000 and 500.
    const int end = std::min(inserts, block + kInsertBlock);
    timer.restart();
    for (int i = block; i < end; ++i)
      if (!log.addAlarm(alarmAt(i))) return 2;
    oursInsert += timer.nsecsElapsed();
    timer.restart();
    for (int i = block; i < end; ++i) {
      // Building the alarm and formatting its time stay inside the timed span, because addAlarm()
      // is likewise handed a plain ALARM_INFO.
      const ALARM_INFO a = alarmAt(i);
      refInsertQuery.addBindValue(a.devID);
      refInsertQuery.addBindValue(int(a.channel));
      refInsertQuery.addBindValue(int(a.type));
      refInsertQuery.addBindValue(CLogDatabase::timeText(a.time));
      // No transaction is open on this connection, so each exec() commits by itself.
      if (!refInsertQuery.exec()) return 2;
    }
    refInsert += timer.nsecsElapsed();
  }
  refInsertQuery.finish();
  report("alarm inserts, one statement each", oursInsert, refInsert);

  // Grow both tables to the search size.
  if (rows > inserts) {
    // Borrows the log database's own connection by name. The fill starts at index inserts, so the
    // row numbers and times carry on without a gap or a repeat.
    QSqlDatabase mine = QSqlDatabase::database(QStringLiteral("ProcessInfo"));
    if (!bulkFill(mine, QStringLiteral("benchalarm"), inserts, rows - inserts) ||
        !bulkFill(ref, QStringLiteral("refalarm"), inserts, rows - inserts))
      return 3;
  }

  // One buffer serves both searches. It must hold kSearchLimit entries, since the query gets only
  // a raw pointer and that limit.
  std::vector<ALARM_INFO> results(kSearchLimit);
  int found = 0;
  timer.restart();
  for (int s = 0; s < kSearches; ++s) {
    AlarmLogQuery query;
    // Device, channel and type follow the same pattern as alarmAt(), otherwise nothing would
    // match: search 5 asks for device 6, channel 5, type 5, which are rows 5, 69, 133 and so on.
    // With 1,000,000 rows the time window holds over 11,000 matches for each search, so the limit
    // of 200 decides how many rows come back.
    query.devID = 1 + s;
    query.channel = s % 16;
    query.alarmType = s % 8;
    query.startTime = kStart + rows / 4;
    // The newest row of a table grown to this size is one second older than this bound, so it
    // makes no difference whether the end is inclusive.
    query.endTime = kStart + rows;
    query.limit = kSearchLimit;
    query.results = results.data();
    const int n = log.queryAlarms(query);
    if (n < 0) return 4;
    found += n;
  }
  const qint64 oursSearch = timer.nsecsElapsed();

  int refFound = 0;
  timer.restart();
  for (int s = 0; s < kSearches; ++s) {
    QSqlQuery q(ref);
    q.prepare(
        QStringLiteral("SELECT * FROM refalarm WHERE receiveTime>=? AND receiveTime<? AND "
                       "alarmType=? AND devID=? AND channelNo=? LIMIT ?"));
    // The binding order follows the WHERE clause: times, type, device, channel, limit.
    q.addBindValue(CLogDatabase::timeText(kStart + rows / 4));
    q.addBindValue(CLogDatabase::timeText(kStart + rows));
    q.addBindValue(s % 8);
    q.addBindValue(1 + s);
    q.addBindValue(s % 16);
    q.addBindValue(kSearchLimit);
    if (!q.exec()) return 4;
    int n = 0;
    while (n < kSearchLimit && q.next()) {
      ALARM_INFO &e = results[n++];
      // Columns are converted into the same structure, with the time parsed back from text, so the
      // reference also pays for delivering usable records.
      e.devID = q.value(1).toInt();
      e.channel = static_cast<uint8_t>(q.value(2).toInt());
      e.type = static_cast<uint8_t>(q.value(3).toInt());
      e.time = CLogDatabase::parseTimeText(q.value(4).toString());
    }
    refFound += n;
  }
  const qint64 refSearch = timer.nsecsElapsed();
  char label[80];
  std::snprintf(label, sizeof label, "%d searches over %d rows", kSearches, rows);
  report(label, oursSearch, refSearch);
  std::printf("rows found: ours %d, plain %d\n", found, refFound);
  ref.close();
  // The handle has to be dropped first, because removeDatabase() warns when a connection is still
  // referenced.
  ref = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("ref"));
  log.close();
  // Only the numbers of rows are compared, not their contents. Code 5 means that the two sides
  // disagree; 1 to 4 stand for set-up, insert, fill and search failures.
  return found == refFound ? 0 : 5;
}
