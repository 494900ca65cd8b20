// Pictures of the main window frame: the title band, the logo and the
// plain dialog button.
#include <QPainter>

#include "painter.h"

namespace {
QImage topBand() { return skin::verticalGradient(8, 48, QColor(36, 110, 180), QColor(30, 38, 51)); }

// The logo at the left of the title strip; its left part opens the
// version dialog.
QImage logo() {
  QImage image = skin::canvas(400, 40, QColor(30, 38, 51));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(QPen(QColor(24, 98, 168), 4));
  p.setBrush(Qt::NoBrush);
  // The 4-pixel pen is centred on radius 11, so the ring covers radii 9 to 13 and leaves a gap of
  // 4.5 round the inner dot.
  p.drawEllipse(QPointF(22, 20), 11, 11);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 235, 242));
  p.drawEllipse(QPointF(22, 20), 4.5, 4.5);
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(18);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(230, 235, 242));
  // This box runs to x = 132 but the subtitle starts at 112, so the title has about 70 pixels
  // before the two texts meet; a longer name or larger font needs the subtitle moved.
  p.drawText(QRect(42, 0, 90, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Zorv3"));
  QFont sub(QStringLiteral("DejaVu Sans"));
  sub.setPixelSize(11);
  p.setFont(sub);
  p.setPen(QColor(150, 165, 185));
  p.drawText(QRect(112, 0, 280, 40), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("Video Surveillance Client"));
  return image;
}

QImage dialogButton(const QColor &fill, const QColor &border) {
  QImage image = skin::canvas(80, 28);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(border);
  p.setBrush(fill);
  // The half-pixel inset centres the one-pixel border on the outermost pixels: it runs from 0.5 to
  // 79.5 across the 80 columns, so the straight edges stay sharp.
  p.drawRoundedRect(QRectF(0.5, 0.5, 79, 27), 4, 4);
  return image;
}

const SkinPictureRegistration reg(QStringLiteral("main_band.png"), topBand);
const SkinPictureRegistration regLogo(QStringLiteral("DEZErerAdod.uze"), logo);
// The three states share one shape and differ only in colour; hover and press also share the
// border and are told apart by the fill.
const SkinPictureRegistration regBtn1(QStringLiteral("buttons/sys_bdbtn_normal.png"), [] {
  return dialogButton(QColor(228, 232, 238), QColor(183, 192, 204));
});
const SkinPictureRegistration regBtn2(QStringLiteral("buttons/sys_bdbtn_hover.png"), [] {
  return dialogButton(QColor(207, 224, 245), QColor(24, 98, 168));
});
const SkinPictureRegistration regBtn3(QStringLiteral("buttons/sys_bdbtn_press.png"), [] {
  return dialogButton(QColor(169, 198, 234), QColor(24, 98, 168));
});
}  // namespace
