#include "clogdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cstring>

#include "cclock.h"
#include "cmythread.h"
#include "corelog.h"
#include "systemconfig.h"
#include "timefields.h"

namespace {
const char kAlarmSuffix[] = "alarm";
const char kOperationSuffix[] = "operater";
const char kAlarmColumns[] =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, channelNo INTEGER NOT NULL, "
    "alarmType INTEGER NOT NULL, receiveTime datetime)";
const char kOperationColumns[] =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, description VARCHAR(256) NOT "
    "NULL)";

// Copies UTF-8 text into a 256-byte field: at most 255 bytes, never ending
// inside a multi-byte sequence, terminated.
void copyDescription(const QByteArray &utf8, char (&out)[256]) {
  int length = std::min<int>(utf8.size(), sizeof out - 1);
  if (length < utf8.size())
    while (length > 0 && (static_cast<unsigned char>(utf8.at(length)) & 0xC0) == 0x80) --length;
  std::memcpy(out, utf8.constData(), static_cast<size_t>(length));
  out[length] = '\0';
}

// A search's failure: its cause for the caller that asks, and -1.
int searchFailed(QString *error, const QString &cause) {
  if (error) *error = cause;
  qCWarning(lcCore) << "log search failed:" << cause;
  return -1;
}

// The cause of a failure in words: SQLite's own ("database disk image is
// malformed") when it has them, without the driver's step that met it.
QString causeOf(const QSqlError &error) {
  QString text = error.databaseText().trimmed();
  if (text.isEmpty()) text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("unknown error") : text;
}
}  // namespace

CLogDatabase::CLogDatabase()
    : m_purger(new CMyThread),
      m_connections(QStringLiteral("ProcessInfo"),
                    {QStringLiteral("PRAGMA journal_mode=WAL"),
                     // Alarms and operator actions are an audit trail.
                     QStringLiteral("PRAGMA synchronous=FULL")}) {}

CLogDatabase::~CLogDatabase() {
  stopPurger();
  delete m_purger;
  m_connections.closeAll();
}

void CLogDatabase::setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

void CLogDatabase::setUserFolder(const QString &folder) { m_userFolder = folder; }

bool CLogDatabase::isValidTablePrefix(const QString &userName) {
  if (userName.isEmpty()) return false;
  return std::all_of(userName.cbegin(), userName.cend(),
                     [](QChar c) { return c.isLetterOrNumber(); });
}

// Both directions go through the date fields, not QDateTime::toString and
// fromString: Qt 5.15 sets up its calendars on first use without a lock, and
// a thread that loses that race gets an empty text, which stored a row that
// no search ever finds.
QString CLogDatabase::timeText(int64_t time) {
  TimeFields f;
  TimeToFields(&f, time);
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                           f.minute, f.second);
}

int64_t CLogDatabase::parseTimeText(const QString &text) {
  // Exactly "yyyy-MM-dd hh:mm:ss"; anything else is no time.
  static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
  if (text.size() != int(sizeof kPattern - 1)) return 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (kPattern[i] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                           : c != QLatin1Char(kPattern[i]))
      return 0;
  }
  const auto number = [&text](int from, int length) { return text.midRef(from, length).toInt(); };
  const TimeFields f{number(0, 4),  number(5, 2),  number(8, 2),
                     number(11, 2), number(14, 2), number(17, 2)};
  const int64_t time = FieldsToTime(f);
  return time == kInvalidTime ? 0 : time;
}

QString CLogDatabase::currentUser() const {
  return m_hooks.userName ? m_hooks.userName() : QString();
}

CClock *CLogDatabase::clock() const { return m_hooks.clock ? m_hooks.clock : CClock::system(); }

// The quoted table name, or empty when the user name may not prefix one.
QString CLogDatabase::tableName(const QString &user, const char *suffix) const {
  if (!isValidTablePrefix(user)) return QString();
  return QLatin1Char('"') + user + QLatin1String(suffix) + QLatin1Char('"');
}

bool CLogDatabase::exec(const QString &sql, const QVariantList &values) {
  QMutexLocker statement(&m_statementMutex);
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return false;
  QSqlQuery query(db);
  if (!query.prepare(sql)) return false;
  for (const QVariant &value : values) query.addBindValue(value);
  return query.exec();
}

bool CLogDatabase::open() {
  QString folder = m_userFolder;
  if (folder.isEmpty()) {
    QDir dir(QCoreApplication::applicationDirPath());
    if (dir.cd(QStringLiteral("../User"))) folder = dir.absolutePath();
  } else if (!QDir(folder).exists()) {
    folder.clear();
  }
  // The log names users and their actions: made owner-only by the
  // connections.
  const QString file = folder.isEmpty() ? QString() : folder + QStringLiteral("/ProcessInfo.db");
  m_connections.setDatabaseName(file);
  m_keptAside = m_connections.keepAsideIfUnreadable();
  bool ok = false;
  {
    QMutexLocker statement(&m_statementMutex);
    m_connections.database(&ok);
    // A full disk or a read-only folder lets SQLite open the file but not
    // write it: told now, rather than found out row by row.
    m_fault = m_connections.writeCheck();
    if (!ok && m_fault == DatabaseFault::None) m_fault = DatabaseFault::CannotOpen;
  }
  if (m_fault != DatabaseFault::None)
    qCWarning(lcCore) << "log database cannot take rows:" << int(m_fault) << file;
  startPurger();
  return m_fault == DatabaseFault::None;
}

void CLogDatabase::createTables() {
  const QString user = currentUser();
  const QString alarms = tableName(user, kAlarmSuffix);
  const QString operations = tableName(user, kOperationSuffix);
  if (alarms.isEmpty()) return;
  // A table that already exists makes its statement fail: that is fine.
  exec(QStringLiteral("CREATE TABLE %1%2").arg(alarms, QLatin1String(kAlarmColumns)), {});
  exec(QStringLiteral("CREATE TABLE %1%2").arg(operations, QLatin1String(kOperationColumns)), {});
}

bool CLogDatabase::addAlarm(ALARM_INFO info) {
  const QString user = currentUser();
  const QString table = tableName(user, kAlarmSuffix);
  if (table.isEmpty()) return false;
  return addRow(
      user,
      QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)")
          .arg(table),
      {info.devID, int(info.channel), int(info.type), timeText(info.time)});
}

bool CLogDatabase::addOperation(const ALARM_INFO *info, const char *text) {
  const QString user = currentUser();
  const QString table = tableName(user, kOperationSuffix);
  if (table.isEmpty() || !info || !text) return false;
  // The caller's field holds 256 bytes; an unterminated one is not read past.
  const QString description = QString::fromUtf8(text, static_cast<int>(strnlen(text, 256)));
  return addRow(user,
                QStringLiteral("INSERT INTO %1(receiveTime , description)VALUES(?,?)").arg(table),
                {timeText(info->time), description});
}

bool CLogDatabase::addRow(const QString &user, const QString &sql, const QVariantList &values) {
  // Rows already held go first: a new one joins them.
  if (heldRows() == 0 && exec(sql, values)) return true;
  m_held.hold({user, sql, values}, m_connections.databaseName());
  return false;
}

int CLogDatabase::writeHeldRows() {
  // Each try opens the file afresh: a connection that met the failure that
  // held the rows may keep meeting it after its cause is gone.
  if (heldRows() > 0) m_connections.releaseCurrentThread();
  return m_held.writeInOrder([this](const HeldRow &row) {
    // The login's tables may not have been made when the row was held.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1%2")
             .arg(tableName(row.user, kAlarmSuffix), QLatin1String(kAlarmColumns)),
         {});
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1%2")
             .arg(tableName(row.user, kOperationSuffix), QLatin1String(kOperationColumns)),
         {});
    return exec(row.sql, row.values) ? HeldWrite::Written : HeldWrite::Held;
  });
}

int CLogDatabase::heldRows() const { return m_held.size(); }

bool CLogDatabase::deleteDeviceAlarms(int devID) {
  const QString table = tableName(currentUser(), kAlarmSuffix);
  if (table.isEmpty()) return false;
  return exec(QStringLiteral("DELETE from %1 where devID=?").arg(table), {devID});
}

bool CLogDatabase::deleteAlarm(ALARM_INFO info) {
  const QString table = tableName(currentUser(), kAlarmSuffix);
  if (table.isEmpty()) return false;
  return exec(QStringLiteral("DELETE from %1 where devID=? and channelNo=? and alarmType=? and "
                             "receiveTime=?")
                  .arg(table),
              {info.devID, int(info.channel), int(info.type), timeText(info.time)});
}

bool CLogDatabase::deleteOperation(int64_t time) {
  const QString table = tableName(currentUser(), kOperationSuffix);
  if (table.isEmpty()) return false;
  return exec(QStringLiteral("DELETE from %1 where receiveTime=?").arg(table), {timeText(time)});
}

int CLogDatabase::queryAlarms(AlarmLogQuery query) {
  if (!query.results || query.devID < 0) return -1;
  const QString owner = query.owner.isEmpty() ? currentUser() : query.owner;
  const QString table = tableName(owner, kAlarmSuffix);
  if (table.isEmpty())
    return searchFailed(query.error, QStringLiteral("no log table for the user"));
  // A negative limit would mean "no limit" to SQLite and overrun the array.
  const int limit = std::max(query.limit, 0);
  QString sql = QStringLiteral(
                    "SELECT *from %1 where receiveTime>=? and receiveTime <? and "
                    "alarmType = ?")
                    .arg(table);
  QVariantList values{timeText(query.startTime), timeText(query.endTime), query.alarmType};
  if (query.devID > 0) {
    sql += QStringLiteral(" and devID=?");
    values << query.devID;
    const bool wholeDevice = query.alarmType == kAlarmDiskFull ||
                             query.alarmType == kAlarmDiskError ||
                             query.alarmType == kAlarmDisconnect;
    if (query.channel != -1 && !wholeDevice) {
      sql += QStringLiteral(" and channelNo=?");
      values << query.channel;
    }
  }
  sql += QStringLiteral(" limit ?");
  values << limit;

  QMutexLocker statement(&m_statementMutex);
  QSqlQuery q;
  const int started =
      startSearch(&q, owner + QLatin1String(kAlarmSuffix), sql, values, query.error);
  if (started <= 0) return started;
  int rows = 0;
  while (rows < limit && q.next()) {
    ALARM_INFO &entry = query.results[rows++];
    entry.devID = q.value(1).toInt();
    entry.channel = static_cast<uint8_t>(q.value(2).toInt());
    entry.type = static_cast<uint8_t>(q.value(3).toInt());
    entry.time = parseTimeText(q.value(4).toString());
  }
  // next() is false at the end and at a read error alike.
  if (q.lastError().isValid()) return searchFailed(query.error, causeOf(q.lastError()));
  return rows;
}

int CLogDatabase::queryOperations(OperationLogQuery query) {
  if (!query.results) return -1;
  const QString owner = query.owner.isEmpty() ? currentUser() : query.owner;
  const QString table = tableName(owner, kOperationSuffix);
  if (table.isEmpty())
    return searchFailed(query.error, QStringLiteral("no log table for the user"));
  const int limit = std::max(query.limit, 0);
  QMutexLocker statement(&m_statementMutex);
  QSqlQuery q;
  const int started = startSearch(
      &q, owner + QLatin1String(kOperationSuffix),
      QStringLiteral("SELECT *from %1 where receiveTime>=? and receiveTime <? limit ?").arg(table),
      {timeText(query.startTime), timeText(query.endTime), limit}, query.error);
  if (started <= 0) return started;
  int rows = 0;
  while (rows < limit && q.next()) {
    OperationLogRow &row = query.results[rows++];
    if (row.info) row.info->time = parseTimeText(q.value(1).toString());
    copyDescription(q.value(2).toString().toUtf8(), row.description);
  }
  // next() is false at the end and at a read error alike.
  if (q.lastError().isValid()) return searchFailed(query.error, causeOf(q.lastError()));
  return rows;
}

int CLogDatabase::startSearch(QSqlQuery *q, const QString &table, const QString &sql,
                              const QVariantList &values, QString *error) {
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return searchFailed(error, causeOf(db.lastError()));
  *q = QSqlQuery(db);
  bool ran = q->prepare(sql);
  if (ran) {
    for (const QVariant &value : values) q->addBindValue(value);
    ran = q->exec();
  }
  if (ran) return 1;
  // A user who never logged in has no tables: nothing to find. Any other
  // cause (a damaged file, a lock) is the search's failure.
  QSqlQuery schema(db);
  if (schema.prepare(
          QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"))) {
    schema.addBindValue(table);
    if (schema.exec() && schema.next() && schema.value(0).toInt() == 0) return 0;
  }
  return searchFailed(error, causeOf(q->lastError()));
}

void CLogDatabase::dropUserTables(const QString &userName) {
  const QString alarms = tableName(userName, kAlarmSuffix);
  if (alarms.isEmpty()) return;
  exec(QStringLiteral("DROP TABLE %1").arg(alarms), {});
  exec(QStringLiteral("DROP TABLE %1").arg(tableName(userName, kOperationSuffix)), {});
}

void CLogDatabase::close() { m_connections.closeAll(); }

void CLogDatabase::startPurger() {
  if (m_purger->isRunning()) return;
  m_stopPurger = false;
  m_purger->SetCallback(&CLogDatabase::purgerBody, this);
  m_purger->start(QThread::InheritPriority);
}

void CLogDatabase::stopPurger() {
  {
    // Under the pause's lock: the purger is either before its check of the
    // flag or already waiting, and the wake reaches it.
    QMutexLocker lock(&m_purgeMutex);
    m_stopPurger = true;
    m_purgeWake.wakeAll();
  }
  m_purger->wait();
}

int CLogDatabase::purgerBody(void *self) {
  static_cast<CLogDatabase *>(self)->purgerLoop();
  return 0;
}

void CLogDatabase::purgerLoop() {
  int passes = 0;
  while (!m_stopPurger) {
    writeHeldRows();
    if (++passes < kPurgeCheckPasses) {
      if (m_hooks.sleepMs) {
        m_hooks.sleepMs(kPurgePassSleepMs);
      } else {
        // A stop ends the pause at once, rather than after up to a second.
        QMutexLocker lock(&m_purgeMutex);
        if (!m_stopPurger) m_purgeWake.wait(&m_purgeMutex, kPurgePassSleepMs);
      }
      continue;
    }
    passes = 0;
    purgeCheck();
  }
  // A last try for rows still held; what stays is lost with the program.
  if (const int lost = writeHeldRows())
    qCWarning(lcCore) << lost << "log rows could not be written:" << m_connections.databaseName();
  m_connections.releaseCurrentThread();
}

void CLogDatabase::purgeCheck() {
  // A step of the wall clock is no day passed: timed on the monotonic
  // clock, a clock set a month forward for a moment purges nothing.
  const int64_t steadyMs = clock()->steadyMs();
  const int64_t last = m_lastPurgeSteadyMs;
  if (last != kNoPurgeYet && steadyMs - last <= kPurgeIntervalSeconds * 1000) {
    qCDebug(lcCore, "log purge check: %lld s since the last purge",
            static_cast<long long>((steadyMs - last) / 1000));
    return;
  }
  // The cut stays on the wall clock, which stamped the rows.
  const int64_t current = clock()->nowMs() / 1000;
  const int alarmDays = m_hooks.alarmKeepDays ? m_hooks.alarmKeepDays() : 0;
  const int systemDays = m_hooks.systemKeepDays ? m_hooks.systemKeepDays() : 0;
  const QString user = currentUser();
  const QString operations = tableName(user, kOperationSuffix);
  const QString alarms = tableName(user, kAlarmSuffix);
  if (!operations.isEmpty()) {
    exec(QStringLiteral("DELETE from %1 where receiveTime<=?").arg(operations),
         {timeText(current - int64_t(systemDays) * 86400)});
    exec(QStringLiteral("DELETE from %1 where receiveTime<=?").arg(alarms),
         {timeText(current - int64_t(alarmDays) * 86400)});
  }
  qCDebug(lcCore) << "log purged: operations up to"
                  << timeText(current - int64_t(systemDays) * 86400) << "alarms up to"
                  << timeText(current - int64_t(alarmDays) * 86400);
  m_lastPurgeSteadyMs = steadyMs;
}
