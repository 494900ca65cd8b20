#include "safefilename.h"

#include <QFileInfo>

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
  if (onlyDots) out.fill(QLatin1Char('_'));
  return out;
}

QString UnusedFilePath(const QString &path) {
  if (!QFileInfo::exists(path)) return path;
  const QFileInfo info(path);
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  const QString stem = path.left(path.size() - suffix.size());
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(suffix);
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}
