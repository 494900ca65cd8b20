#pragma once
// Tracks whether the file bound to a store failed to load, so that it is
// moved aside (MoveAsideBadStore) before a save writes that path: an
// unreadable file is never overwritten unseen.
#include <QString>
#include <QStringList>
#include <functional>

class CBrokenFileGuard {
 public:
  // A load reached the file at `path` but could not use it completely.
  void markBroken(const QString &path) { m_path = path; }
  void markBroken(const char *path) { markBroken(QString::fromUtf8(path ? path : "")); }
  // A load reached the file at `path` but the disk kept failing its read
  // (`error`, an errno): no damage, so nothing moves it aside, and no save
  // writes over it until a load reads it whole. Logged, and noted for the
  // login's notice (TakeStoresUnread).
  void markReadFailed(const QString &path, int error);
  void markReadFailed(const char *path, int error) {
    markReadFailed(QString::fromUtf8(path ? path : ""), error);
  }
  void reset() {
    m_path.clear();
    m_unread.clear();
    m_readError = 0;
  }
  bool isBroken() const { return !m_path.isEmpty(); }
  // The errno of the read the last load could not make; 0 when it read.
  int readError() const { return m_readError; }
  // Called right before a save writes `path`: moves the broken file aside
  // once when it is that file. False when the broken file is still there and
  // must not be overwritten, or when it is the file that could not be read
  // (told as that save's failure, with the read's error).
  bool beforeSave(const QString &path);
  bool beforeSave(const char *path) { return beforeSave(QString::fromUtf8(path ? path : "")); }
  // Moves the broken file aside now. The name it has now; empty when nothing
  // was broken or the move failed (then the file stays guarded).
  QString keepAside();

 private:
  QString m_path;  // the file that failed to load; empty: none
  QString m_unread;  // the file the disk failed to read; empty: none
  int m_readError = 0;
};

class TiXmlDocument;

// The load of a store's file guarded by `guard`: 0 when it parsed;
// kXmlReadError when the disk kept failing its read (the guard marks it so:
// left as it is, never saved over); kXmlFileError when it cannot be used
// otherwise (one that is there, a folder too, is marked broken).
int LoadGuardedXml(TiXmlDocument &document, const char *path, CBrokenFileGuard &guard);

// Notes a store the disk failed to read (`error`, an errno) for the login's
// notice, and logs it; markReadFailed does this itself.
void NoteStoreUnread(const QString &path, int error);

// The files whose reads kept failing since the last call, each as the
// operator is told it (the file, then the error, on lines of their own);
// handed out once.
QStringList TakeStoresUnread();

// After a store's file was kept aside at the load (`aside`; empty: it was
// not): logs where it went, adds it to `kept` for the operator's notice and
// has `save` (when given) write what was read in its place, so that the
// file shows what the program runs with and the next start finds it
// readable.
void NoteKeptAside(const QString &aside, const std::function<int()> &save, QStringList *kept);
