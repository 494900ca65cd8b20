// Pictures of the video-window library: pane background, bar icons,
// split and playback buttons in their states, PTZ cursors and the time-line thumb.
// One flat look: slate glyphs, a blue hover/press plate, white on blue when checked.
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cmath>
#include <vector>

#include "painter.h"

namespace {
// Glyph functions get no button state, only an ink colour, and gPlayPause, gClip and gCross read
// the state back from it. White means checked, and gCross also compares with kInk and
// kInkDisabled, so these values have to stay distinct from each other and from white.
const QColor kInk(52, 64, 82);
const QColor kInkHover(24, 98, 168);
const QColor kInkDisabled(160, 168, 180);
const QColor kPlateHover(207, 224, 245);
const QColor kPlatePressed(169, 198, 234);
const QColor kPlateChecked(24, 98, 168);
const QColor kRed(214, 48, 49);

using Glyph = void (*)(QPainter &, const QRectF &, const QColor &);

// Button states: 0 normal, 1 hover, 2 pressed, 3 disabled; +4 checked.
QImage button(int w, int h, Glyph glyph, int state) {
  QImage image = skin::canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The state splits into a checked flag and a base look: 6 is checked and pressed, 7 is checked
  // and disabled.
  const bool checked = state >= 4;
  const int base = state % 4;
  QColor plate = Qt::transparent;
  QColor ink = kInk;
  if (checked) {
    // Checked hover and checked pressed get the same darker plate, so those two pictures look
    // alike. The ink is white in all four checked states, which the glyphs rely on.
    plate = base == 3 ? kInkDisabled : (base == 0 ? kPlateChecked : kInkHover.darker(110));
    ink = Qt::white;
  } else if (base == 1) {
    plate = kPlateHover;
    ink = kInkHover;
  } else if (base == 2) {
    plate = kPlatePressed;
    ink = kInkHover.darker(130);
  } else if (base == 3) {
    ink = kInkDisabled;
  }
  const QRectF r(0.5, 0.5, w - 1, h - 1);
  // Unchecked normal and unchecked disabled keep the transparent plate, and only the glyph is
  // drawn for them.
  if (plate.alpha()) {
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(r, 4, 4);
  }
  // The glyph gets the plate's box less a fifth of the button size on each side: for 27 x 27 that
  // is 26 - 2 * 5.4 = 15.2 pixels square.
  glyph(p, r.adjusted(w * 0.2, h * 0.2, -w * 0.2, -h * 0.2), ink);
  return image;
}

// The painter is left without a pen and with this brush, so a caller that draws on afterwards has
// to set whatever else it needs.
void fillPolygon(QPainter &p, const QColor &c, std::initializer_list<QPointF> points) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF(QVector<QPointF>(points)));
}

// Split glyphs: a cells x cells grid and the big cells (column, row, span) it merges.
struct Cell {
  int c, r, k;
};
// The merged cells are drawn first and mark the grid squares they cover; the squares left over are
// then drawn singly. With 4 cells and one span of 3, nine of sixteen squares are covered and seven
// remain, which makes eight panes.
void splitGlyph(QPainter &p, const QRectF &r, const QColor &c, int cells,
                std::initializer_list<Cell> big) {
  // Two pixels are added on each side because the grid needs more room than other glyphs: a 26 x
  // 24 button gives 14.6 x 13.4, grown to 18.6 x 17.4.
  const QRectF box = r.adjusted(-2, -2, 2, 2);
  const double cw = box.width() / cells;
  const double ch = box.height() / cells;
  // One flag per grid square, stored row by row, so square (x, y) is at y * cells + x.
  std::vector<bool> covered(cells * cells, false);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const auto cell = [&](int col, int row, int k) {
    // Each block is drawn 0.6 inside its squares on every side, which leaves 1.2 between
    // neighbours and lines a merged block up with the single ones beside it.
    p.drawRect(QRectF(box.left() + col * cw + 0.6, box.top() + row * ch + 0.6, cw * k - 1.2,
                      ch * k - 1.2));
    // The index is not checked, so column plus span and row plus span must not exceed cells.
    for (int y = row; y < row + k; ++y)
      for (int x = col; x < col + k; ++x) covered[y * cells + x] = true;
  };
  for (const Cell &b : big) cell(b.c, b.r, b.k);
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
      if (!covered[y * cells + x]) cell(x, y, 1);
}

void g1(QPainter &p, const QRectF &r, const QColor &c) { splitGlyph(p, r, c, 1, {}); }
void g4(QPainter &p, const QRectF &r, const QColor &c) { splitGlyph(p, r, c, 2, {}); }
// A span of 2 in a 3 x 3 grid covers four squares and leaves five, hence six panes.
void g6(QPainter &p, const QRectF &r, const QColor &c) { splitGlyph(p, r, c, 3, {{0, 0, 2}}); }
void g8(QPainter &p, const QRectF &r, const QColor &c) { splitGlyph(p, r, c, 4, {{0, 0, 3}}); }
void g9(QPainter &p, const QRectF &r, const QColor &c) { splitGlyph(p, r, c, 3, {}); }
void g16(QPainter &p, const QRectF &r, const QColor &c) { splitGlyph(p, r, c, 4, {}); }
void gMore(QPainter &p, const QRectF &r, const QColor &c) {
  // The 5 x 5 grid takes the upper 60 per cent of the box, and the small triangle pointing down
  // goes below it.
  splitGlyph(p, QRectF(r.left(), r.top(), r.width(), r.height() * 0.6), c, 5, {});
  const double y = r.bottom() - 1;
  fillPolygon(p, c,
              {{r.center().x() - 4, y - 3}, {r.center().x() + 4, y - 3}, {r.center().x(), y + 2}});
}
void chevron(QPainter &p, const QRectF &r, const QColor &c, bool left) {
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // x0 is the side of the two open ends and x1 the side of the tip. Both lie a quarter of the
  // width in from the edges, so the chevron fills the middle half, and swapping them mirrors it.
  const double x0 = left ? r.right() - r.width() * 0.25 : r.left() + r.width() * 0.25;
  const double x1 = left ? r.left() + r.width() * 0.25 : r.right() - r.width() * 0.25;
  p.drawPolyline(QPolygonF({{x0, r.top()}, {x1, r.center().y()}, {x0, r.bottom()}}));
}
void gPrev(QPainter &p, const QRectF &r, const QColor &c) { chevron(p, r, c, true); }
void gNext(QPainter &p, const QRectF &r, const QColor &c) { chevron(p, r, c, false); }

void gPlay(QPainter &p, const QRectF &r, const QColor &c) {
  fillPolygon(p, c,
              {{r.left() + 2, r.top()}, {r.right(), r.center().y()}, {r.left() + 2, r.bottom()}});
}
void gPause(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const double w = r.width() * 0.32;
  p.drawRect(QRectF(r.left() + 1, r.top(), w, r.height()));
  p.drawRect(QRectF(r.right() - 1 - w, r.top(), w, r.height()));
}
// Unchecked shows play, checked shows pause (the button then pauses).
void gPlayPause(QPainter &p, const QRectF &r, const QColor &c) {
  (c == Qt::white ? gPause : gPlay)(p, r, c);
}
void twoTriangles(QPainter &p, const QRectF &r, const QColor &c, bool forward) {
  // The middle of the box is the tip of one triangle and the base of the other, so the two touch
  // there in either direction.
  const double m = r.center().x();
  const double cy = r.center().y();
  if (forward) {
    fillPolygon(p, c, {{r.left(), r.top() + 1}, {m, cy}, {r.left(), r.bottom() - 1}});
    fillPolygon(p, c, {{m, r.top() + 1}, {r.right(), cy}, {m, r.bottom() - 1}});
  } else {
    fillPolygon(p, c, {{r.right(), r.top() + 1}, {m, cy}, {r.right(), r.bottom() - 1}});
    fillPolygon(p, c, {{m, r.top() + 1}, {r.left(), cy}, {m, r.bottom() - 1}});
  }
}
void gFast(QPainter &p, const QRectF &r, const QColor &c) { twoTriangles(p, r, c, true); }
void gSlow(QPainter &p, const QRectF &r, const QColor &c) { twoTriangles(p, r, c, false); }
void gStop(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 1.5, 1.5);
}
void gOpen(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(r.left(), r.top() + 1, r.width() * 0.45, 3), 1, 1);
  // The body starts at top + 3 while the tab reaches down to top + 4, and this one-pixel overlap
  // joins them into a single folder shape.
  p.drawRoundedRect(QRectF(r.left(), r.top() + 3, r.width(), r.height() - 3), 1.5, 1.5);
}
void gCamera(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath body;
  body.addRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.78),
                      2, 2);
  body.addRect(
      QRectF(r.center().x() - r.width() * 0.2, r.top(), r.width() * 0.4, r.height() * 0.3));
  QPainterPath lens;
  lens.addEllipse(QPointF(r.center().x(), r.center().y() + r.height() * 0.12), r.width() * 0.22,
                  r.width() * 0.22);
  // The lens is cut out of the body rather than painted over, so the plate shows through as a ring
  // between 0.1 and 0.22 of the width, and the pupil is then drawn inside it.
  p.drawPath(body.subtracted(lens));
  p.drawEllipse(QPointF(r.center().x(), r.center().y() + r.height() * 0.12), r.width() * 0.1,
                r.width() * 0.1);
}
void gClip(QPainter &p, const QRectF &r, const QColor &c) {
  // A film strip with a red dot: the clip being saved.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPainterPath strip;
  strip.addRoundedRect(r, 1.5, 1.5);
  // A painter path fills by the odd-even rule unless told otherwise, so these small squares inside
  // the strip become holes. For a box 15.2 high the rows start at 1.5, 6.38 and 11.26, and the
  // last ends at 13.26, still inside.
  for (int i = 0; i < 3; ++i) {
    const double y = r.top() + 1.5 + i * (r.height() - 3) / 2.5;
    strip.addRect(QRectF(r.left() + 1, y, 2, 2));
    strip.addRect(QRectF(r.right() - 3, y, 2, 2));
  }
  p.drawPath(strip);
  // The dot is red only with white ink, that is when the button is checked; with any other ink it
  // is white so that it stands out on the strip.
  p.setBrush(c == Qt::white ? kRed : Qt::white);
  p.drawEllipse(r.center(), r.width() * 0.18, r.width() * 0.18);
}
void gSwitch(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // Each bar stops 5 pixels short of the side where its arrow head goes, and the tip sits on the
  // bar's centre line: the upper bar spans top + 1 to top + 4, and its tip is at top + 2.5.
  p.drawRect(QRectF(r.left(), r.top() + 1, r.width() - 5, 3));
  p.drawRect(QRectF(r.left() + 5, r.bottom() - 4, r.width() - 5, 3));
  fillPolygon(
      p, c,
      {{r.right() - 5, r.top() - 1}, {r.right(), r.top() + 2.5}, {r.right() - 5, r.top() + 6}});
  fillPolygon(p, c,
              {{r.left() + 5, r.bottom() - 7},
               {r.left(), r.bottom() - 2.5},
               {r.left() + 5, r.bottom() + 1}});
}
// The alarm pane's stop sits on the dark title bar: a red disc with a white cross.
void gCross(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  // The ink is turned back into a state: grey for disabled, plain red for normal, lighter red for
  // hover and pressed alike. The button is registered without checked states, so white ink does
  // not occur here.
  p.setBrush(c == kInkDisabled ? kInkDisabled : (c == kInk ? kRed : kRed.lighter(120)));
  p.drawEllipse(r.adjusted(-3, -3, 3, 3));
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// Small 16 x 16 icons beside the monitor bar's texts.
QImage icon(Glyph glyph, const QColor &c) {
  QImage image = skin::canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The glyph is called directly with a fixed 12 x 12 box, without plate or state, which lets
  // icons and buttons share the same glyph functions.
  glyph(p, QRectF(2, 2, 12, 12), c);
  return image;
}
void gDot(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
}
void gDotStopped(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(QPen(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(r.adjusted(4, 4, -4, -4));
}
// The offsets are fixed pixels meant for the 12-pixel box of icon: the back runs from 4 to 8 and
// the cone from 0 to 12. The shape takes the left 7 pixels and leaves the rest for waves or a
// cross.
void speaker(QPainter &p, const QRectF &r, const QColor &c) {
  fillPolygon(p, c,
              {{r.left(), r.top() + 4},
               {r.left() + 3, r.top() + 4},
               {r.left() + 7, r.top()},
               {r.left() + 7, r.bottom()},
               {r.left() + 3, r.bottom() - 4},
               {r.left(), r.bottom() - 4}});
}
void gAudio(QPainter &p, const QRectF &r, const QColor &c) {
  speaker(p, r, c);
  p.setPen(QPen(c, 1.4));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so a start of -60
  // and a sweep of 120 open evenly to the right. Both arcs are centred on (left + 7, top + 6), the
  // mouth of the cone.
  p.drawArc(QRectF(r.left() + 4, r.top() + 3, 6, 6), -60 * 16, 120 * 16);
  p.drawArc(QRectF(r.left() + 2, r.top() + 0.5, 10, 11), -60 * 16, 120 * 16);
}
void gMute(QPainter &p, const QRectF &r, const QColor &c) {
  speaker(p, r, c);
  p.setPen(QPen(kRed, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(r.left() + 9, r.top() + 4), QPointF(r.right(), r.bottom() - 4));
  p.drawLine(QPointF(r.right(), r.top() + 4), QPointF(r.left() + 9, r.bottom() - 4));
}
void gGear(QPainter &p, const QRectF &r, const QColor &c) {
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::FlatCap));
  const QPointF m = r.center();
  // Four strokes through the centre, 45 degrees apart, give eight teeth. Saving and restoring the
  // painter on each pass keeps the translations and turns from adding up.
  for (int i = 0; i < 4; ++i) {
    p.save();
    p.translate(m);
    p.rotate(45 * i);
    p.drawLine(QPointF(-r.width() / 2, 0), QPointF(r.width() / 2, 0));
    p.restore();
  }
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(m, r.width() * 0.34, r.width() * 0.34);
  // The hub is painted white rather than cut out, so it stays white on any background.
  p.setBrush(Qt::white);
  p.drawEllipse(m, r.width() * 0.13, r.width() * 0.13);
}

// PTZ cursors: 32 x 32, an arrow in a white-edged disc.
QImage ptzCursor(int dx, int dy) {
  QImage image = skin::canvas(32, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(QColor(24, 98, 168, 220));
  p.drawEllipse(QPointF(16, 16), 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The centre cursor has no direction: atan2 of two zeros gives 0, which would draw an arrow to
  // the right, so it gets a dot and returns early.
  if (dx == 0 && dy == 0) {
    p.drawEllipse(QPointF(16, 16), 3, 3);
    return image;
  }
  p.translate(16, 16);
  // The arrow is defined pointing right. Since y grows downwards and positive turns are clockwise,
  // the angle can be used as it comes: (0, -1) gives -90 and points up, (1, 1) gives 45 and points
  // down to the right.
  p.rotate(qRadiansToDegrees(std::atan2(double(dy), double(dx))));
  p.drawPolygon(
      QPolygonF({{7, 0}, {-1, -6}, {-1, -2.2}, {-6, -2.2}, {-6, 2.2}, {-1, 2.2}, {-1, 6}}));
  return image;
}
QImage dragCursor() {
  QImage image = skin::canvas(32, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(24, 98, 168), 2.5));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawRoundedRect(QRectF(6, 8, 20, 16), 2, 2);
  p.setPen(QPen(QColor(24, 98, 168), 1.5));
  p.drawLine(QPointF(10, 16), QPointF(22, 16));
  p.drawLine(QPointF(16, 11), QPointF(16, 21));
  return image;
}

QImage thumb() {
  QImage image = skin::canvas(13, 15);
  QPainter p(&image);
  // Without antialiasing the one-pixel outline falls on whole pixels. Points from 0 to 12 and 0 to
  // 14 therefore fill the 13 x 15 canvas exactly.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(15, 60, 110));
  p.setBrush(QColor(24, 98, 168));
  p.drawPolygon(QPolygon({{6, 0}, {12, 6}, {12, 14}, {0, 14}, {0, 6}}));
  return image;
}

QImage paneBackground() {
  QImage image = skin::verticalGradient(320, 240, QColor(38, 46, 58), QColor(22, 27, 35));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A low alpha keeps the camera shape a faint mark on the gradient instead of a picture of its
  // own.
  const QColor faint(255, 255, 255, 38);
  p.setPen(Qt::NoPen);
  p.setBrush(faint);
  QPainterPath body;
  body.addRoundedRect(QRectF(120, 98, 62, 44), 6, 6);
  p.drawPath(body);
  p.drawPolygon(QPolygonF({{186, 110}, {206, 98}, {206, 142}, {186, 130}}));
  return image;
}

struct Registrar {
  Registrar() {
    // Adds one picture per state, eight for a checkable button and four otherwise. The loop index
    // picks the file suffix and is also the state passed to button, so the order of names has to
    // follow that numbering: index 5 is "checkhover", checked plus hover.
    const auto states = [](const QString &stem, int w, int h, Glyph glyph, bool checkable) {
      static const char *const names[] = {"normal",     "hover",       "click",
                                          "disable",    "checknormal", "checkhover",
                                          "checkclick", "checkdisable"};
      for (int s = 0; s < (checkable ? 8 : 4); ++s) {
        skinPictures().push_back(
            SkinPicture{QStringLiteral("buttons/%1_%2.png").arg(stem, QLatin1String(names[s])),
                        [=] { return button(w, h, glyph, s); }});
      }
    };
    // Split buttons: their "check" picture is the checked-normal look.
    const std::pair<const char *, Glyph> splits[] = {
        {"pg_wnd1", g1},    {"pg_wnd4", g4},    {"pg_wnd6", g6},
        {"pg_wnd8", g8},    {"pg_wnd9", g9},    {"pg_wnd16", g16},
        {"pg_wndm", gMore}, {"pg_prev", gPrev}, {"pg_next", gNext}};
    // Each entry gives eight files, from buttons/pg_wnd4_normal.png to
    // buttons/pg_wnd4_checkdisable.png in the case of pg_wnd4.
    for (const auto &s : splits) states(QLatin1String(s.first), 26, 24, s.second, true);
    states(QStringLiteral("pg_playpause"), 27, 27, gPlayPause, true);
    states(QStringLiteral("pg_slow"), 27, 27, gSlow, false);
    states(QStringLiteral("pg_stop2"), 27, 27, gStop, false);
    states(QStringLiteral("pg_fast"), 27, 27, gFast, false);
    states(QStringLiteral("pg_open"), 27, 27, gOpen, false);
    states(QStringLiteral("pg_playshot"), 27, 27, gCamera, false);
    states(QStringLiteral("pg_save"), 27, 27, gClip, true);
    states(QStringLiteral("pg_switch"), 27, 27, gSwitch, false);
    states(QStringLiteral("pg_play4"), 27, 27, g4, false);
    states(QStringLiteral("pg_play8"), 27, 27, g8, false);
    states(QStringLiteral("pg_alarmstop"), 18, 18, gCross, false);
    skinPictures().push_back(SkinPicture{QStringLiteral("buttons/PlaybackThumb.png"), thumb});

    const std::pair<const char *, std::function<QImage()>> icons[] = {
        {"pg_stop", [] { return icon(gStop, kInk); }},
        {"pg_snapshot", [] { return icon(gCamera, kInk); }},
        {"pg_record", [] { return icon(gDot, kRed); }},
        {"pg_unrecord", [] { return icon(gDotStopped, kInk); }},
        {"pg_audio", [] { return icon(gAudio, kInkHover); }},
        {"pg_unaudio", [] { return icon(gMute, kInk); }},
        {"pg_config", [] { return icon(gGear, QColor(230, 235, 242)); }},
    };
    for (const auto &i : icons) {
      skinPictures().push_back(
          SkinPicture{QStringLiteral("icons/%1.png").arg(QLatin1String(i.first)), i.second});
    }
    const struct {
      const char *name;
      int dx, dy;
    } ptz[] = {{"center", 0, 0},    {"up", 0, -1},      {"down", 0, 1},
               {"left", -1, 0},     {"right", 1, 0},    {"leftup", -1, -1},
               {"leftdown", -1, 1}, {"rightup", 1, -1}, {"rightdown", 1, 1}};
    for (const auto &z : ptz) {
      // The closure takes copies of the two numbers, since the local ptz array no longer exists
      // when the cursor is drawn.
      const int dx = z.dx, dy = z.dy;
      skinPictures().push_back(
          SkinPicture{QStringLiteral("icons/pg_ptz_%1.png").arg(QLatin1String(z.name)),
                      [=] { return ptzCursor(dx, dy); }});
    }
    skinPictures().push_back(SkinPicture{QStringLiteral("icons/pg_window_drag.png"), dragCursor});
    skinPictures().push_back(SkinPicture{QStringLiteral("wndBackGround.png"), paneBackground});
  }
};
// Constructing this object is what fills the list, during static initialisation. The language
// fixes no order between source files, so nothing should depend on where these pictures stand
// among the others.
const Registrar registrar;
}  // namespace
