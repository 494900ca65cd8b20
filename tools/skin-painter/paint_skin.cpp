// Pictures of the shared skin: the button picture sets of PicSetting.Conf,
// the icons of IconSetting.Conf (status icons of the device tree and the
// page icons). One flat look with the video-window library: slate ink,
// light plates, a blue plate when hovered, pressed or checked.
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>

#include "painter.h"

namespace {
// One palette serves both the button sets and the icons, so changing a colour here changes many
// pictures at once. kBlue, for instance, is the ink of hovered plates, the frame of checked ones,
// the track of a switched-on toggle and the colour of several page icons.
const QColor kInk(52, 64, 82);
const QColor kBlue(24, 98, 168);
const QColor kInkDisabled(160, 168, 180);
const QColor kPlate(228, 232, 238);
const QColor kPlateBorder(183, 192, 204);
const QColor kPlateHover(207, 224, 245);
const QColor kPlateDisabled(238, 240, 243);
const QColor kGreen(46, 160, 90);
const QColor kRed(214, 48, 49);
const QColor kAmber(230, 150, 30);
const QColor kGray(150, 158, 170);

using Glyph = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// The round cap carries a line half the pen width past each end point, so strokes that run edge to
// edge spill slightly out of the glyph's box. The callers' margins around the box leave room for
// that. The same cap makes a single drawPoint come out as a round dot.
QPen pen(const QColor &c, double width) {
  return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- Glyphs: drawn into a square box in one colour -------------------------

void glyphNone(QPainter &, const QRectF &, const QColor &) {}

// Like the other glyphs, this sets the pen or brush it needs and does not restore them. Code that
// paints after a glyph call has to set its own pen and brush again.
void glyphMinus(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.height() * 0.16));
  p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

void glyphPlus(QPainter &p, const QRectF &r, const QColor &c) {
  // The vertical bar has no setPen of its own. It is drawn with the pen that glyphMinus leaves
  // behind, which keeps both bars equally thick.
  glyphMinus(p, r, c);
  p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
}

void glyphCross(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.height() * 0.14));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

void glyphSquare(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.height() * 0.12));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

// Each square is three quarters of the box wide, one pushed to the top right and one to the bottom
// left. With no brush set, both outlines show in full where they overlap.
void glyphTwoSquares(QPainter &p, const QRectF &r, const QColor &c) {
  const double d = r.width() * 0.25;
  p.setPen(pen(c, r.height() * 0.1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(d, 0, 0, -d));
  p.drawRect(r.adjusted(0, d, -d, 0));
}

// The bars lie at 15, 50 and 85 percent of the height, so they are evenly spaced about the middle.
void glyphMenu(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.height() * 0.13));
  for (double f : {0.15, 0.5, 0.85}) {
    const double y = r.top() + r.height() * f;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
}

// The body takes the left 68 percent of the width and the middle half of the height. The lens is a
// triangle with its tip on the body's right edge, widening to the edge of the box. The corner
// radius is in pixels and does not scale with the box.
void glyphCamera(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const QRectF body(r.left(), r.top() + r.height() * 0.25, r.width() * 0.68, r.height() * 0.5);
  p.drawRoundedRect(body, 1.5, 1.5);
  QPolygonF lens;
  lens << QPointF(body.right(), r.center().y()) << QPointF(r.right(), body.top())
       << QPointF(r.right(), body.bottom());
  p.drawPolygon(lens);
}

void glyphDome(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.18));
  QPainterPath dome;
  const QRectF ball(r.left() + r.width() * 0.15, r.top() + r.height() * 0.05, r.width() * 0.7,
                    r.height() * 0.9);
  dome.moveTo(ball.left(), r.top() + r.height() * 0.4);
  // Qt measures arc angles counter-clockwise from three o'clock, so starting at 180 and sweeping
  // 180 follows the lower half of the ball from left to right.
  dome.arcTo(ball, 180, 180);
  dome.closeSubpath();
  p.drawPath(dome);
  // The lens is painted in white, not cut out, so it stays white whatever colour or background the
  // glyph gets.
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.62), r.width() * 0.12,
                r.width() * 0.12);
}

void glyphBox(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const QRectF body(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.6);
  p.drawRoundedRect(body, 1.5, 1.5);
  p.setBrush(Qt::white);
  // The dots sit at 20, 35 and 50 percent of the body's width, which leaves the right half plain.
  for (int i = 0; i < 3; ++i)
    p.drawEllipse(QPointF(body.left() + body.width() * (0.2 + 0.15 * i), body.center().y()),
                  r.width() * 0.06, r.width() * 0.06);
}

void glyphFolder(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath folder;
  // The outline runs clockwise from the tab's top left corner. The slope between 40 and 50 percent
  // of the width joins the tab to the lower top edge of the folder.
  folder.moveTo(r.left(), r.top() + r.height() * 0.15);
  folder.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.15);
  folder.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.3);
  folder.lineTo(r.right(), r.top() + r.height() * 0.3);
  folder.lineTo(r.right(), r.bottom() - r.height() * 0.1);
  folder.lineTo(r.left(), r.bottom() - r.height() * 0.1);
  folder.closeSubpath();
  p.drawPath(folder);
}

void glyphBell(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath bell;
  bell.moveTo(r.left() + r.width() * 0.1, r.top() + r.height() * 0.78);
  bell.quadTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.6, r.left() + r.width() * 0.22,
              r.top() + r.height() * 0.4);
  // Both control points lie on the top edge of the box, but the curve does not reach them: its
  // highest point is at 10 percent of the height. Left and right use the same 22 percent inset, so
  // a change on one side needs the same change on the other.
  bell.cubicTo(r.left() + r.width() * 0.22, r.top(), r.right() - r.width() * 0.22, r.top(),
               r.right() - r.width() * 0.22, r.top() + r.height() * 0.4);
  bell.quadTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.6, r.right() - r.width() * 0.1,
              r.top() + r.height() * 0.78);
  bell.closeSubpath();
  p.drawPath(bell);
  p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.1), r.width() * 0.12,
                r.width() * 0.12);
}

void glyphBolt(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPolygonF bolt;
  // The six corners go down the left side to the tip at the bottom and back up the right side. The
  // two inner corners, at 58 and 40 percent of the height, make the kink.
  bolt << QPointF(r.left() + r.width() * 0.6, r.top())
       << QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.58)
       << QPointF(r.left() + r.width() * 0.48, r.top() + r.height() * 0.58)
       << QPointF(r.left() + r.width() * 0.38, r.bottom())
       << QPointF(r.right() - r.width() * 0.12, r.top() + r.height() * 0.4)
       << QPointF(r.left() + r.width() * 0.52, r.top() + r.height() * 0.4);
  p.drawPolygon(bolt);
}

void glyphDot(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(r);
}

// The sign chooses the mark inside the lens: zero leaves it empty, a negative value draws a minus
// and a positive value a plus. The horizontal bar is shared by both marks.
void glyphMagnifier(QPainter &p, const QRectF &r, const QColor &c, int sign) {
  const QRectF lens(r.left(), r.top(), r.width() * 0.68, r.height() * 0.68);
  p.setPen(pen(c, r.width() * 0.12));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(lens);
  // On the diagonal the rim lies about 0.354 of the lens width from the centre, so an offset of
  // 0.36 starts the handle on the rim and keeps it out of the glass.
  p.drawLine(lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36), r.bottomRight());
  // Cutting 30 percent from each side leaves the middle 40 percent of the lens for the mark, clear
  // of the rim.
  const QRectF inner = lens.adjusted(lens.width() * 0.3, lens.height() * 0.3, -lens.width() * 0.3,
                                     -lens.height() * 0.3);
  p.setPen(pen(c, r.width() * 0.09));
  if (sign != 0)
    p.drawLine(QPointF(inner.left(), inner.center().y()),
               QPointF(inner.right(), inner.center().y()));
  if (sign > 0)
    p.drawLine(QPointF(inner.center().x(), inner.top()),
               QPointF(inner.center().x(), inner.bottom()));
}

void glyphRings(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.width() * 0.1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r);
  p.setBrush(c);
  p.drawEllipse(r.center(), r.width() * 0.15, r.width() * 0.15);
}

// The opening is the hole's radius as a fraction of half the box width. It has to stay below 0.84,
// where the hole would meet the outer edge of the blades (0.42 of the width against a half width
// of 0.5).
void glyphAperture(QPainter &p, const QRectF &r, const QColor &c, double opening) {
  p.setPen(pen(c, r.width() * 0.1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const double inner = r.width() * 0.5 * opening;
  QPainterPath blades;
  blades.addEllipse(
      r.adjusted(r.width() * 0.08, r.width() * 0.08, -r.width() * 0.08, -r.width() * 0.08));
  // A QPainterPath fills by the odd-even rule unless told otherwise, so this second circle inside
  // the first becomes a hole and is not painted over.
  blades.addEllipse(r.center(), inner, inner);
  p.drawPath(blades);
}

void glyphGear(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const QPointF o = r.center();
  const double outer = r.width() * 0.5;
  const double mid = r.width() * 0.36;
  QPolygonF gear;
  // The 32 points are 11.25 degrees apart and change radius in pairs: 0 and 1 are outer, 2 and 3
  // are mid, 4 and 5 are outer again. Four points make one tooth and its gap, which gives eight
  // teeth.
  for (int i = 0; i < 32; ++i) {
    const double a = i * M_PI / 16;
    const double radius = (i / 2) % 2 ? mid : outer;
    gear << o + QPointF(std::cos(a) * radius, std::sin(a) * radius);
  }
  QPainterPath path;
  path.addPolygon(gear);
  // The hub circle lies inside the polygon, so the path's default odd-even fill leaves it open as
  // the axle hole.
  path.addEllipse(o, r.width() * 0.15, r.width() * 0.15);
  p.drawPath(path);
}

void glyphJump(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.width() * 0.12));
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(r.left(), r.bottom());
  // The stroke ends at 80 percent of the width while the head starts at 65 percent, so the round
  // cap disappears under the arrow head.
  arc.quadTo(r.left(), r.top() + r.height() * 0.3, r.right() - r.width() * 0.2,
             r.top() + r.height() * 0.3);
  p.drawPath(arc);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPolygonF head;
  head << QPointF(r.right(), r.top() + r.height() * 0.3)
       << QPointF(r.right() - r.width() * 0.35, r.top())
       << QPointF(r.right() - r.width() * 0.35, r.top() + r.height() * 0.6);
  p.drawPolygon(head);
}

void glyphStop(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(
      r.adjusted(r.width() * 0.1, r.width() * 0.1, -r.width() * 0.1, -r.width() * 0.1), 2, 2);
}

void glyphBlock(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.width() * 0.12));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r);
  // A circle's edge lies about 14.6 percent in from the corner of its box along the diagonal. An
  // inset of 15 percent therefore ends the bar on the ring.
  const double d = r.width() * 0.15;
  p.drawLine(r.topLeft() + QPointF(d, d), r.bottomRight() - QPointF(d, d));
}

void glyphWarning(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath tri;
  tri.moveTo(r.center().x(), r.top());
  tri.lineTo(r.right(), r.bottom());
  tri.lineTo(r.left(), r.bottom());
  tri.closeSubpath();
  p.drawPath(tri);
  // This white pen draws both parts of the exclamation mark. Its round cap turns the point below
  // the bar into a dot as wide as the bar.
  p.setPen(pen(Qt::white, r.width() * 0.1));
  p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.35),
             QPointF(r.center().x(), r.top() + r.height() * 0.68));
  p.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.85));
}

void glyphPin(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath pin;
  // The head takes its height from the width as well, so it stays a circle.
  const QRectF head(r.left() + r.width() * 0.15, r.top(), r.width() * 0.7, r.width() * 0.7);
  pin.moveTo(r.center().x(), r.bottom());
  // The arc starts at the lower left (215 degrees) and the negative sweep takes it clockwise over
  // the top to -35 degrees, the mirrored point at the lower right. arcTo first draws a line from
  // the tip to the arc's start, and closing the path draws the matching one back.
  pin.arcTo(head, 215, -250);
  pin.closeSubpath();
  pin.addEllipse(head.center(), head.width() * 0.2, head.width() * 0.2);
  // Odd-even filling makes the small circle in the head a hole.
  pin.setFillRule(Qt::OddEvenFill);
  p.drawPath(pin);
}

void glyphGrid(QPainter &p, const QRectF &r, const QColor &c, int cells) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const double gap = r.width() * 0.08;
  // The gaps between cells are taken off before dividing, so the cells fill the box exactly. With
  // two cells in a 19.2 pixel box the gap is 1.536 and each cell is 8.832 wide. One cell has no
  // gap and covers the whole box.
  const double w = (r.width() - gap * (cells - 1)) / cells;
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
      p.drawRect(QRectF(r.left() + x * (w + gap), r.top() + y * (w + gap), w, w));
}

void glyphDisk(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath disk;
  disk.addRoundedRect(r, 2, 2);
  disk.addRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.32));
  disk.addRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55, r.width() * 0.6,
                      r.height() * 0.35));
  // Both rectangles lie within the rounded outline, so the odd-even rule turns them into openings
  // that show the background.
  disk.setFillRule(Qt::OddEvenFill);
  p.drawPath(disk);
}

// The bars stop at half the width, and the plus starts at 55 percent in the lower right. glyphPlus
// sets a pen of its own, scaled to its smaller box.
void glyphListPlus(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.height() * 0.1));
  for (double f : {0.15, 0.45, 0.75}) {
    const double y = r.top() + r.height() * f;
    p.drawLine(QPointF(r.left(), y), QPointF(r.left() + r.width() * 0.5, y));
  }
  glyphPlus(p,
            QRectF(r.left() + r.width() * 0.55, r.top() + r.height() * 0.45, r.width() * 0.45,
                   r.height() * 0.45),
            c);
}

void glyphCameraPlus(QPainter &p, const QRectF &r, const QColor &c) {
  // In this reduced box the camera's filled shape covers 20 to 60 percent of the full height, so
  // the plus, which starts at 60 percent, sits just below it.
  glyphCamera(p, QRectF(r.left(), r.top(), r.width() * 0.8, r.height() * 0.8), c);
  glyphPlus(p,
            QRectF(r.left() + r.width() * 0.6, r.top() + r.height() * 0.6, r.width() * 0.4,
                   r.height() * 0.4),
            c);
}

void glyphChevron(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(pen(c, r.height() * 0.14));
  QPolygonF v;
  v << QPointF(r.left(), r.top() + r.height() * 0.3)
    << QPointF(r.center().x(), r.bottom() - r.height() * 0.3)
    << QPointF(r.right(), r.top() + r.height() * 0.3);
  // A polyline is neither closed nor filled, so the chevron stays an open V whatever brush is set.
  p.drawPolyline(v);
}

// ---- Button picture sets --------------------------------------------------

// State 0 normal, 1 hover, 2 pressed, 3 disabled; 4-7 the same, checked.
// Text over a plate is dark or blue in every state (the skin's FontHover and
// FontPress are blues, used over the pressed and checked plates alike), so
// every plate is light; checked plates carry a blue frame.
QImage plateButton(int w, int h, int state, const Glyph &glyph) {
  QImage image = skin::canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // State 6, for example, splits into checked and base 2, the pressed look. The base cases below
  // replace plate and ink, but hover and pressed leave the border alone, so a checked button keeps
  // its blue frame.
  const bool checked = state >= 4;
  const int base = state % 4;
  const QColor kPlateChecked(214, 229, 248);
  QColor plate = checked ? kPlateChecked : kPlate;
  QColor border = checked ? kBlue : kPlateBorder;
  QColor ink = checked ? kBlue : kInk;
  if (base == 1) {
    plate = kPlateHover;
    ink = kBlue;
  } else if (base == 2) {
    plate = QColor(169, 198, 234);
    ink = kBlue.darker(130);
  } else if (base == 3) {
    plate = kPlateDisabled;
    // A disabled checked button still differs from an unchecked one: its frame is grey but remains
    // two pixels wide.
    border = checked ? kInkDisabled : kPlateBorder;
    ink = kInkDisabled;
  }
  const double frame = checked ? 2 : 1;
  p.setPen(QPen(border, frame));
  p.setBrush(plate);
  // A stroke is centred on its outline, so the rectangle is moved in by half the frame. For a
  // width of 90 and a frame of 2 it runs from 1 to 89, and the stroke covers 0 to 90 without being
  // clipped.
  p.drawRoundedRect(QRectF(frame / 2, frame / 2, w - frame, h - frame), 4, 4);
  // The glyph gets a centred square of half the shorter side: a 24 x 24 button has a 12 pixel box
  // at offset 6.
  const double side = std::min(w, h) * 0.5;
  glyph(p, QRectF((w - side) / 2, (h - side) / 2, side, side), ink);
  return image;
}

// Title-bar buttons sit on the dark top band: light ink, a plate on hover.
QImage bandButton(int w, int h, int state, const Glyph &glyph, bool danger) {
  QImage image = skin::canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Only the base state counts here, so checked states 4 to 7 look like 0 to 3 unless the caller
  // passes a different glyph for them.
  const int base = state % 4;
  QColor ink(230, 235, 242);
  if (base == 1 || base == 2) {
    // The danger variant turns red on hover and darker red when pressed. The other one lays white
    // at alpha 40 of 255 on hover, a faint tint, and solid blue when pressed.
    p.fillRect(image.rect(), danger ? (base == 1 ? kRed : kRed.darker(120))
                                    : (base == 1 ? QColor(255, 255, 255, 40) : kBlue));
    ink = Qt::white;
  } else if (base == 3) {
    ink = QColor(120, 130, 145);
  }
  const double side = std::min(w, h) * 0.34;
  glyph(p, QRectF((w - side) / 2, (h - side) / 2, side, side), ink);
  return image;
}

// Uses the same 0 to 7 numbering as the plates, with states from 4 up meaning on. A disabled
// switch has the same grey track on or off, so only the knob's place tells the two apart.
QImage toggle(int w, int h, int state) {
  QImage image = skin::canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = state >= 4;
  const int base = state % 4;
  QColor track = on ? kBlue : kGray;
  if (base == 1)
    track = track.lighter(115);
  else if (base == 2)
    track = track.darker(115);
  else if (base == 3)
    track = kPlateBorder;
  p.setPen(Qt::NoPen);
  p.setBrush(track);
  // Dividing by 2.0 keeps the half pixel for odd heights: a 17 pixel high switch gets a radius of
  // 7.5, which makes its ends full half circles.
  p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), (h - 2) / 2.0, (h - 2) / 2.0);
  p.setBrush(Qt::white);
  // The knob keeps 3 pixels clear above, below and at its end of the track. At 40 x 20 it is 14
  // wide and stands at x 3 when off and at x 23 when on.
  const double knob = h - 6;
  p.drawEllipse(QRectF(on ? w - 3 - knob : 3, 3, knob, knob));
  return image;
}

// The states differ from the plates' numbering: 0 is normal, 1 hover, 2 checked and 3 disabled, in
// the order of kTitleStates in Registrar. The type selects the glyph on the left.
QImage itemTitle(int type, int state) {
  const int w = 240, h = 34;
  QImage image = skin::canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor band = kPlate;
  QColor ink = kInk;
  if (state == 1) {
    band = kPlateHover;
    ink = kBlue;
  } else if (state == 2) {
    band = kBlue;
    ink = Qt::white;
  } else if (state == 3) {
    band = kPlateDisabled;
    ink = kInkDisabled;
  }
  p.fillRect(image.rect(), band);
  p.fillRect(QRect(0, h - 1, w, 1), kPlateBorder);
  static const Glyph kTypeGlyphs[] = {glyphBox, glyphCamera, glyphBell, glyphGear};
  // The remainder keeps a type of 4 or more inside the four-entry table. The 16 pixel box at y 9
  // is centred in the 34 pixel band.
  kTypeGlyphs[type % 4](p, QRectF(10, 9, 16, 16), ink);
  glyphChevron(p, QRectF(w - 22, 13, 10, 8), ink);
  return image;
}

// The pad's circles are centred on (R, R), R the outer radius, as the
// direction buttons' masks expect (PicSetting.Conf PTZ_DIRECTION).
constexpr int kPadOuterRadius = 63;
// The hub is drawn with this radius, and the sector borders start at it.
constexpr int kPadInnerRadius = 26;

QImage ptzPad(int state) {
  // The extra pixel gives the centre a column and a row of its own: the side is 127, with 63
  // pixels on either side of pixel 63.
  const int side = 2 * kPadOuterRadius + 1;
  QImage image = skin::canvas(side, side);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor ring = kPlate, ink = kInk, hub = Qt::white;
  if (state == 1) {
    ring = kPlateHover;
    ink = kBlue;
    hub = kPlateHover.lighter(106);
  } else if (state == 2) {
    ring = kBlue;
    ink = Qt::white;
    hub = kBlue.darker(110);
  } else if (state == 3) {
    ring = kPlateDisabled;
    ink = kInkDisabled;
    hub = kPlateDisabled;
  }
  const QPointF o(kPadOuterRadius, kPadOuterRadius);
  p.setPen(QPen(kPlateBorder, 1));
  p.setBrush(ring);
  // Half a pixel less than the outer radius keeps the one pixel outline from reaching beyond that
  // radius.
  p.drawEllipse(o, kPadOuterRadius - 0.5, kPadOuterRadius - 0.5);
  // Sector borders half-way between the directions.
  for (int i = 0; i < 8; ++i) {
    // With y growing downwards, sine for x and minus cosine for y turn the angle clockwise from
    // straight up. The first border, at 22.5 degrees, thus falls between the up and the upper
    // right arrow.
    const double a = (22.5 + 45 * i) * M_PI / 180;
    p.drawLine(o + QPointF(std::sin(a), -std::cos(a)) * kPadInnerRadius,
               o + QPointF(std::sin(a), -std::cos(a)) * (kPadOuterRadius - 1));
  }
  // The hub goes on after the borders and covers their inner ends. The border pen is still set, so
  // the hub gets the same outline as the ring.
  p.setBrush(hub);
  p.drawEllipse(o, kPadInnerRadius, kPadInnerRadius);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  for (int i = 0; i < 8; ++i) {
    // Saving and restoring around each arrow keeps translate and rotate from adding up over the
    // loop. The pen and brush set before the loop survive it and also paint the square in the
    // centre.
    p.save();
    p.translate(o);
    p.rotate(i * 45);
    // A dart notched at its back: a plain near-equilateral triangle turned
    // 45 degrees reads as pointing along the ring, not away from the centre.
    QPolygonF arrow;
    // The points are relative to the pad's centre, with the tip 57 pixels out and the back corners
    // at 42. That keeps the arrow between the hub at 26 and the edge at 63, so these numbers must
    // follow any change of the two radii.
    arrow << QPointF(0, -57) << QPointF(-6.5, -42) << QPointF(0, -46) << QPointF(6.5, -42);
    p.drawPolygon(arrow);
    p.restore();
  }
  // The centre button stops the movement: a small square.
  p.drawRoundedRect(QRectF(o.x() - 6, o.y() - 6, 12, 12), 2, 2);
  return image;
}

// The highlight band behind a hovered or current list row; the row's title
// is drawn over it in the skin's selected colour (blue).
QImage listRowBand() {
  QImage image = skin::canvas(248, 26, kPlateHover);
  QPainter p(&image);
  p.fillRect(QRect(0, 0, 3, 26), kBlue);
  return image;
}

// The heading band of a checkable accordion title: slate when off, blue when on.
QImage eladticBand(bool checked) {
  const QColor base = checked ? kBlue : QColor(96, 108, 126);
  QImage image = skin::verticalGradient(248, 24, base.lighter(110), base);
  QPainter p(&image);
  // The strip on the left edge shows the state a second time: yellow when checked, grey when not.
  p.fillRect(QRect(0, 0, 4, 24), checked ? QColor(255, 200, 60) : kInkDisabled);
  return image;
}

// Registers one picture for each of the four base states, and four more with a "c" name when
// checkable, drawn with states 4 to 7. With checkPicture there is a single "_check" picture, drawn
// as state 4. So "op_chk" yields eight files, from op_chk_normal.png to op_chk_cdisable.png.
void registerButtonSet(const QString &prefix, bool checkable, bool checkPicture,
                       std::function<QImage(int)> draw) {
  // The position of a name is the state number given to draw, so both lists must keep the order
  // normal, hover, pressed, disabled.
  static const char *kStates[] = {"normal", "hover", "click", "disable"};
  static const char *kChecked[] = {"cnormal", "chover", "cclick", "cdisable"};
  for (int s = 0; s < 4; ++s) {
    // The lambda holds its own copies of draw and s, because the parameter and the loop variable
    // are gone once this function returns.
    SkinPictureRegistration(QStringLiteral("buttons/%1_%2.png").arg(prefix, kStates[s]),
                            [draw, s] { return draw(s); });
    if (checkable)
      SkinPictureRegistration(QStringLiteral("buttons/%1_%2.png").arg(prefix, kChecked[s]),
                              [draw, s] { return draw(s + 4); });
  }
  if (checkPicture)
    SkinPictureRegistration(QStringLiteral("buttons/%1_check.png").arg(prefix),
                            [draw] { return draw(4); });
}

// ---- Icons ----------------------------------------------------------------

QImage icon(int side, const QColor &colour, const Glyph &glyph, const QColor &badge = QColor()) {
  QImage image = skin::canvas(side, side);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A margin of a tenth on each side leaves a 20 pixel icon a 16 pixel box starting at 2.
  const double m = side * 0.1;
  glyph(p, QRectF(m, m, side - 2 * m, side - 2 * m), colour);
  // The default QColor() is invalid and stands for no badge. A badge covers the glyph's lower
  // right, and its white rim sets it off from the ink. Pen and brush are set here because the
  // glyph has changed them.
  if (badge.isValid()) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(badge);
    p.drawEllipse(QPointF(side * 0.78, side * 0.78), side * 0.2, side * 0.2);
  }
  return image;
}

void registerIcon(const QString &file, std::function<QImage()> draw) {
  SkinPictureRegistration(QStringLiteral("icons/") + file, std::move(draw));
}

// The storage plan's week table behind its bars: an hour scale over seven
// day rows, one column per hour. Its geometry is the table's: the day runs
// over 539 px from x 36, the rows are 30 px high from y 27.
QImage weekScheduleBack() {
  constexpr int kLeft = 36, kSpan = 539, kTop = 27, kRow = 30, kDays = 7;
  QImage image = skin::canvas(650, 265, QColor(250, 251, 253));
  QPainter p(&image);
  p.fillRect(QRect(kLeft, kTop, kSpan, kRow * kDays), Qt::white);
  // Tints every second row, starting with the second, so three of the seven rows are shaded.
  for (int d = 1; d < kDays; d += 2)
    p.fillRect(QRect(kLeft, kTop + kRow * d, kSpan, kRow), QColor(243, 246, 250));
  QFont font = p.font();
  // A size in pixels keeps the labels fitting this fixed layout whatever the screen's resolution;
  // a point size would vary with it.
  font.setPixelSize(10);
  p.setFont(font);
  for (int h = 0; h <= 24; ++h) {
    // Multiplying before the integer division spreads the rounding over the day: hour 1 is at 36 +
    // 22 and hour 24 exactly at 36 + 539. Dividing first would give 22 pixels an hour and end 11
    // pixels short.
    const int x = kLeft + h * kSpan / 24;
    // The line pen is set on each pass because the label code below switches it to ink. Every
    // sixth hour gets the darker line.
    p.setPen(h % 6 == 0 ? kPlateBorder : QColor(226, 231, 238));
    p.drawLine(x, kTop, x, kTop + kRow * kDays);
    // Every hour has a line, but only even hours get a number, since a 24 pixel label box is wider
    // than one column.
    if (h % 2 != 0) continue;
    p.setPen(kInk);
    p.drawText(QRect(x - 12, 8, 24, 16), Qt::AlignCenter, QString::number(h));
  }
  p.setPen(kPlateBorder);
  // The frame comes last so that it covers the ends of the hour lines. No brush was set on this
  // painter, so drawRect draws only the outline and leaves the table visible.
  p.drawRect(QRect(kLeft, kTop, kSpan, kRow * kDays));
  return image;
}

// Constructing the single object below registers all the pictures of this file. What is handed
// over is a function that draws, not an image. weekScheduleBack paints text, for which Qt needs a
// QGuiApplication, so that function must not run during static initialisation.
struct Registrar {
  Registrar() {
    using namespace std::placeholders;
    // Operation buttons with text: the glyph is left out.
    const auto textPlate = [](int w, int h) {
      // Width and height are captured by value because the returned function outlives this call.
      return [w, h](int s) { return plateButton(w, h, s, glyphNone); };
    };
    registerButtonSet("op_chk", true, false, textPlate(90, 28));
    registerButtonSet("op_minichk", true, false, textPlate(64, 24));
    registerButtonSet("op_btn", false, false, textPlate(90, 28));
    registerButtonSet("login_chk", true, false, textPlate(81, 31));
    registerButtonSet("login_btn", false, false, textPlate(81, 31));
    // The message box's OK and Cancel: normal, hover (also focus) and pressed.
    const char *kBoxStates[] = {"normal", "hover", "press"};
    // These files end in "press" where registerButtonSet would write "click", and they have no
    // disabled picture, so they are registered by hand.
    for (int s = 0; s < 3; ++s)
      SkinPictureRegistration(QStringLiteral("buttons/sys_bdbtn_%1.png").arg(kBoxStates[s]),
                              [s] { return plateButton(81, 31, s, glyphNone); });
    // Not checkable but with a check picture: a weekday button has just one checked look,
    // weekday_check.png.
    registerButtonSet("weekday", false, true, textPlate(36, 24));
    registerButtonSet("sys_min", false, false,
                      [](int s) { return bandButton(32, 32, s, glyphMinus, false); });
    registerButtonSet("sys_close", false, false,
                      [](int s) { return bandButton(32, 32, s, glyphCross, true); });
    registerButtonSet("sys_max", true, false, [](int s) {
      // bandButton paints checked states like unchecked ones, so the glyph alone tells them apart:
      // two squares when checked, one square otherwise.
      return bandButton(32, 32, s, s >= 4 ? Glyph(glyphTwoSquares) : Glyph(glyphSquare), false);
    });
    // The same glyph serves all eight states, so each checked picture of this set equals its
    // unchecked one.
    registerButtonSet("sys_menu", true, false,
                      [](int s) { return bandButton(32, 32, s, glyphMenu, false); });
    registerButtonSet("onoff", true, false, [](int s) { return toggle(40, 20, s); });
    registerButtonSet("ptz_add", false, false,
                      [](int s) { return plateButton(20, 20, s, glyphPlus); });
    registerButtonSet("ptz_del", false, false,
                      [](int s) { return plateButton(20, 20, s, glyphMinus); });
    registerButtonSet("slider_add", false, false,
                      [](int s) { return plateButton(16, 16, s, glyphPlus); });
    registerButtonSet("slider_del", false, false,
                      [](int s) { return plateButton(16, 16, s, glyphMinus); });
    registerButtonSet("bus_addcamera", false, false,
                      [](int s) { return plateButton(24, 24, s, glyphCameraPlus); });
    registerButtonSet("bus_addtour", false, false,
                      [](int s) { return plateButton(24, 24, s, glyphListPlus); });
    // Here index 2 means checked, not pressed. The order has to match the state tests in itemTitle
    // and ptzPad, which both use this list.
    static const char *kTitleStates[] = {"normal", "hover", "checked", "disable"};
    // Four types by four states make 16 files, from itemtitle0_normal.png to
    // itemtitle3_disable.png.
    for (int type = 0; type < 4; ++type)
      for (int s = 0; s < 4; ++s)
        SkinPictureRegistration(
            QStringLiteral("buttons/itemtitle%1_%2.png").arg(type).arg(kTitleStates[s]),
            [type, s] { return itemTitle(type, s); });
    for (int s = 0; s < 4; ++s)
      SkinPictureRegistration(QStringLiteral("buttons/ptzpad_%1.png").arg(kTitleStates[s]),
                              [s] { return ptzPad(s); });

    // Status icons of the device tree: the kind's glyph, coloured by state;
    // a device that is online, recorder or IP camera, carries the green dot.
    registerIcon("mw_area.png", [] { return icon(16, kAmber, glyphFolder); });
    registerIcon("mw_dvrconnected.png", [] { return icon(16, kInk, glyphBox, kGreen); });
    registerIcon("mw_dvrdisconnected.png", [] { return icon(16, kGray, glyphBox); });
    registerIcon("mw_cameraconnected.png", [] { return icon(16, kInk, glyphCamera); });
    registerIcon("mw_cameardisconnected.png", [] { return icon(16, kGray, glyphCamera); });
    registerIcon("mw_camerarecord.png", [] { return icon(16, kInk, glyphCamera, kRed); });
    registerIcon("mw_ipc_norm.png", [] { return icon(16, kInk, glyphDome, kGreen); });
    registerIcon("mw_ipcdiscon.png", [] { return icon(16, kGray, glyphDome); });
    registerIcon("mw_ipc_open.png", [] { return icon(16, kBlue, glyphDome, kGreen); });
    registerIcon("mw_ipc_record.png", [] { return icon(16, kBlue, glyphDome, kRed); });
    registerIcon("mw_alarm_norm.png", [] { return icon(16, kInk, glyphBolt); });
    registerIcon("mw_alarm_open.png", [] { return icon(16, kAmber, glyphBolt); });
    registerIcon("mw_alarm.png", [] { return icon(16, kInk, glyphBell); });

    // Page icons.
    registerIcon("mw_ipc.png", [] { return icon(20, kInk, glyphDome); });
    // Flat, in the logo's own colour, and taller than the strip: the strip
    // repeats its background picture, and a gradient shorter than the strip
    // showed its light top again as a band under the title.
    registerIcon("mw_titleback.png", [] { return skin::canvas(8, 64, QColor(30, 38, 51)); });
    registerIcon("mw_warning_tip.png", [] { return icon(48, kAmber, glyphWarning); });
    registerIcon("mw_map.png", [] { return icon(20, kBlue, glyphPin); });
    registerIcon("mw_close_white.png", [] { return icon(16, Qt::white, glyphCross); });
    registerIcon("mw_close_gray.png", [] { return icon(16, kGray, glyphCross); });
    registerIcon("mw_camera_gray.png", [] { return icon(20, kGray, glyphCamera); });
    registerIcon("mw_eladtic.png", [] { return eladticBand(false); });
    registerIcon("mw_eladticck.png", [] { return eladticBand(true); });
    // glyphMagnifier takes a fourth argument that a Glyph does not have. The bind passes painter,
    // box and colour through and fixes the sign; the aperture and grid icons fill in their extra
    // argument the same way.
    registerIcon("mw_search.png",
                 [] { return icon(20, kInk, std::bind(glyphMagnifier, _1, _2, _3, 0)); });
    registerIcon("mw_zoomin.png",
                 [] { return icon(20, kInk, std::bind(glyphMagnifier, _1, _2, _3, 1)); });
    registerIcon("mw_zoomout.png",
                 [] { return icon(20, kInk, std::bind(glyphMagnifier, _1, _2, _3, -1)); });
    registerIcon("mw_zoom.png",
                 [] { return icon(20, kBlue, std::bind(glyphMagnifier, _1, _2, _3, 0)); });
    registerIcon("mw_focus.png", [] { return icon(20, kInk, glyphRings); });
    // In the 16 pixel box of this icon an opening of 0.55 gives a hole of 4.4 pixels radius; the
    // narrow one, at 0.25, has 2 pixels.
    registerIcon("mw_aperture.png",
                 [] { return icon(20, kInk, std::bind(glyphAperture, _1, _2, _3, 0.55)); });
    registerIcon("mw_aperture_narrow.png",
                 [] { return icon(20, kInk, std::bind(glyphAperture, _1, _2, _3, 0.25)); });
    registerIcon("mw_config.png", [] { return icon(20, kInk, glyphGear); });
    registerIcon("mw_preset_jump.png", [] { return icon(20, kInk, glyphJump); });
    // The on/off switches of the PTZ pad and the tour list are 31 x 17
    // buttons that show these as their background.
    registerIcon("mw_on.png", [] { return toggle(31, 17, 4); });
    registerIcon("mw_off.png", [] { return toggle(31, 17, 0); });
    // The same two pictures as mw_on.png and mw_off.png, registered under a second pair of names.
    registerIcon("on.png", [] { return toggle(31, 17, 4); });
    registerIcon("off.png", [] { return toggle(31, 17, 0); });
    registerIcon("mw_snapshot.png", [] { return icon(20, kInk, glyphCamera); });
    registerIcon("mw_stop.png", [] { return icon(20, kRed, glyphStop); });
    registerIcon("mw_block.png", [] { return icon(20, kRed, glyphBlock); });
    registerIcon("mw_slideblock.png", [] { return icon(12, kBlue, glyphDot); });
    registerIcon("mw_alarmnotify.png", [] { return icon(20, kRed, glyphBell); });
    // The last argument is the number of cells along one side, so 1 draws a single square and 2
    // draws four.
    registerIcon("mw_div1.png", [] { return icon(24, kInk, std::bind(glyphGrid, _1, _2, _3, 1)); });
    registerIcon("mw_div4.png", [] { return icon(24, kInk, std::bind(glyphGrid, _1, _2, _3, 2)); });
    registerIcon("mw_color_line.png", [] { return skin::canvas(2, 16, QColor(64, 140, 214)); });
    registerIcon("mw_storeplanback.png", weekScheduleBack);
    registerIcon("mw_save.png", [] { return icon(20, kInk, glyphDisk); });
    registerIcon("mw_save_pressed.png", [] { return icon(20, kBlue, glyphDisk); });
    registerIcon("bus_subitem.png", listRowBand);
  }
};
// This must stay below the colours: objects in one source file are initialised in order of
// definition, so the palette is ready by the time the constructor runs.
const Registrar registrar;
}  // namespace
