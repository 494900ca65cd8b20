#include "idsinremains.h"

#include <QFile>
#include <QRegularExpression>
#include <climits>

namespace {
// A list or record of any real size fits many times over.
constexpr qint64 kMaxRemainsBytes = 4 * 1024 * 1024;
}  // namespace

std::vector<RemainingId> IdsInRemains(const QString &path, const char *attribute) {
  std::vector<RemainingId> ids;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ids;
  // Latin-1 maps every byte to one character, garbage included.
  const QString text = QString::fromLatin1(file.read(kMaxRemainsBytes));
  const QRegularExpression pattern(QStringLiteral("(?<![A-Za-z0-9_:.-])%1\\s*=\\s*[\"'](\\d{1,10})")
                                       .arg(QRegularExpression::escape(QLatin1String(attribute))));
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const qlonglong id = match.captured(1).toLongLong();
    // Digits that run to the end of what was read may have gone on.
    const bool cut = match.capturedEnd(1) == text.size();
    if (id >= 1 && id <= INT_MAX) ids.push_back({static_cast<int32_t>(id), cut});
  }
  return ids;
}
