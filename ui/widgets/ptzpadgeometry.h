#pragma once
// The shapes of the round PTZ pad: eight direction sectors of a ring around
// a round centre, both circles centred on (R, R).
#include <QPolygon>

namespace ptzpad {

constexpr int kRingPoints = 16;  // one point every 22.5 degrees

// Point k (0..15) at k * 22.5 degrees clockwise from straight up on the
// circle of radius q: (R + q sin a, R - q cos a). Offsets between the axes
// are rounded in the first quadrant and mirrored, so the shape is symmetric.
QPoint ringPoint(int outerRadius, int radius, int k);

// The sector of direction d (0 up, 1 up-right, ... 7 up-left, clockwise):
// outer points at its angle -22.5, 0, +22.5 degrees, then the inner ones back.
QPolygon sector(int outerRadius, int innerRadius, int direction);

// The 16-corner polygon through the inner points.
QPolygon centre(int outerRadius, int innerRadius);

}  // namespace ptzpad
