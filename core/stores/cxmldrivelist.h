#pragma once
// A list of path texts without repeats, stored as a small XML document
// (root "DrivesInfo", one "Drive" element with "FilePath" per entry).
#include <QString>
#include <QStringList>

#include "zxmlfile.h"

class CXmlDriveList {
 public:
  // 0; -101 null path; -102 unreadable (the list stays); -201 no root;
  // -202 a Drive without FilePath (the entries before it stay).
  int Load(const char *path);
  // 0; -101 null path; -102 when the file cannot be written. A file of that
  // path that failed to load is moved aside first, never overwritten.
  [[nodiscard]] int Save(const char *path) const;

  // 0 and the first entry (the cursor is set to it); -1 when empty.
  int First(QString &out);
  // 0 and the next entry; -1 at the end, and again until First.
  int Next(QString &out);

  bool Contains(const QString &path) const;
  bool Add(const QString &path);
  void Remove(const QString &path);
  void Clear();

 private:
  QStringList m_paths;
  int m_cursor = 0;
  mutable CBrokenFileGuard m_broken;
};
