/*
 * Drags the grandparent window: the handlers feed their events to one drag band, and a move
 * applies the target it gives.
 */
#include "ctopmovewiget.h"

#include <QMouseEvent>

CTopMoveWiget::CTopMoveWiget(QWidget *parent) : QFrame(parent) {}

QWidget *CTopMoveWiget::movedWindow() const {
  QWidget *parent = parentWidget();
  return parent ? parent->parentWidget() : nullptr;
}

void CTopMoveWiget::mousePressEvent(QMouseEvent *event) { m_drag.press(event, movedWindow()); }

void CTopMoveWiget::mouseMoveEvent(QMouseEvent *event) {
  QWidget *window = movedWindow();
  QPoint target;
  // A full-screen window stays put, and without a grandparent there is nothing to move.
  if (!window || window->isFullScreen()) return;
  if (m_drag.moveTarget(event, &target)) window->move(target);
}

void CTopMoveWiget::mouseReleaseEvent(QMouseEvent *event) {
  m_drag.release(event);
  QFrame::mouseReleaseEvent(event);
}
