/*
 * Holds the shared list of registered pictures and the two helpers that create a filled image and
 * paint a top-to-bottom gradient over one.
 */
#include "painter.h"

#include <QLinearGradient>
#include <QPainter>

// The list is built on the first call, so a registration that runs during static initialisation
// finds it ready in any order of source files.
std::vector<SkinPicture> &skinPictures() {
  static std::vector<SkinPicture> pictures;
  return pictures;
}

namespace skin {
QImage canvas(int w, int h, const QColor &fill) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

QImage verticalGradient(int w, int h, const QColor &top, const QColor &bottom) {
  QImage image = canvas(w, h);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(image.rect(), g);
  return image;
}
}  // namespace skin
