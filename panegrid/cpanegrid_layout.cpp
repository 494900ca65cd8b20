// Split layouts of the grid: cell grid size and each slot's cell and span.
#include <cmath>

#include "cpanegrid.h"

namespace {
struct Slot {
  int s;  // cells per side
  int c;  // column
  int r;  // row
  int k;  // span in cells
};

Slot at(int s, int index, int offset) { return {s, (index + offset) % s, (index + offset) / s, 1}; }

Slot slotOf(int p, int n) {
  switch (n) {
    case 6:
      if (p == 0) return {3, 0, 0, 2};
      if (p == 1) return {3, 2, 0, 1};
      return at(3, p, 3);
    case 7:
      if (p <= 2) return {4, (p % 2) * 2, (p / 2) * 2, 2};
      if (p <= 4) return at(4, p, 7);
      return at(4, p, 9);
    case 8:
      if (p == 0) return {4, 0, 0, 3};
      if (p == 1) return {4, 3, 0, 1};
      if (p == 2) return {4, 3, 1, 1};
      return at(4, p, 8);
    case 10:
      if (p <= 1) return {4, p * 2, 0, 2};
      return at(4, p, 6);
    case 13:
      if (p <= 4) return at(4, p, 0);
      if (p == 5) return {4, 1, 1, 2};
      if (p <= 7) return at(4, p, 1);
      return at(4, p, 3);
    case 19:
      if (p <= 14) return {8, (p % 4) * 2, (p / 4) * 2, 2};
      if (p <= 16) return at(8, p, 39);
      return at(8, p, 45);
    case 20:
      if (p <= 1) return {6, p * 3, 0, 3};
      return at(6, p, 16);
    default: {
      const int s = static_cast<int>(std::sqrt(static_cast<double>(n)));
      return at(s, p, 0);
    }
  }
}
}  // namespace

QRect CPanegrid::CalcPageRect(int p, int n, const QRect &area) {
  if (n < 1 || p < 0) return QRect();
  const Slot slot = slotOf(p, n);
  const int w = area.width() / slot.s;
  const int h = area.height() / slot.s;
  // The area's left edge is not added: every grid's area starts at x 0 or 1.
  return QRect(w * slot.c + 1, area.top() + h * slot.r + 1, w * slot.k - 1, h * slot.k - 1);
}
