/*
 * Turns a settings value into one string: a list is joined with bare commas, and a missing key
 * reads as empty text.
 */
#include "cskintext.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace skintext {

QString text(const QSettings &settings, const QString &key) {
  const QVariant value = settings.value(key);
  // toString() on a list of several items would give an empty string.
  if (value.type() == QVariant::StringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace skintext
