/*
 * Draws a cross over the right end of a row button and handles the mouse there itself. Move events
 * set the hover flag, a press inside the box sets the pressed flag, and a release with both set
 * emits close(). Presses outside the box go on to the base button, and a resize places the box
 * anew.
 */
#include "cmylistitem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "cappcontext.h"

namespace {
constexpr int kCloseSide = 10;
constexpr int kCloseRightInset = 20;
constexpr int kCloseTop = 8;
}  // namespace

CMyListItem::CMyListItem(QWidget *widget) : CMyToolButton(QString(), widget) {
  setCheckable(true);
  // Without tracking, moves arrive only while a mouse button is held, and the close box would not
  // light up under the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  placeCloseBox();
}

CMyListItem::CMyListItem(const QString &text, QWidget *widget) : CMyListItem(widget) {
  setTitle(text);
  const QString path = CAppContext::instance()->iconSetting(QStringLiteral("subItem"),
                                                            QStringLiteral("bus_subitem"));
  const QPixmap picture(path);
  setMaximumWidth(picture.width());
  // The picture's height replaces the fixed height set by the base class, while its width is only
  // an upper limit.
  setFixedHeight(picture.height());
  setStyleSheet(QStringLiteral("QToolButton{border:0px;background:rgba(255,255,255,0);text-align:"
                               "left;padding-left:22px;color:black;}\t\t\t\t\t\t\t "
                               "QToolButton:hover{background-image:url(%1);color:white;}\t\t\t\t\t"
                               "\t\t  QToolButton:checked{background-image:url(%1);color:white;}")
                    .arg(path));
}

void CMyListItem::setItemData(int role, const QVariant &value) { m_data.insert(role, value); }

QVariant CMyListItem::itemData(int role) const { return m_data.value(role); }

void CMyListItem::placeCloseBox() {
  // Measured from the right edge: in a row 200 wide the box covers x 180 to 189 and y 8 to 17.
  m_closeRect = QRect(width() - kCloseRightInset, kCloseTop, kCloseSide, kCloseSide);
}

void CMyListItem::mousePressEvent(QMouseEvent *event) {
  if (m_closeRect.contains(event->pos())) {
    m_closePressed = true;
    return;
  }
  CMyToolButton::mousePressEvent(event);
}

void CMyListItem::mouseMoveEvent(QMouseEvent *event) {
  m_closeHovered = m_closeRect.contains(event->pos());
  repaint();
  CMyToolButton::mouseMoveEvent(event);
}

void CMyListItem::mouseReleaseEvent(QMouseEvent *event) {
  if (m_closePressed && m_closeHovered) {
    emit close(this);
    return;
  }
  // A press on the close box never reached the button, so releasing it
  // elsewhere does not click the row either.
  m_closePressed = false;
  CMyToolButton::mouseReleaseEvent(event);
}

void CMyListItem::paintEvent(QPaintEvent *event) {
  CMyToolButton::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_closeHovered) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 190, 0, 70));
    // Grows the 10 by 10 box to 15 by 15: three pixels to the left and top, two to the right and
    // bottom.
    painter.drawRoundedRect(m_closeRect.adjusted(-3, -3, 2, 2), 3, 3);
  }
  // The close box is drawn in the title's colour, so it reads on the band.
  QPen pen(titleColor());
  pen.setWidth(m_closePressed ? 2 : 1);
  painter.setPen(pen);
  painter.drawLine(m_closeRect.topLeft(), m_closeRect.bottomRight());
  painter.drawLine(m_closeRect.topRight(), m_closeRect.bottomLeft());
}

void CMyListItem::resizeEvent(QResizeEvent *event) {
  CMyToolButton::resizeEvent(event);
  placeCloseBox();
}
