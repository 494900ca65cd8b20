/*
 * Turns colon-separated skin values into numbers, colours and style text. cutValues does the
 * splitting for colour and fourInts, and cssColour builds on colour, so both treat malformed text
 * alike.
 */
#include "cskintext.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace skintext {
namespace {
// Cuts the text into count values at successive ":"; a missing later ":"
// repeats the remaining text for every value after it. False when the first
// ":" is absent or at position 0.
bool cutValues(const QString &text, int count, int *out) {
  const int first = text.indexOf(QLatin1Char(':'));
  if (text.isEmpty() || first <= 0) return false;
  QString rest = text;
  for (int i = 0; i < count; ++i) {
    if (i == count - 1) {
      // The last value takes all that is left: for three values "1:2:3:4" leaves "3:4", which
      // toInt reads as 0.
      out[i] = rest.toInt();
      break;
    }
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      // The rest is kept for the next rounds: "200:100" as three values gives 200, 100, 100.
      out[i] = rest.toInt();
      continue;
    }
    out[i] = rest.left(colon).toInt();
    rest = rest.mid(colon + 1);
  }
  return true;
}
}  // namespace

int splitKey(const QString &text, QString *left, QString *right) {
  const int colon = text.indexOf(QLatin1Char(':'));
  if (text.isEmpty() || colon <= 0) return -1;
  if (left) *left = text.left(colon);
  // Later colons stay in the right part: "a:b:c" gives "a" and "b:c".
  if (right) *right = text.mid(colon + 1);
  return 0;
}

QRgb colour(const QString &text) {
  int rgb[3];
  if (!cutValues(text, 3, rgb)) return qRgb(10, 10, 10);
  // qRgb keeps the low eight bits of each part, so 300 becomes 44.
  return qRgb(rgb[0], rgb[1], rgb[2]);
}

QString cssColour(const QString &text) {
  const QRgb c = colour(text);
  return QStringLiteral("rgb(%1,%2,%3);").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

void fourInts(const QString &text, int *a, int *b, int *c, int *d) {
  int v[4];
  if (!cutValues(text, 4, v)) return;
  *a = v[0];
  *b = v[1];
  *c = v[2];
  *d = v[3];
}

QString text(const QSettings &settings, const QString &key) {
  const QVariant value = settings.value(key);
  // Joining restores the commas at which QSettings split an unquoted INI value.
  if (value.type() == QVariant::StringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace skintext
