#pragma once
// The drag rule shared by the frameless dialog and the move strip: a left
// press less than kDragBandPx below the top edge starts a drag of a window.
#include <QPoint>

class QMouseEvent;
class QWidget;

class CDragBand {
 public:
  static constexpr int kDragBandPx = 50;

  // Remembers the positions on every left press; starts a drag only inside the band.
  void press(QMouseEvent *event, const QWidget *window);
  // The window's new position while dragging; false when not dragging.
  bool moveTarget(QMouseEvent *event, QPoint *target) const;
  void release(QMouseEvent *event);
  bool dragging() const { return m_dragging; }

 private:
  bool m_dragging = false;
  QPoint m_windowPos;
  QPoint m_mousePos;
};
