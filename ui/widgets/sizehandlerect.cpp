/*
 * Draws one square grip and resizes its target widget while the grip is dragged. A press stores
 * the target's size and the cursor position, each move adds the part of the cursor's travel that
 * the direction allows to that starting size, and the release reports the drag if the size
 * changed. The cursor shape and the allowed travel are both chosen from the direction, so the two
 * switches must stay in step.
 */
#include "sizehandlerect.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
Qt::CursorShape cursorOf(int direction) {
  switch (direction) {
    case SizeHandleRect::RightTop:
    case SizeHandleRect::Right:
      return Qt::SizeHorCursor;
    case SizeHandleRect::RightBottom:
      return Qt::SizeFDiagCursor;
    case SizeHandleRect::Bottom:
    case SizeHandleRect::LeftBottom:
      return Qt::SizeVerCursor;
    default:
      return Qt::ArrowCursor;
  }
}
}  // namespace

SizeHandleRect::SizeHandleRect(QWidget *parent, int direction, QWidget *resizable)
    : QWidget(parent), m_direction(direction), m_resizable(resizable) {
  setBackgroundRole(QPalette::Text);
  setAutoFillBackground(true);
  setFixedSize(kSide, kSide);
  setMouseTracking(false);
  setCursor(cursorOf(direction));
}

void SizeHandleRect::setState(int state) {
  if (state == m_state) return;
  if (state == Off) {
    hide();
  } else {
    show();
    raise();
  }
  m_state = state;
}

QSize SizeHandleRect::effectiveDelta(int direction, const QSize &delta) {
  switch (direction) {
    case RightTop:
    case Right:
      return QSize(delta.width(), 0);
    case RightBottom:
      return delta;
    case Bottom:
    case LeftBottom:
      return QSize(0, delta.height());
    default:
      return QSize(0, 0);
  }
}

QSize SizeHandleRect::boundedSize(const QWidget *widget, const QSize &wanted) {
  // The maximum is applied last and wins over both minimums. Wanting 50 x 400 with a hint of 80 x
  // 60, no set minimum and a maximum of 300 x 300 gives 80 x 300.
  return wanted.expandedTo(widget->minimumSizeHint())
      .expandedTo(widget->minimumSize())
      .boundedTo(widget->maximumSize());
}

void SizeHandleRect::paintEvent(QPaintEvent *) {
  if (m_state != Inactive && m_state != Active) return;
  QPainter painter(this);
  painter.setPen(m_state == Inactive ? Qt::red : Qt::blue);
  // The outline reaches one pixel beyond the given width and height, so a side of 10 is drawn as 9
  // to keep the right and bottom edges visible.
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

void SizeHandleRect::mousePressEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !m_resizable) return;
  m_startSize = m_curSize = m_resizable->size();
  m_startPos = m_curPos = m_resizable->mapFromGlobal(event->globalPos());
}

void SizeHandleRect::mouseMoveEvent(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton) || !m_resizable) return;
  m_curPos = m_resizable->mapFromGlobal(event->globalPos());
  const QPoint moved = m_curPos - m_startPos;
  const QSize delta = effectiveDelta(m_direction, QSize(moved.x(), moved.y()));
  if (delta != QSize(0, 0)) tryResize(delta);
}

void SizeHandleRect::tryResize(const QSize &delta) {
  // Adding to the size at the press, not the current one, keeps the grip in step with the cursor:
  // travel beyond a limit is not accumulated and must be undone before the size changes again.
  const QSize size = boundedSize(m_resizable, m_startSize + delta);
  if (size == m_resizable->size()) return;
  m_resizable->resize(size);
  m_curSize = m_resizable->size();
}

void SizeHandleRect::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  event->accept();
  // The rectangles hold cursor positions in the target's coordinates as their width and height, at
  // the press and at the last move.
  if (m_curSize != m_startSize)
    emit mouseButtonReleased(QRect(0, 0, m_startPos.x(), m_startPos.y()),
                             QRect(0, 0, m_curPos.x(), m_curPos.y()));
}
