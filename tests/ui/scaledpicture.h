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
inline double differenceFromPicture(QWidget *widget, const QString &picture) {
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QImage expected(shot.size(), QImage::Format_ARGB32);
  expected.fill(shot.pixel(0, 0));
  {
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(expected.rect(), QPixmap(picture));
  }
  double total = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb a = shot.pixel(x, y), b = expected.pixel(x, y);
      total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    }
  return shot.isNull() ? 255 : total / (3.0 * shot.width() * shot.height());
}

}  // namespace scaledpicture
