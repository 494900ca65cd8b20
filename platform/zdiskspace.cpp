#include "zdiskspace.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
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
  // Asked of the path itself, not of its mount point: in a chroot or some
  // containers the mount table does not show the root, and the path still
  // answers for its file system.
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(existing).constData(), &fs) != 0)
    return false;
  const uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  out->freeToCaller = static_cast<uint64_t>(fs.f_bavail) * block;
  out->total = static_cast<uint64_t>(fs.f_blocks) * block;
  out->totalFree = static_cast<uint64_t>(fs.f_bfree) * block;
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
