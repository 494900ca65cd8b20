#pragma once
// What a widget drawn from one skin picture should show on a scaled screen:
// the picture stretched whole over the widget's device pixels.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace scaledpicture {

// The mean difference per colour channel (0 to 255) between `widget` as it
// draws itself and `picture` stretched over it on the colour of the shot's
// top-left pixel. A picture repeated in tiles or drawn at its own size
// differs by tens; one scaled whole by a few.
// With `far` given, it is also told the share (0 to 1) of pixels that differ
// by more than a quarter of the range: the steps of a picture enlarged
// pixel by pixel, not smoothly, show there along every edge.
inline double differenceFromPicture(QWidget *widget, const QString &picture,
                                    double *far = nullptr) {
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QImage expected(shot.size(), QImage::Format_ARGB32);
  expected.fill(shot.pixel(0, 0));
  {
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(expected.rect(), QPixmap(picture));
  }
  double total = 0;
  int farPixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb a = shot.pixel(x, y), b = expected.pixel(x, y);
      const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b));
      total += d;
      if (d > 3 * 64) ++farPixels;
    }
  const double pixels = qMax(1, shot.width() * shot.height());
  if (far) *far = shot.isNull() ? 1 : farPixels / pixels;
  return shot.isNull() ? 255 : total / (3.0 * pixels);
}

}  // namespace scaledpicture
