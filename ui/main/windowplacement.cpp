#include "windowplacement.h"

#include <QtGlobal>

QRect KeepInArea(const QRect &window, const QSize &minimum, const QRect &available) {
  if (!available.isValid()) return window;
  const QSize size = window.size().boundedTo(available.size()).expandedTo(minimum);
  // The far edges first: where the window is larger than the area, its
  // top left (the logo and the tabs) is what stays in sight.
  const int x = qMax(available.x(), qMin(window.x(), available.right() + 1 - size.width()));
  const int y = qMax(available.y(), qMin(window.y(), available.bottom() + 1 - size.height()));
  return QRect(QPoint(x, y), size);
}

QRect CentredInArea(const QSize &wanted, const QSize &minimum, const QRect &available) {
  const QSize size = wanted.boundedTo(available.size()).expandedTo(minimum);
  const QPoint topLeft(available.x() + (available.width() - size.width()) / 2,
                       available.y() + (available.height() - size.height()) / 2);
  return KeepInArea(QRect(topLeft, size), minimum, available);
}
