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

class QThread;

class CSqlConnections {
 public:
  // pragmas run on every new connection, e.g. "PRAGMA synchronous=FULL".
  CSqlConnections(const QString &baseName, const QStringList &pragmas);
  ~CSqlConnections();
  CSqlConnections(const CSqlConnections &) = delete;
  CSqlConnections &operator=(const CSqlConnections &) = delete;

  void setDatabaseName(const QString &fileName);
  QString databaseName() const;

  // Moves the named file aside (its journal files with it) when SQLite
  // cannot open it or read it through, so that the next connection makes a
  // new one in its place; what it held stays in the copy. Returns the name
  // the copy has; empty when the file stays: it reads, it is missing, it is
  // empty (SQLite's own new database, holding nothing), or it is a link,
  // which is the operator's own arrangement. Called before any connection
  // to the file is opened.
  QString keepAsideIfUnreadable();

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
