/*
 * Turns a catalogue's relative path into an absolute one in two passes: first on the text alone,
 * with ".." cleaned away, then on the canonical paths when the target exists.
 */
#include "sdkpath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsBelow(const QString &root, const QString &path, bool allowRoot) {
  if (path == root) return allowRoot;
  // The closing slash keeps siblings out: for root /a/SDK, the path /a/SDK2/x does not start with
  // /a/SDK/.
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  return path.startsWith(prefix);
}

}  // namespace

QString SdkPathInside(const QString &sdkFolder, const QString &relative, bool allowRoot) {
  if (sdkFolder.isEmpty() || relative.contains(QChar(0))) return QString();
  QString rel = relative;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // "C:..." and "/..." name places outside the folder whatever follows.
  if (rel.startsWith(QLatin1Char('/')) || (rel.size() >= 2 && rel.at(1) == QLatin1Char(':')))
    return QString();
  const QString root = QDir::cleanPath(QDir(sdkFolder).absolutePath());
  const QString joined = QDir::cleanPath(root + QLatin1Char('/') + rel);
  if (!IsBelow(root, joined, allowRoot)) return QString();
  // A symbolic link inside the folder must not lead out of it either.
  const QFileInfo info(joined);
  if (info.exists()) {
    // The root is resolved as well, since a folder itself reached through a link would not be a
    // prefix of the real target.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    if (realRoot.isEmpty() || !IsBelow(realRoot, real, allowRoot)) return QString();
  }
  return joined;
}
