#include "zdiskspace.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zplatform {

namespace {
// QStorageInfo needs an existing path: walk up to the nearest existing parent.
QString existingAncestor(const QString &path) {
  QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
  while (!info.exists()) {
    const QString parent = info.path();
    if (parent == info.filePath()) return QString();
    info.setFile(parent);
  }
  return info.filePath();
}
}  // namespace

bool diskSpace(const QString &path, DiskSpace *out) {
  if (path.isEmpty() || !out) return false;
  const QString existing = existingAncestor(path);
  if (existing.isEmpty()) return false;
  // Asked of the path itself, not of its mount point: in a chroot or some
  // containers the mount table does not show the root, and the path still
  // answers for its file system.
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(existing).constData(), &fs) != 0) return false;
  const uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  out->freeToCaller = static_cast<uint64_t>(fs.f_bavail) * block;
  out->total = static_cast<uint64_t>(fs.f_blocks) * block;
  out->totalFree = static_cast<uint64_t>(fs.f_bfree) * block;
  return true;
}

QString mountPointOf(const QString &path) {
  QString existing = existingAncestor(path);
  // Symbolic links lead to the file system that holds their target.
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  if (!canonical.isEmpty()) existing = canonical;
  return mountPointIn(existing, readMountPoints());
}

QStringList readMountPoints(const QString &table) {
  QStringList points;
  QFile file(table);
  if (!file.open(QIODevice::ReadOnly)) return points;
  // Read whole: the proc table reports a size of 0.
  for (const QByteArray &line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 2 || !fields[1].startsWith('/')) continue;
    const QByteArray &raw = fields[1];
    QByteArray point;
    for (int i = 0; i < raw.size(); ++i) {
      // Space, tab, newline and backslash are written as three octal digits.
      if (raw[i] == '\\' && i + 3 < raw.size()) {
        bool ok = false;
        const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
        if (ok) {
          point += char(code);
          i += 3;
          continue;
        }
      }
      point += raw[i];
    }
    points << QFile::decodeName(point);
  }
  return points;
}

QString mountPointIn(const QString &path, const QStringList &mountPoints) {
  QString best = QStringLiteral("/");
  for (const QString &point : mountPoints) {
    const QString clean = QDir::cleanPath(point);
    const bool holds =
        clean == QLatin1String("/") || path == clean || path.startsWith(clean + QLatin1Char('/'));
    if (holds && clean.size() > best.size()) best = clean;
  }
  return best;
}

}  // namespace zplatform
