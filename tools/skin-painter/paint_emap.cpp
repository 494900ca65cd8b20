// Pictures of the e-map: hot-point icons, the view's pan and zoom buttons,
// the zoom slider, the overview's toggle, and a sample floor plan that the
// tests' gallery and the end-to-end check open as a map.
#include <QPainter>
#include <QPainterPath>

#include "painter.h"

namespace {
const QColor kInk(230, 235, 242);
const QColor kBlue(24, 98, 168);

QImage camera() {
  QImage image = skin::canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 170, 240));
  p.drawRoundedRect(QRectF(1, 4, 10, 8), 2, 2);
  // The horn starts where the body ends, at x = 11, and widens from 2 pixels to 7 at the right
  // edge.
  p.drawPolygon(QPolygonF({QPointF(11, 7), QPointF(15, 4.5), QPointF(15, 11.5), QPointF(11, 9)}));
  p.setBrush(kInk);
  p.drawEllipse(QPointF(6, 8), 2, 2);
  return image;
}

QImage alarmInput() {
  QImage image = skin::canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 90, 70));
  p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14), QPointF(1, 14)}));
  p.setBrush(kInk);
  // The stroke is 1.6 wide from 7.2, which centres it on x = 8, in line with the triangle's tip
  // and the dot below.
  p.drawRect(QRectF(7.2, 5, 1.6, 5));
  p.drawEllipse(QPointF(8, 12), 1, 1);
  return image;
}

QImage mapLink() {
  QImage image = skin::canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 200, 120), 1.5));
  p.setBrush(QColor(60, 120, 70));
  // The lower edge repeats the upper one 11.5 pixels further down, so the zigzag reads as a folded
  // sheet. A point moved on one edge needs its partner moved too.
  p.drawPolygon(
      QPolygonF({QPointF(1, 3), QPointF(5.5, 1.5), QPointF(10.5, 3), QPointF(15, 1.5),
                 QPointF(15, 13), QPointF(10.5, 14.5), QPointF(5.5, 13), QPointF(1, 14.5)}));
  return image;
}

// A 16 x 16 arrow button pointing along (dx, dy), or a plus/minus sign.
QImage arrow(int dx, int dy) {
  QImage image = skin::canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  // The origin goes to the middle of the icon before the rotation, otherwise the triangle would
  // swing round the top left corner and off the canvas.
  p.translate(8, 8);
  // The triangle is defined pointing up, and QPainter turns clockwise for positive angles: 90
  // points right, -90 left, 180 down. dx is tested first, so a diagonal would come out horizontal,
  // and (0, 0) would point up.
  p.rotate(dx > 0 ? 90 : dx < 0 ? -90 : dy > 0 ? 180 : 0);
  p.drawPolygon(QPolygonF({QPointF(0, -5), QPointF(5, 3), QPointF(-5, 3)}));
  return image;
}

QImage sign(bool plus) {
  QImage image = skin::canvas(16, 16);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  // Whole-pixel rectangles need no antialiasing. Each bar is 10 by 2 and centred on (8, 8): x runs
  // from 3 to 13 and y from 7 to 9.
  p.drawRect(3, 7, 10, 2);
  if (plus) p.drawRect(7, 3, 2, 10);
  return image;
}

QImage corner(bool topLeft) {
  QImage image = skin::canvas(15, 15, QColor(30, 38, 51, 200));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // The two triangles are half-turns of each other about the centre (7.5, 7.5), with the right
  // angle at (3, 3) or at (12, 12).
  if (topLeft)
    p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(12, 3), QPointF(3, 12)}));
  else
    p.drawPolygon(QPolygonF({QPointF(12, 12), QPointF(3, 12), QPointF(12, 3)}));
  return image;
}

// Rooms, corridors and doors of one floor, 800 x 600.
QImage floorPlan() {
  QImage image = skin::canvas(800, 600, QColor(236, 232, 222));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The faint 40-pixel grid is drawn first so that walls and labels lie over it.
  p.setPen(QPen(QColor(200, 196, 186), 1));
  for (int x = 0; x < 800; x += 40) p.drawLine(x, 0, x, 600);
  for (int y = 0; y < 600; y += 40) p.drawLine(0, y, 800, y);
  p.setPen(QPen(QColor(60, 64, 72), 6));
  p.setBrush(Qt::NoBrush);
  p.drawRect(30, 30, 740, 540);
  // Doorways are simply gaps between wall pieces: this wall stops at x = 330 and resumes at 410,
  // leaving 80 pixels, and the two dividers above it stop at y = 200, 60 short of it.
  p.drawLine(30, 260, 330, 260);
  p.drawLine(410, 260, 770, 260);
  p.drawLine(330, 30, 330, 200);
  p.drawLine(550, 30, 550, 200);
  p.drawLine(260, 340, 260, 570);
  p.drawLine(520, 340, 520, 570);
  p.drawLine(30, 340, 200, 340);
  p.drawLine(300, 340, 770, 340);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(18);
  p.setFont(font);
  p.setPen(QColor(90, 94, 104));
  // Each label is centred in a rectangle that repeats the wall coordinates, for example Office
  // from x = 330 to 330 + 220 = 550. Moving a wall means changing its labels' rectangles as well.
  p.drawText(QRect(30, 30, 300, 230), Qt::AlignCenter, QStringLiteral("Lobby"));
  p.drawText(QRect(330, 30, 220, 230), Qt::AlignCenter, QStringLiteral("Office"));
  p.drawText(QRect(550, 30, 220, 230), Qt::AlignCenter, QStringLiteral("Server room"));
  p.drawText(QRect(30, 260, 740, 80), Qt::AlignCenter, QStringLiteral("Corridor"));
  p.drawText(QRect(30, 340, 230, 230), Qt::AlignCenter, QStringLiteral("Store"));
  p.drawText(QRect(260, 340, 260, 230), Qt::AlignCenter, QStringLiteral("Workshop"));
  p.drawText(QRect(520, 340, 250, 230), Qt::AlignCenter, QStringLiteral("Loading bay"));
  return image;
}

// These objects are built during static initialisation, and each hands over a path with a
// function, not a painted picture. Nothing refers to them by name, so this source has to be linked
// in directly; a linker may drop an unreferenced member of a static library.
const SkinPictureRegistration r1(QStringLiteral("images/map_camera.png"), camera);
const SkinPictureRegistration r2(QStringLiteral("images/map_Alarm.png"), alarmInput);
const SkinPictureRegistration r3(QStringLiteral("images/map_scene.png"), mapLink);
// The drawing function is called without arguments, so those that take parameters are wrapped in a
// lambda that fixes them.
const SkinPictureRegistration r4(QStringLiteral("images/up.png"), [] { return arrow(0, -1); });
const SkinPictureRegistration r5(QStringLiteral("images/down.png"), [] { return arrow(0, 1); });
const SkinPictureRegistration r6(QStringLiteral("images/left.png"), [] { return arrow(-1, 0); });
const SkinPictureRegistration r7(QStringLiteral("images/right.png"), [] { return arrow(1, 0); });
const SkinPictureRegistration r8(QStringLiteral("images/larger.png"), [] { return sign(true); });
const SkinPictureRegistration r9(QStringLiteral("images/smaller.png"), [] { return sign(false); });
const SkinPictureRegistration r10(QStringLiteral("images/groove.png"), [] {
  return skin::verticalGradient(10, 131, kBlue, QColor(30, 38, 51));
});
const SkinPictureRegistration r11(QStringLiteral("images/block.png"),
                                  [] { return skin::canvas(20, 9, kInk); });
const SkinPictureRegistration r12(QStringLiteral("images/topleft.png"),
                                  [] { return corner(true); });
const SkinPictureRegistration r13(QStringLiteral("images/bottomright.png"),
                                  [] { return corner(false); });
const SkinPictureRegistration r14(QStringLiteral("samples/floorplan.png"), floorPlan);
}  // namespace
