/*
 * Converts canvas pixels to grid cells by integer division and builds the rectangles for drawing,
 * moving and resizing from that.
 */
#include "wallgeometry.h"

namespace {
int cellOf(int px) { return px / kWallCellPx; }
int snap(int px) { return cellOf(px) * kWallCellPx; }
}  // namespace

bool WallOverlaps(const QRegion &occupied, const QRect &candidate) {
  // Both sides of the shared area must exceed one pixel, so neighbours sharing an edge line pass.
  const QRect common = occupied.intersected(candidate).boundingRect();
  return !common.isEmpty() && common.width() > 1 && common.height() > 1;
}

QRect WallDrawnPixels(const QPoint &press, const QPoint &current) {
  QRect r(snap(press.x()), snap(press.y()), kWallCellPx, kWallCellPx);
  // QRect's right edge is inclusive: a press at x 45 dragged to 130 gives 40 to 120, 81 pixels
  // wide.
  r.setRight(snap(current.x()));
  r.setBottom(snap(current.y()));
  return r;
}

QRect WallDrawnCells(const QPoint &press, const QPoint &current) {
  QRect r(cellOf(press.x()), cellOf(press.y()), 1, 1);
  r.setRight(cellOf(current.x()));
  r.setBottom(cellOf(current.y()));
  return r;
}

QRect WallSnapMove(const QRect &wanted) {
  return QRect(snap(wanted.left()), snap(wanted.top()), wanted.width(), wanted.height());
}

QRect WallSnapResize(const QRect &wanted) {
  return QRect(snap(wanted.left()), snap(wanted.top()), snap(wanted.width()),
               snap(wanted.height()));
}
