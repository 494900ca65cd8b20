#pragma once
// Alarm log and operator log of every user in "ProcessInfo.db": two tables
// per user, named by the user name with the suffix "alarm" or "operater",
// and a purger thread that deletes entries older than the set keep-times.
#include <QMutex>
#include <QString>
#include <QVariantList>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>

#include "calarminfo.h"
#include "cheldrows.h"
#include "csqlconnections.h"

class CClock;
class CMyThread;
class QSqlQuery;

// Alarm search condition.
struct AlarmLogQuery {
  QString owner;     // empty: the current user
  int devID = 0;     // 0: every device
  int channel = -1;  // -1: every channel
  int alarmType = 0;
  int64_t startTime = 0;  // inclusive
  int64_t endTime = 0;    // exclusive
  int limit = 0;          // row limit; at most this many entries are written
  ALARM_INFO *results = nullptr;
  QString *error = nullptr;  // when set, why a failed search failed
};

// One row of an operator-log search: the search writes the row's time into
// *info and the description into description.
struct OperationLogRow {
  ALARM_INFO *info;
  char description[256];
};

struct OperationLogQuery {
  QString owner;  // empty: the current user
  int64_t startTime = 0;
  int64_t endTime = 0;
  OperationLogRow *results = nullptr;
  int limit = 0;
  QString *error = nullptr;  // when set, why a failed search failed
};

class CLogDatabase {
 public:
  // What the log needs of the rest of the system; the data manager and the
  // settings fill these in. Clock and sleep are replaceable for tests.
  struct Hooks {
    std::function<QString()> userName;    // the logged-in user
    std::function<int()> alarmKeepDays;   // Others/AlarmLogSaveTime
    std::function<int()> systemKeepDays;  // Others/SystemLogSaveTime
    // The wall clock cuts the rows (they are stamped by it); the monotonic
    // one times the purges. Null: the system clock.
    CClock *clock = nullptr;
    std::function<void(int)> sleepMs;  // default: a pause that stopPurger() ends
  };

  static constexpr int kPurgeCheckPasses = 10;
  static constexpr int kPurgePassSleepMs = 1000;
  static constexpr int64_t kPurgeIntervalSeconds = 86400;

  CLogDatabase();
  ~CLogDatabase();
  CLogDatabase(const CLogDatabase &) = delete;
  CLogDatabase &operator=(const CLogDatabase &) = delete;

  void setHooks(Hooks hooks);
  // Folder of the database file; by default "../User" of the program folder.
  void setUserFolder(const QString &folder);

  // A file that SQLite finds damaged is first kept aside and a new one made
  // (keptAside() names the copy). False when the log cannot take rows;
  // fault() says why and the file stays as it is.
  bool open();
  // The name of the copy the last open() kept aside; empty when none.
  QString keptAside() const { return m_keptAside; }
  // What kept the last open() from a log that takes rows; None when none.
  DatabaseFault fault() const { return m_fault; }
  // The log's file (empty before open()).
  QString fileName() const { return m_connections.databaseName(); }
  void createTables();
  // True when the row was written now. A row that cannot be written now is
  // held, in order, and written by the purger thread once the log takes rows
  // again (another program's lock gone, room on the disk).
  bool addAlarm(ALARM_INFO info);
  bool addOperation(const ALARM_INFO *info, const char *text);
  // Writes the held rows in order until one fails; the purger calls it on
  // each pass, and once more as it ends. Returns how many are still held.
  int writeHeldRows();
  int heldRows() const;
  bool deleteDeviceAlarms(int devID);
  bool deleteAlarm(ALARM_INFO info);
  bool deleteOperation(int64_t time);
  // The number of entries found; -1 when the search fails, also when a row
  // cannot be read part-way (a cut list is never given as the whole).
  int queryAlarms(AlarmLogQuery query);
  int queryOperations(OperationLogQuery query);
  void dropUserTables(const QString &userName);
  void close();
  void startPurger();
  void stopPurger();

  // One purge check of the purger: purges at the first check and then when
  // more than a day has passed on the monotonic clock since the last purge,
  // so that a step of the wall clock, either way, starts none.
  void purgeCheck();

  // True when the name may prefix a table name: letters and digits only.
  static bool isValidTablePrefix(const QString &userName);
  // "yyyy-MM-dd hh:mm:ss" in local time of the low 32 bits of a time_t.
  static QString timeText(int64_t time);
  static int64_t parseTimeText(const QString &text);

 private:
  static int purgerBody(void *self);
  void purgerLoop();
  QString tableName(const QString &user, const char *suffix) const;
  QString currentUser() const;
  CClock *clock() const;
  bool exec(const QString &sql, const QVariantList &values);
  // Opens the connection and runs a search of `table` (its bare name) into
  // *q: 1 when its rows may be read, 0 when the table does not exist, -1
  // when it failed, with the cause in *error (when set). Under
  // m_statementMutex.
  int startSearch(QSqlQuery *q, const QString &table, const QString &sql,
                  const QVariantList &values, QString *error);
  // Writes one row of `user`'s table now, or holds it.
  bool addRow(const QString &user, const QString &sql, const QVariantList &values);

  struct HeldRow {
    QString user;
    QString sql;
    QVariantList values;
  };

  CMyThread *m_purger;
  std::atomic<bool> m_stopPurger{true};
  QMutex m_purgeMutex;  // guards the pause between passes
  QWaitCondition m_purgeWake;
  // Monotonic milliseconds of the last purge; kNoPurgeYet before the first.
  static constexpr int64_t kNoPurgeYet = INT64_MIN;
  std::atomic<int64_t> m_lastPurgeSteadyMs{kNoPurgeYet};
  Hooks m_hooks;
  QString m_userFolder;
  QString m_keptAside;
  DatabaseFault m_fault = DatabaseFault::None;
  // Every statement of this process runs under this lock, so that SQLite's
  // wait for a lock only ever meets another program's.
  QMutex m_statementMutex;
  CHeldRows<HeldRow> m_held{"log rows"};
  CSqlConnections m_connections;
};
