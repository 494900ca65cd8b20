/*
 * Reads resource files and remembers failures under one lock. ReadResourceFile passes a failed
 * read to NoteResourceUnread, which logs it and queues its text until TakeResourcesUnread empties
 * the queue; ReadableResourcePath caches its verdict per path.
 */
#include "resourcefileread.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <cstring>

#include "corelog.h"

namespace {

QMutex g_lock;
// Guarded by g_lock: the files to name after the login, those told this
// run (each once), and the verdicts of ReadableResourcePath.
QStringList g_unread;
QSet<QString> g_told;
QHash<QString, bool> g_readable;

}  // namespace

void NoteResourceUnread(const QString &path, int error) {
  const QString file = QDir::cleanPath(path);
  const QString told = ReadFailureText(file, error);
  {
    QMutexLocker locker(&g_lock);
    // g_told is not emptied with the queue, so a file already handed out is not queued again.
    if (g_told.contains(file)) return;
    g_told.insert(file);
    g_unread << told;
  }
  qCWarning(lcCore).noquote() << "file could not be read, the program goes on without it:"
                              << file << std::strerror(error);
}

WholeFileRead ReadResourceFile(const QString &path, QByteArray *bytes) {
  int error = 0;
  const WholeFileRead read = ReadWholeFile(path, bytes, &error);
  if (read == WholeFileRead::ReadFailed) NoteResourceUnread(path, error);
  return read;
}

QString ReadableResourcePath(const QString &path) {
  {
    QMutexLocker locker(&g_lock);
    const auto known = g_readable.constFind(path);
    if (known != g_readable.constEnd()) return known.value() ? path : QString();
  }
  // The lock is released for the read: NoteResourceUnread takes the same non-recursive mutex and
  // would deadlock. Two threads may both read the file, but it is still told once.
  QByteArray bytes;
  // A missing file counts as readable here; only ReadFailed yields the empty text.
  const bool readable = ReadResourceFile(path, &bytes) != WholeFileRead::ReadFailed;
  QMutexLocker locker(&g_lock);
  g_readable.insert(path, readable);
  return readable ? path : QString();
}

QStringList TakeResourcesUnread() {
  QMutexLocker locker(&g_lock);
  QStringList taken;
  taken.swap(g_unread);
  return taken;
}
