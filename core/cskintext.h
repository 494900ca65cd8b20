#pragma once
// Readers of the skin files' value forms (colour r:g:b, size w:h, four
// numbers l:t:r:b) and of a settings value as plain text.
#include <QRgb>
#include <QString>

class QSettings;

namespace skintext {

// Splits at the first ":"; -1 (outs unchanged) when the text is empty or the
// first ":" is at position 0 or absent.
int splitKey(const QString &text, QString *left, QString *right);
// red:green:blue; each part modulo 256; 10,10,10 when the text is empty or
// has no ":" after its first character.
QRgb colour(const QString &text);
// "rgb(r,g,b);" of colour().
QString cssColour(const QString &text);
// Four numbers separated by ":"; outs unchanged when the text does not split.
void fourInts(const QString &text, int *a, int *b, int *c, int *d);
// The value under key as text. A value that the INI reader split at commas
// is joined again, so style fragments written without quotes survive.
QString text(const QSettings &settings, const QString &key);

}  // namespace skintext
