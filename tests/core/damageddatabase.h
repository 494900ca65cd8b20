#pragma once
// A database file found damaged in each way the SQLite stores meet it:
// random bytes, a real database cut short inside a page, an empty file, a
// folder in its place, a file that no one can open (a socket in its place:
// a mode-000 file stops no administrator, and the owner's own is made
// readable again before it is opened), and a link to itself.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>

#include "corefixtures.h"

inline QStringList databaseDamages() {
  return {QStringLiteral("garbage"),    QStringLiteral("cut"),
          QStringLiteral("empty"),      QStringLiteral("folder"),
          QStringLiteral("unopenable"), QStringLiteral("link to itself")};
}

// Whether anything is at `path`, a link that leads nowhere included.
inline bool entryPresent(const QString &path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A real database of some pages, as SQLite writes it, holding table
// `table` with `rows` rows.
inline QByteArray realDatabaseBytes(const QString &table = QStringLiteral("earlier"),
                                    int rows = 400) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("real.db"));
  const QString name = QStringLiteral("real-database");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery q(db);
      q.exec(
          QStringLiteral("CREATE TABLE %1(id INTEGER PRIMARY KEY, text VARCHAR(256))").arg(table));
      db.transaction();
      for (int i = 0; i < rows; ++i) {
        q.prepare(QStringLiteral("INSERT INTO %1(text) VALUES(?)").arg(table));
        q.addBindValue(QString(200, QLatin1Char('x')));
        q.exec();
      }
      db.commit();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return fileText(path);
}

// The write-ahead journal of a real database as SQLite leaves it beside the
// file until its entries are moved in: a later row of table `table`, on one
// of the file's later pages (the file's first page is not in it).
inline QByteArray realJournalBytes(const QString &table) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("journaled.db"));
  const QString name = QStringLiteral("journaled-database");
  QByteArray journal;
  for (int pass = 0; pass < 2; ++pass) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(path);
      if (db.open()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (pass == 0)
          q.exec(QStringLiteral("CREATE TABLE %1(id INTEGER PRIMARY KEY, text VARCHAR(256))")
                     .arg(table));
        db.transaction();
        for (int i = 0; i < (pass == 0 ? 50 : 1); ++i)
          q.exec(QStringLiteral("INSERT INTO %1(text) VALUES('%2')")
                     .arg(table, QString(200, QLatin1Char('x'))));
        db.commit();
        // The first pass's rows go into the file when it closes.
        if (pass == 1) journal = fileText(path + QStringLiteral("-wal"));
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
  return journal;
}

// A sound database in write-ahead mode at `path` that SQLite cannot open:
// a folder stands where the index of its journal (-shm) goes. Nothing of
// the file is damaged, and the superuser cannot open it either.
inline bool putUnopenableSoundDatabase(const QString &path) {
  const QString name = QStringLiteral("unopenable-database");
  bool made = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery q(db);
      made = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
             q.exec(QStringLiteral("CREATE TABLE kept(id INTEGER PRIMARY KEY)"));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return made && QDir().mkpath(path + QStringLiteral("-shm"));
}

// Overwrites the last page of the closed SQLite file at `path` with bytes
// that are no page, as a failing disk leaves it: the pages before it still
// read, so a search that reads the table's rows in order meets the damage
// part-way. False when the file is no database of at least three pages.
inline bool damageLastPage(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const QByteArray header = file.read(100);
  if (header.size() < 100 || !header.startsWith("SQLite format 3")) return false;
  int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || file.size() < 3 * pageSize) return false;
  return file.seek(file.size() - pageSize) && file.write(QByteArray(pageSize, '\xff')) == pageSize;
}

// Puts a database damaged as `damage` (one of databaseDamages()) at `path`;
// false when it could not be made.
inline bool putDamagedDatabase(const QString &path, const QString &damage) {
  if (damage == QLatin1String("folder")) return QDir().mkpath(path);
  if (damage == QLatin1String("link to itself")) return QFile::link(path, path);
  if (damage == QLatin1String("unopenable")) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= int(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
  }
  QByteArray bytes;
  if (damage == QLatin1String("garbage")) bytes = randomBytes(700);
  if (damage == QLatin1String("cut")) {
    bytes = realDatabaseBytes();
    // Past its first page and inside a later one.
    bytes.truncate(bytes.size() / 2 + 100);
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// True when `aside` is the damaged file as it was put: the same bytes, the
// same folder or the same socket.
inline bool keptAsItWas(const QString &aside, const QString &damage, const QByteArray &bytes) {
  const QFileInfo info(aside);
  if (damage == QLatin1String("folder")) return info.isDir();
  if (damage == QLatin1String("link to itself"))
    return info.isSymLink() && info.symLinkTarget() == QFileInfo(aside).absolutePath() + '/' +
                                                           QFileInfo(aside).completeBaseName();
  if (damage == QLatin1String("unopenable"))
    return info.exists() && !info.isFile() && !info.isDir();
  return info.isFile() && fileText(aside) == bytes;
}
