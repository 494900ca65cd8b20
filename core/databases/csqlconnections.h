#pragma once
// One SQLite connection per thread for one database file. Qt allows a
// QSqlDatabase connection to be used only by the thread that opened it, so
// each thread gets a connection of its own: the first thread that asks uses
// the base name (e.g. "ProcessInfo"), every other thread the base name with
// a suffix. SQLite itself serialises the writers (WAL, busy timeout).
#include <QMap>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;
class QThread;

// How long a statement waits for a lock another connection holds (another
// program's, or a check's) before it fails: short, so that the window's
// thread never stalls on one; a row it holds back waits and is written later.
constexpr int kBusyTimeoutMs = 100;

// Why a database file that is not damaged cannot take rows; each is told to
// the operator as what it is, and the file stays in place.
enum class DatabaseFault {
  None = 0,
  DiskFull,     // no room on its file system
  NotWritable,  // the file or its folder may not be written (read-only)
  CannotOpen    // SQLite cannot open it for another reason
};

// What stops writing `fileName`, read from the file system after a failure.
DatabaseFault DiagnoseDatabaseFault(const QString &fileName);
// True when the failure is another connection's lock, which passes.
bool IsHeldByAnother(const QSqlError &error);
// True when the failure comes from outside the file and may pass: a lock,
// a full disk, an I/O error. A statement that failed so may be tried again.
bool MayPass(const QSqlError &error);

class CSqlConnections {
 public:
  // pragmas run on every new connection, e.g. "PRAGMA synchronous=FULL".
  CSqlConnections(const QString &baseName, const QStringList &pragmas);
  ~CSqlConnections();
  CSqlConnections(const CSqlConnections &) = delete;
  CSqlConnections &operator=(const CSqlConnections &) = delete;

  void setDatabaseName(const QString &fileName);
  QString databaseName() const;

  // Moves the named file aside (its journal files with it) when SQLite finds
  // it damaged, when it is no file (a folder, a socket) or a link to itself,
  // so that the next connection makes a new one in its place; what it held
  // stays in the copy. Returns the name the copy has; empty when the file
  // stays: it reads, it is missing, it is empty (SQLite's own new database,
  // holding nothing), it is a link that leads somewhere (the operator's own
  // arrangement), or SQLite cannot read it for a cause outside it (a full
  // disk, a read-only folder, a lock, an I/O error). Called before any
  // connection to the file is opened.
  QString keepAsideIfUnreadable();

  // Opens the calling thread's connection and tries a write transaction
  // that writes nothing: None when rows can be written (or another
  // program's lock holds them back for now), otherwise what stops them.
  DatabaseFault writeCheck();

  // The calling thread's connection, added and opened when needed. When it
  // cannot be opened, ok is false and the connection is returned closed.
  QSqlDatabase database(bool *ok);
  // The name of the calling thread's connection (empty when it has none).
  QString connectionName() const;
  // Closes and removes the calling thread's connection. Worker threads call
  // it before they end.
  void releaseCurrentThread();
  // Closes and removes every connection; no thread may be using one.
  void closeAll();

 private:
  const QString m_baseName;
  const QStringList m_pragmas;
  mutable QMutex m_mutex;
  QString m_fileName;
  QMap<QThread *, QString> m_names;
  int m_nextSuffix = 1;
};
