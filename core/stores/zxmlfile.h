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
  void reset() { m_path.clear(); }
  bool isBroken() const { return !m_path.isEmpty(); }
  // Called right before a save writes `path`: moves the broken file aside
  // once when it is that file. False when the broken file is still there and
  // must not be overwritten.
  bool beforeSave(const QString &path);
  bool beforeSave(const char *path) { return beforeSave(QString::fromUtf8(path ? path : "")); }
  // Moves the broken file aside now. The name it has now; empty when nothing
  // was broken or the move failed (then the file stays guarded).
  QString keepAside();

 private:
  QString m_path;  // the file that failed to load; empty: none
};

// After a store's file was kept aside at the load (`aside`; empty: it was
// not): logs where it went, adds it to `kept` for the operator's notice and
// has `save` (when given) write what was read in its place, so that the
// file shows what the program runs with and the next start finds it
// readable.
void NoteKeptAside(const QString &aside, const std::function<int()> &save, QStringList *kept);
