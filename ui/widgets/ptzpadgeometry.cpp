#include "ptzpadgeometry.h"

#include <cmath>

namespace ptzpad {

QPoint ringPoint(int outerRadius, int radius, int k) {
  k = ((k % kRingPoints) + kRingPoints) % kRingPoints;
  // Mirror into the first quadrant: step 0..4 from up to right.
  const int quadrant = k / 4;
  int step = k % 4;
  if (quadrant % 2 == 1) step = 4 - step;
  const double angle = step * M_PI / 8.0;
  const int dx = step == 0 ? 0 : (step == 4 ? radius : int(std::lround(radius * std::sin(angle))));
  const int dy = step == 4 ? 0 : (step == 0 ? radius : int(std::lround(radius * std::cos(angle))));
  // Quadrants clockwise from up: (+x, -y), (+x, +y), (-x, +y), (-x, -y).
  const int sx = quadrant <= 1 ? 1 : -1;
  const int sy = quadrant == 1 || quadrant == 2 ? 1 : -1;
  return QPoint(outerRadius + sx * dx, outerRadius + sy * dy);
}

QPolygon sector(int outerRadius, int innerRadius, int direction) {
  const int k = direction * 2;
  QPolygon polygon;
  for (int i = -1; i <= 1; ++i) polygon << ringPoint(outerRadius, outerRadius, k + i);
  for (int i = 1; i >= -1; --i) polygon << ringPoint(outerRadius, innerRadius, k + i);
  return polygon;
}

QPolygon centre(int outerRadius, int innerRadius) {
  QPolygon polygon;
  for (int k = 0; k < kRingPoints; ++k) polygon << ringPoint(outerRadius, innerRadius, k);
  return polygon;
}

}  // namespace ptzpad
