#pragma once
// Grid arithmetic of the TV-wall canvas, without widgets: cells are 20 x 20
// pixels; monitors may share a one-pixel line but never overlap.
#include <QRect>
#include <QRegion>

constexpr int kWallCellPx = 20;
constexpr int kWallMinCells = 4;  // a drawn monitor spans at least 4 x 4 cells

// True when `candidate` overlaps `occupied` by more than a one-pixel line.
bool WallOverlaps(const QRegion &occupied, const QRect &candidate);

// The drawn rectangle from the press point to the current point: from the
// top-left corner of the press cell to the top-left corner of the current
// cell (edges inclusive), and the same counted in cells.
QRect WallDrawnPixels(const QPoint &press, const QPoint &current);
QRect WallDrawnCells(const QPoint &press, const QPoint &current);

// A moved monitor's place: left and top snapped down to the grid (toward
// zero, as integer division does), size unchanged.
QRect WallSnapMove(const QRect &wanted);
// A resized monitor: left, top, width and height snapped down to the grid.
QRect WallSnapResize(const QRect &wanted);
