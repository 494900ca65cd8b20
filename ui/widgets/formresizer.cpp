/*
 * Holds one form window in a frame and keeps the grips placed around it. The constructor builds
 * the grips once, and each resize of this widget puts them back on the frame's edge. Their release
 * signal is passed on as formWindowSizeChanged.
 */
#include "formresizer.h"

#include <QFrame>
#include <QVBoxLayout>

#include "sizehandlerect.h"

FormResizer::FormResizer(QWidget *parent) : QWidget(parent) {
  setWindowFlags(windowFlags() | Qt::SubWindow);
  setBackgroundRole(QPalette::Base);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_frame = new QFrame(this);
  layout->addWidget(m_frame);
  m_frameLayout = new QVBoxLayout(m_frame);
  m_frameLayout->setContentsMargins(0, 0, 0, 0);
  for (int direction = SizeHandleRect::LeftTop; direction <= SizeHandleRect::Left; ++direction) {
    auto *handle = new SizeHandleRect(this, direction, this);
    connect(handle, &SizeHandleRect::mouseButtonReleased, this,
            &FormResizer::formWindowSizeChanged);
    m_handles.append(handle);
  }
  setState(SizeHandleRect::Active);
  updateGeometry();
}

void FormResizer::setFormWindow(QWidget *widget) {
  // The frame's layout holds at most one form window, so item 0 is the previous one; a null widget
  // leaves the layout empty.
  if (QLayoutItem *item = m_frameLayout->takeAt(0)) {
    // The layout item goes; the old form window stays with its owner.
    delete item;
  }
  m_formWindow = widget;
  if (m_formWindow) m_frameLayout->addWidget(m_formWindow);
}

void FormResizer::setState(int state) {
  for (SizeHandleRect *handle : qAsConst(m_handles)) handle->setState(state);
}

void FormResizer::updateGeometry() {
  const QRect r = m_frame->geometry();
  const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // Indexed by a grip's direction, so the order must match the direction values, clockwise from
  // the top left. For a 200 by 100 frame at (0, 0), index 3 is (200, 50).
  const QPoint places[] = {{x, y},         {x + w / 2, y},     {x + w, y}, {x + w, y + h / 2},
                           {x + w, y + h}, {x + w / 2, y + h}, {x, y + h}, {x, y + h / 2}};
  const QPoint half(SizeHandleRect::kSide / 2, SizeHandleRect::kSide / 2);
  for (SizeHandleRect *handle : qAsConst(m_handles))
    handle->move(places[handle->direction()] - half);
}

void FormResizer::resizeEvent(QResizeEvent *event) {
  updateGeometry();
  QWidget::resizeEvent(event);
}
