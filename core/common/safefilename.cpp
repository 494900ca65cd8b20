/*
 * Builds file names and claims them on disk. SafeFileComponent cleans one piece and JoinedFileName
 * joins such pieces; UnusedFilePath creates an empty file, so the path it returns is already
 * taken. KeepAsPartial builds on this by claiming a name and renaming the partial file over it.
 */
#include "safefilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

QString SafeFileComponent(const QString &text) {
  QString out;
  out.reserve(text.size());
  bool onlyDots = true;
  for (const QChar c : text) {
    const bool refused = c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                         c.category() == QChar::Other_Control ||
                         QStringLiteral(":*?\"<>|").contains(c);
    out.append(refused ? QLatin1Char('_') : c);
    if (c != QLatin1Char('.')) onlyDots = false;
  }
  // Turns ".." into "__"; an empty text has nothing to fill and stays empty.
  if (onlyDots) out.fill(QLatin1Char('_'));
  return out;
}

// The extension is appended as given, without cleaning, so it must come from the program.
QString JoinedFileName(const QStringList &pieces, const QString &extension) {
  QStringList safe;
  safe.reserve(pieces.size());
  for (const QString &piece : pieces) safe << SafeFileComponent(piece);
  return safe.join(QLatin1Char('_')) + extension;
}

namespace {
constexpr int kMaxNameTries = 10000;

// False only when the name is taken; other failures end the search.
bool CreateNew(const QString &path, bool *failed) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
  *failed = !QFileInfo::exists(path);
  return false;
}
}  // namespace

QString UnusedFilePath(const QString &path) {
  bool failed = false;
  if (CreateNew(path, &failed)) return path;
  if (failed) return QString();
  const QFileInfo info(path);
  // Only the last suffix counts: "clip.tar.gz" is followed by "clip.tar(1).gz".
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  const QString stem = path.left(path.size() - suffix.size());
  for (int n = 1; n <= kMaxNameTries; ++n) {
    // Joined, not substituted: the stem may hold "%1" from a device name.
    const QString candidate =
        stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix;
    if (CreateNew(candidate, &failed)) return candidate;
    if (failed) return QString();
  }
  return QString();
}

QString KeepAsPartial(const QString &path) {
  const QFileInfo info(path);
  const QString suffix = info.suffix();
  // The extra 1 removes the dot: "clip.mp4" loses four characters and becomes "clip.partial.mp4".
  const QString stem =
      suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
  const QString partial = UnusedFilePath(info.dir().filePath(
      stem + QLatin1String(".partial") +
      (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix)));
  // The empty file made for the name is replaced in one step.
  if (partial.isEmpty() || std::rename(QFile::encodeName(path).constData(),
                                       QFile::encodeName(partial).constData()) != 0) {
    // Removes the empty placeholder, which would otherwise stay behind under the partial name.
    if (!partial.isEmpty()) QFile::remove(partial);
    return QString();
  }
  return partial;
}
