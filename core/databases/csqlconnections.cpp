#include "csqlconnections.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

#include "corelog.h"
#include "systemconfig.h"
#include "xmlsave.h"
#include "zwritefault.h"

namespace {

const char *const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// SQLite's primary codes that say the file itself is damaged. Every other
// failure (no room, no right to write, a lock, an I/O error) leaves it be.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteFull = 13;

int PrimaryCode(const QSqlError &error) { return error.nativeErrorCode().toInt() & 0xff; }

bool PresentAsLink(const QString &fileName) {
  struct stat st;
  return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link that leads back to itself (or round a ring of links): no program
// can ever open what it names.
bool IsLinkLoop(const QString &fileName) {
  struct stat st;
  return ::stat(QFile::encodeName(fileName).constData(), &st) != 0 && errno == ELOOP;
}

bool HasJournal(const QString &fileName) {
  return std::any_of(std::begin(kJournalSuffixes), std::end(kJournalSuffixes),
                     [&fileName](const char *suffix) {
                       return QFileInfo::exists(fileName + QLatin1String(suffix));
                     });
}

// The file as an SQLite address that reads it as it stands: no lock, no
// journal, nothing created beside it.
QString ImmutableUri(const QString &fileName) {
  QString path = QFileInfo(fileName).absoluteFilePath();
  path.replace(QLatin1Char('%'), QLatin1String("%25"))
      .replace(QLatin1Char('?'), QLatin1String("%3f"))
      .replace(QLatin1Char('#'), QLatin1String("%23"));
  return QStringLiteral("file:") + path + QStringLiteral("?immutable=1");
}

// True when SQLite finds the file damaged: it is not a database, or a page
// of it is unsound. A file without a journal is read as it stands
// (immutable), so the check creates nothing beside a sound file, on a full
// disk or a read-only folder too; SQLite writes a file in place only with a
// journal beside it, so no program is changing it meanwhile. A file with a
// journal is read with its journal, read-only; SQLite may add the journal's
// index (-shm) to read it.
bool FoundDamaged(const QString &fileName) {
  static std::atomic<int> probes{0};
  const QString name = QStringLiteral("probe#%1").arg(++probes);
  bool damaged = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    const bool journal = HasJournal(fileName);
    db.setDatabaseName(journal ? fileName : ImmutableUri(fileName));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;%1QSQLITE_BUSY_TIMEOUT=%2")
                             .arg(journal ? QString() : QStringLiteral("QSQLITE_OPEN_URI;"))
                             .arg(kBusyTimeoutMs));
    // A file SQLite cannot open is not judged here: it is not damage.
    if (db.open()) {
      QSqlQuery check(db);
      if (check.exec(QStringLiteral("PRAGMA quick_check"))) {
        damaged = !(check.next() && check.value(0).toString() == QLatin1String("ok"));
      } else {
        const int primary = PrimaryCode(check.lastError());
        damaged = primary == kSqliteCorrupt || primary == kSqliteNotADatabase;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return damaged;
}
}  // namespace

DatabaseFault DiagnoseDatabaseFault(const QString &fileName) {
  if (fileName.isEmpty()) return DatabaseFault::CannotOpen;
  const QFileInfo info(fileName);
  // access() also says so for a read-only mount, to the superuser too.
  if (info.exists() && ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) != 0)
    return DatabaseFault::NotWritable;
  switch (zplatform::folderWriteFault(info.absolutePath())) {
    case zplatform::WriteFault::NotWritable:
      return DatabaseFault::NotWritable;
    case zplatform::WriteFault::NoSpace:
      return DatabaseFault::DiskFull;
    case zplatform::WriteFault::None:
    case zplatform::WriteFault::Failed:
      break;
  }
  return DatabaseFault::CannotOpen;
}

bool IsHeldByAnother(const QSqlError &error) {
  const int primary = PrimaryCode(error);
  return primary == kSqliteBusy || primary == kSqliteLocked;
}

bool MayPass(const QSqlError &error) {
  const int primary = PrimaryCode(error);
  return IsHeldByAnother(error) || primary == kSqliteIoError || primary == kSqliteFull;
}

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
  if (fileName.isEmpty()) return QString();
  const QFileInfo info(fileName);
  // A link that leads somewhere is the operator's own arrangement; one that
  // leads back to itself can never be opened and goes aside like a damaged
  // file. Anything else that is not a file (a folder, a socket) too.
  if (PresentAsLink(fileName) && !IsLinkLoop(fileName)) return QString();
  if (!PresentAsLink(fileName)) {
    if (!info.exists()) return QString();
    if (info.isFile() && !FoundDamaged(fileName)) return QString();
  }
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

DatabaseFault CSqlConnections::writeCheck() {
  const QString fileName = databaseName();
  if (fileName.isEmpty()) return DatabaseFault::None;
  bool ok = false;
  QSqlDatabase db = database(&ok);
  if (ok) {
    // A write transaction opened and given up writes nothing.
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      query.exec(QStringLiteral("ROLLBACK"));
      // With its journals beside it SQLite begins a write on a read-only
      // file system too, and fails only at the commit: the file says.
      if (DiagnoseDatabaseFault(fileName) == DatabaseFault::NotWritable)
        return DatabaseFault::NotWritable;
      return DatabaseFault::None;
    }
    const bool held = IsHeldByAnother(query.lastError());
    // Whatever the failed BEGIN left open ends here, so that this
    // connection reads what others write from now on.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    if (held) return DatabaseFault::None;
  }
  return DiagnoseDatabaseFault(fileName);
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
