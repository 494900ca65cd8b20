#include "zdiskspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace zplatform {

namespace {
// QStorageInfo needs an existing path: walk up to the nearest existing parent.
QString existingAncestor(const QString &path) {
  QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
  while (!info.exists()) {
    const QString parent = info.path();
    if (parent == info.filePath())
      return QString();
    info.setFile(parent);
  }
  return info.filePath();
}
}  // namespace

bool diskSpace(const QString &path, DiskSpace *out) {
  if (path.isEmpty() || !out)
    return false;
  const QString existing = existingAncestor(path);
  if (existing.isEmpty())
    return false;
  QStorageInfo storage(existing);
  if (!storage.isValid() || !storage.isReady())
    return false;
  out->freeToCaller = static_cast<uint64_t>(storage.bytesAvailable());
  out->total = static_cast<uint64_t>(storage.bytesTotal());
  out->totalFree = static_cast<uint64_t>(storage.bytesFree());
  return true;
}

QString mountPointOf(const QString &path) {
  const QString existing = existingAncestor(path);
  if (existing.isEmpty())
    return QString();
  QStorageInfo storage(existing);
  return storage.isValid() ? storage.rootPath() : QString();
}

}  // namespace zplatform
