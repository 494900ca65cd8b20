/*
 * Loads a picture, takes its size and shape, and lets the left button drag it sideways. A press
 * records where cursor and widget stand, each move is worked out from that pair, and the release
 * reports the last position. The owner sets the bounds and turns positions into values.
 */
#include "cshapewidget.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "panegridlog.h"
#include "panegridpaths.h"

CShapeWidget::CShapeWidget(QWidget *parent) : QWidget(parent) {
  m_picturePath = QCoreApplication::translate("CShapeWidget", "%1/%2")
                      .arg(panegrid::ButtonsFolderOrProgram(), QStringLiteral("PlaybackThumb.png"));
  m_picture.load(m_picturePath);
  if (!m_picture.isNull()) {
    resize(m_picture.size());
    // Clicks on pixels outside the mask go to the widget beneath.
    setMask(m_picture.mask());
  } else {
    resize(0, 0);
  }
}

void CShapeWidget::SetBounds(int minX, int maxX, int barY) {
  m_minX = minX;
  m_maxX = maxX;
  m_barY = barY;
}

void CShapeWidget::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  qCDebug(lcPanegrid) << "mouse press";
  m_pressed = true;
  m_pressGlobal = event->globalPos();
  m_startPos = pos();
  // A click without a move then releases at the place the thumb already has.
  m_curPos = m_startPos;
  event->accept();
}

void CShapeWidget::mouseMoveEvent(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // Global, because local coordinates shift as the widget moves under the cursor.
  m_curGlobal = event->globalPos();
  qCDebug(lcPanegrid) << "mouseMoveEvent" << event->pos();
  const int half = width() / 2;
  int x = m_startPos.x() + (m_curGlobal.x() - m_pressGlobal.x());
  // The bounds hold for the thumb's centre: with m_minX 16 and a width of 10, the left edge stops
  // at 11. qMax keeps the range valid when m_maxX is below m_minX.
  x = qBound(m_minX - half, x, qMax(m_minX - half, m_maxX - half));
  m_curPos = QPoint(x, m_startPos.y());
  move(m_curPos);
  emit sig_btnMove(m_curPos.x(), m_curPos.y());
  event->accept();
}

void CShapeWidget::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  qCDebug(lcPanegrid) << "mouseReleaseEvent";
  m_pressed = false;
  emit sig_btnRelease(m_curPos.x(), m_curPos.y());
}

void CShapeWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_picture);
}
