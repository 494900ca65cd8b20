#include "csqlconnections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <iterator>

#include "corelog.h"
#include "systemconfig.h"
#include "xmlsave.h"

namespace {
// A writer waits this long for another connection's transaction.
constexpr int kBusyTimeoutMs = 5000;

const char *const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// SQLite's primary codes that say nothing of the file's state: another
// connection holds it locked (busy, locked), or reading it needs a write
// (a journal to roll back) that the read-only check may not make.
constexpr int kUnjudgedCodes[] = {5, 6, 8};  // SQLITE_BUSY, _LOCKED, _READONLY

// True when SQLite opens the file and finds every page of it sound, or
// cannot tell (see above). The check opens the file read-only: it reads
// the whole file, journal included, and changes nothing in either, so a
// file found damaged goes aside as it was.
bool ReadsThrough(const QString &fileName) {
  static std::atomic<int> probes{0};
  const QString name = QStringLiteral("probe#%1").arg(++probes);
  bool sound = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(fileName);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (db.open()) {
      QSqlQuery check(db);
      if (check.exec(QStringLiteral("PRAGMA quick_check"))) {
        sound = check.next() && check.value(0).toString() == QLatin1String("ok");
      } else {
        const int primary = check.lastError().nativeErrorCode().toInt() & 0xff;
        sound = std::find(std::begin(kUnjudgedCodes), std::end(kUnjudgedCodes), primary) !=
                std::end(kUnjudgedCodes);
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return sound;
}
}  // namespace

CSqlConnections::CSqlConnections(const QString &baseName, const QStringList &pragmas)
    : m_baseName(baseName), m_pragmas(pragmas) {}

CSqlConnections::~CSqlConnections() { closeAll(); }

void CSqlConnections::setDatabaseName(const QString &fileName) {
  // Both databases name the user's devices, records and actions: owner-only.
  // SQLite gives the journal files it creates the database file's mode; the
  // ones an older run left are tightened here. A folder in the file's
  // place is left as it is: it goes aside as it was.
  const QFileInfo info(fileName);
  if (!fileName.isEmpty() && info.dir().exists() && !info.isDir()) {
    MakeOwnerOnlyFile(fileName);
    for (const char *suffix : kJournalSuffixes) {
      if (QFileInfo::exists(fileName + QLatin1String(suffix)))
        MakeOwnerOnlyFile(fileName + QLatin1String(suffix));
    }
  }
  QMutexLocker locker(&m_mutex);
  m_fileName = fileName;
}

QString CSqlConnections::databaseName() const {
  QMutexLocker locker(&m_mutex);
  return m_fileName;
}

QString CSqlConnections::keepAsideIfUnreadable() {
  const QString fileName = databaseName();
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || info.isSymLink() || !info.exists()) return QString();
  if (info.isFile() && ReadsThrough(fileName)) return QString();
  QString aside;
  if (!MoveAsideBadStore(fileName, &aside)) {
    qCWarning(lcCore) << "database unreadable and could not be kept aside:" << fileName;
    return QString();
  }
  // A journal holds part of what the file held: it goes with the copy,
  // named so that SQLite finds it there, and the new file starts without.
  for (const char *suffix : kJournalSuffixes) {
    const QString journal = fileName + QLatin1String(suffix);
    if (QFileInfo::exists(journal) && !QFile::rename(journal, aside + QLatin1String(suffix)) &&
        !QFile::remove(journal))
      qCWarning(lcCore) << "journal of an unreadable database left in place:" << journal;
  }
  setDatabaseName(fileName);
  return aside;
}

QString CSqlConnections::connectionName() const {
  QMutexLocker locker(&m_mutex);
  return m_names.value(QThread::currentThread());
}

QSqlDatabase CSqlConnections::database(bool *ok) {
  QString name;
  QString fileName;
  bool added = false;
  {
    QMutexLocker locker(&m_mutex);
    QThread *thread = QThread::currentThread();
    name = m_names.value(thread);
    if (name.isEmpty()) {
      name = m_names.isEmpty() && !QSqlDatabase::contains(m_baseName)
                 ? m_baseName
                 : QStringLiteral("%1#%2").arg(m_baseName).arg(m_nextSuffix++);
      m_names.insert(thread, name);
      added = true;
    }
    fileName = m_fileName;
  }
  QSqlDatabase db;
  if (!added) {
    db = QSqlDatabase::database(name, false);
    if (!db.isValid()) {
      // Left behind by an ended thread whose QThread address was reused.
      QSqlDatabase::removeDatabase(name);
      QMutexLocker locker(&m_mutex);
      name = QStringLiteral("%1#%2").arg(m_baseName).arg(m_nextSuffix++);
      m_names.insert(QThread::currentThread(), name);
      added = true;
    }
  }
  if (added) db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  if (added) {
    db.setDatabaseName(fileName);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
  }
  bool opened = db.isOpen();
  if (!opened) {
    opened = db.open();
    if (opened) {
      QSqlQuery query(db);
      for (const QString &pragma : m_pragmas) query.exec(pragma);
    } else {
      // The driver's text is not shown anywhere; the caller sees failure.
      db.lastError();
    }
  }
  if (ok) *ok = opened;
  return db;
}

void CSqlConnections::releaseCurrentThread() {
  QString name;
  {
    QMutexLocker locker(&m_mutex);
    name = m_names.take(QThread::currentThread());
  }
  if (name.isEmpty()) return;
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

void CSqlConnections::closeAll() {
  QMap<QThread *, QString> names;
  {
    QMutexLocker locker(&m_mutex);
    names.swap(m_names);
  }
  for (auto it = names.cbegin(); it != names.cend(); ++it) {
    // Only the owning thread may reach its connection; the others' threads
    // have ended (or released theirs), so their connections are just removed.
    if (it.key() == QThread::currentThread()) {
      QSqlDatabase db = QSqlDatabase::database(it.value(), false);
      db.close();
    }
    QSqlDatabase::removeDatabase(it.value());
  }
}
