#include "csqlconnections.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "systemconfig.h"

namespace {
// A writer waits this long for another connection's transaction.
constexpr int kBusyTimeoutMs = 5000;
}  // namespace

CSqlConnections::CSqlConnections(const QString &baseName, const QStringList &pragmas)
    : m_baseName(baseName), m_pragmas(pragmas) {}

CSqlConnections::~CSqlConnections() { closeAll(); }

void CSqlConnections::setDatabaseName(const QString &fileName) {
  // Both databases name the user's devices, records and actions: owner-only.
  // SQLite gives the journal files it creates the database file's mode; the
  // ones an older run left are tightened here.
  if (!fileName.isEmpty() && QFileInfo(fileName).dir().exists()) {
    MakeOwnerOnlyFile(fileName);
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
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
