#include "idsinremains.h"

#include <QFile>
#include <QRegularExpression>
#include <climits>

namespace {
// A list or record of any real size fits many times over.
constexpr qint64 kMaxRemainsBytes = 4 * 1024 * 1024;
}  // namespace

std::vector<int32_t> IdsInRemains(const QString &path, const char *attribute) {
  std::vector<int32_t> ids;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ids;
  // Latin-1 maps every byte to one character, garbage included.
  const QString text = QString::fromLatin1(file.read(kMaxRemainsBytes));
  const QRegularExpression pattern(QStringLiteral("(?<![A-Za-z0-9_:.-])%1\\s*=\\s*[\"'](\\d{1,10})")
                                       .arg(QRegularExpression::escape(QLatin1String(attribute))));
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const qlonglong id = it.next().captured(1).toLongLong();
    if (id >= 1 && id <= INT_MAX) ids.push_back(static_cast<int32_t>(id));
  }
  return ids;
}
