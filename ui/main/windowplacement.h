#pragma once
// Where the frameless main window may stand: inside the screen's available
// area (the screen less its panels) whenever that area holds the window's
// minimum size, so that its title strip and status strip stay reachable.
#include <QRect>
#include <QSize>

// `window` shrunk to the area's size (never below `minimum`) and moved
// the least to lie inside `available`; where the area is smaller than the
// minimum, the window keeps the area's top left corner.
QRect KeepInArea(const QRect &window, const QSize &minimum, const QRect &available);

// A window of size `wanted` centred in `available`, kept inside it.
QRect CentredInArea(const QSize &wanted, const QSize &minimum, const QRect &available);
