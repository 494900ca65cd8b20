// Pictures of the login dialog.
#include "painter.h"

#include <QPainter>

namespace {
QImage loginBackground() {
  QImage image = skin::verticalGradient(428, 308, QColor(38, 52, 74), QColor(18, 24, 36));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(0, 0, 428, 30), QColor(24, 98, 168));
  // A lens ring as the emblem.
  p.setPen(QPen(QColor(255, 255, 255, 40), 10));
  p.drawEllipse(QPoint(360, 240), 48, 48);
  return image;
}
const SkinPictureRegistration reg(QStringLiteral("loginDlg_back.png"), loginBackground);
}  // namespace
