#pragma once
// Small parsers of the texts found in the skin files and settings.
#include <QPoint>
#include <QString>
#include <cstdint>

// Splits at the first ":"; -1 (outs unchanged) when the text is empty or
// the ":" is first or absent, else 0.
int SplitKeyText(const QString &text, QString *left, QString *right);

// "W * H" with any blanks: a = W, b = H (non-numbers read as 0); outs
// unchanged when "*" is absent or first.
void ParseSizeText(const QString &text, int *a, int *b);

// Packed like QRgb (0xAARRGGBB, alpha 255).
typedef uint32_t ZRgb;
constexpr ZRgb ZRgbOf(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

// "red:green:blue"; each value modulo 256; (10, 10, 10) when the text is
// empty or starts with or lacks ":".
ZRgb ParseColorText(const QString &text);
// "rgb(r,g,b);" of ParseColorText.
QString ColorTextToCss(const QString &text);
// Four numbers separated by ":"; outs unchanged when the text is empty or
// its first ":" is first or absent.
void ParseFourInts(const QString &text, int *a, int *b, int *c, int *d);

// Eight points around a disc of radius r, for a direction pad.
void PtzDiscPoints(int radius, QPoint points[8]);
