/*
 * Works out where a dragged window belongs from the positions saved at the press; it moves nothing
 * itself.
 */
#include "cdragband.h"

#include <QMouseEvent>
#include <QWidget>

void CDragBand::press(QMouseEvent *event, const QWidget *window) {
  if (event->button() != Qt::LeftButton || !window) return;
  if (event->pos().y() < kDragBandPx) m_dragging = true;
  m_windowPos = window->pos();
  m_mousePos = event->globalPos();
}

// Window at (10,10), pressed at global (100,20), mouse now at (130,25): the target is (40,15).
bool CDragBand::moveTarget(QMouseEvent *event, QPoint *target) const {
  if (!m_dragging) return false;
  *target = m_windowPos + (event->globalPos() - m_mousePos);
  return true;
}

void CDragBand::release(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
}
