/*
 * Parses short texts joined by colons or a star into numbers, colours and points. The colour and
 * four-number parsers share one colon reader that fills a local array, so a rejected text leaves
 * the caller's values alone or gives the default colour. A piece that is no number counts as 0.
 */
#include "skinvalues.h"

#include <cmath>

namespace {

int number(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

// Reads `count` numbers joined by ":". The first ":" must come after at
// least one character; when a later ":" is missing, the rest of the text
// stands for that value and every one after it.
bool readColonNumbers(const QString &text, int *values, int count) {
  const int first = text.indexOf(QLatin1Char(':'));
  if (text.isEmpty() || first <= 0) return false;
  values[0] = number(text.left(first));
  QString rest = text.mid(first + 1);
  // With count 4, "1:2" gives 1, 2, 2, 2, because rest is no longer shortened once its colons run
  // out. The last value takes the whole rest, so "1:2:3:4:5" ends in "4:5", which is no number and
  // reads as 0.
  for (int i = 1; i < count; ++i) {
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (i == count - 1 || colon < 0) {
      values[i] = number(rest);
      continue;
    }
    values[i] = number(rest.left(colon));
    rest = rest.mid(colon + 1);
  }
  return true;
}

}  // namespace

int SplitKeyText(const QString &text, QString *left, QString *right) {
  const int colon = text.indexOf(QLatin1Char(':'));
  if (text.isEmpty() || colon <= 0) return -1;
  if (left) *left = text.left(colon);
  if (right) *right = text.mid(colon + 1);
  return 0;
}

void ParseSizeText(const QString &text, int *a, int *b) {
  QString compact;
  // Blanks go before the star is sought, so " * 5" has its star at 0 and is rejected.
  for (const QChar c : text) {
    if (!c.isSpace()) compact.append(c);
  }
  const int star = compact.indexOf(QLatin1Char('*'));
  if (star <= 0) return;
  if (a) *a = number(compact.left(star));
  if (b) *b = number(compact.mid(star + 1));
}

ZRgb ParseColorText(const QString &text) {
  int rgb[3] = {10, 10, 10};
  if (!readColonNumbers(text, rgb, 3)) return ZRgbOf(10, 10, 10);
  return ZRgbOf(rgb[0], rgb[1], rgb[2]);
}

QString ColorTextToCss(const QString &text) {
  // "300:0:0" gives "rgb(44,0,0);", since packing keeps the low byte of 300.
  const ZRgb color = ParseColorText(text);
  return QStringLiteral("rgb(%1,%2,%3);")
      .arg((color >> 16) & 0xFF)
      .arg((color >> 8) & 0xFF)
      .arg(color & 0xFF);
}

void ParseFourInts(const QString &text, int *a, int *b, int *c, int *d) {
  int values[4] = {0, 0, 0, 0};
  if (!readColonNumbers(text, values, 4)) return;
  int *outs[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    if (outs[i]) *outs[i] = values[i];
  }
}

void PtzDiscPoints(int radius, QPoint points[8]) {
  if (!points) return;
  const double r = radius;
  // Radius 30 gives c = 20 and d = 22 (the root of 500, cut), so the diagonal points lie close to
  // the circle. With y growing downwards the points run clockwise from the upper left.
  const int c = int(r / 1.5);
  const int d = int(std::sqrt(r * r - (r / 1.5) * (r / 1.5)));
  points[0] = QPoint(-c, -d);
  points[1] = QPoint(0, -radius);
  points[2] = QPoint(c, -d);
  points[3] = QPoint(radius, 0);
  points[4] = QPoint(c, d);
  points[5] = QPoint(0, radius);
  points[6] = QPoint(-c, d);
  points[7] = QPoint(-radius, 0);
}
