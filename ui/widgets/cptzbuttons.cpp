/*
 * Draws a round pad of eight direction sectors around a centre button. Nine buttons, each as large
 * as the pad, are masked to their own shapes and receive the mouse; the pad watches their events
 * and repaints. paintEvent() lays down the normal picture and then, for a button pressed, checked
 * or hovered, the same area of another picture, clipped by shapeOf(). The order of m_buttons,
 * clockwise from up with the centre at 8, has to match the angles there.
 */
#include "cptzbuttons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "cappcontext.h"
#include "cpushbutton.h"
#include "ptzpadgeometry.h"

namespace {
// The sector buttons only take the presses (their masks route them); the
// pad draws all of it, so that the pictures and the ring's edge are scaled
// smoothly on a scaled screen instead of following the masks' pixel steps.
const char kPadButtonSheet[] = "QToolButton{border:0px;background:transparent;}";
}  // namespace

CPTZButtons::CPTZButtons(QWidget *parent) : QWidget(parent) {
  const CAppContext *ctx = CAppContext::instance();
  QString normal, hover, checked, disable;
  ctx->setCheckableButtonSkin(QStringLiteral("PTZ_DIRECTION"), &normal, &hover, &checked, &disable,
                              QStringLiteral("PicSetting.Conf"));
  m_normal = QPixmap(normal);
  m_hover = QPixmap(hover);
  m_checked = QPixmap(checked);

  // Has to be set before padButton() is called, which gives every button this size.
  m_size = QSize(ctx->m_ptzPadWidth, ctx->m_ptzPadHeight);
  setFixedSize(m_size);
  const int outer = ctx->m_ptzOutRadius;
  const int inner = ctx->m_ptzInRadius;

  // Clockwise from up, as the sectors are numbered.
  CPushButton **directions[] = {&m_btnUp,   &m_btnUpRight,  &m_btnRight, &m_btnDownRight,
                                &m_btnDown, &m_btnDownLeft, &m_btnLeft,  &m_btnUpLeft};
  for (int d = 0; d < 8; ++d) {
    *directions[d] = padButton(ptzpad::sector(outer, inner, d));
    m_buttons[d] = *directions[d];
  }
  m_btnCenter = padButton(ptzpad::centre(outer, inner));
  m_btnCenter->setCheckable(true);
  m_btnCenter->setToggleMode(true);
  m_buttons[8] = m_btnCenter;
}

CPushButton *CPTZButtons::padButton(const QPolygon &mask) {
  auto *button = new CPushButton(this);
  button->setGeometry(QRect(QPoint(0, 0), m_size));
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QLatin1String(kPadButtonSheet));
  button->setMask(QRegion(mask));
  button->installEventFilter(this);
  // Catches a checked state changed from code, which sends none of the mouse events watched by the
  // filter.
  connect(button, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
  return button;
}

bool CPTZButtons::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::EnabledChange:
      // The filter runs before the button handles the event; update() only schedules the painting,
      // so by then the button's state is the new one.
      update();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

QPainterPath CPTZButtons::shapeOf(int index) const {
  const CAppContext *ctx = CAppContext::instance();
  const QPointF centre(ctx->m_ptzOutRadius, ctx->m_ptzOutRadius);
  const qreal inner = ctx->m_ptzInRadius;
  QPainterPath path;
  if (index == 8) {
    path.addEllipse(centre, inner, inner);
    return path;
  }
  // Reaching past the ring, so that its edge is the picture's own.
  const qreal reach = qMax(m_size.width(), m_size.height());
  const QRectF outerBox(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
  // Up, index 0, spans 67.5 to 112.5 degrees; right, index 2, spans -22.5 to 22.5.
  const qreal start = 90.0 - 45.0 * index - 22.5;  // counter-clockwise from three o'clock
  path.moveTo(centre);
  path.arcTo(outerBox, start, 45.0);
  path.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(centre, inner, inner);
  // The centre is cut out so that a sector's picture does not paint over the centre button.
  return path.subtracted(hole);
}

void CPTZButtons::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect whole(QPoint(0, 0), m_size);
  if (!m_normal.isNull()) painter.drawPixmap(whole, m_normal);
  for (int i = 0; i < 9; ++i) {
    const CPushButton *button = m_buttons[i];
    const QPixmap *picture = nullptr;
    // Pressed or checked wins over hovered; in any other state the normal picture stays visible.
    if (button->isDown() || button->isChecked())
      picture = &m_checked;
    else if (button->underMouse() && button->isEnabled())
      picture = &m_hover;
    if (!picture || picture->isNull()) continue;
    // The clip belongs to one button and must not carry over to the next.
    painter.save();
    painter.setClipPath(shapeOf(i));
    painter.drawPixmap(whole, *picture);
    painter.restore();
  }
}
