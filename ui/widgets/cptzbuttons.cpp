#include "cptzbuttons.h"

#include <QRegion>

#include "cappcontext.h"
#include "cpushbutton.h"
#include "ptzpadgeometry.h"

CPTZButtons::CPTZButtons(QWidget *parent) : QWidget(parent) {
  const CAppContext *ctx = CAppContext::instance();
  QString normal, hover, checked, disable;
  ctx->setCheckableButtonSkin(QStringLiteral("PTZ_DIRECTION"), &normal, &hover, &checked, &disable,
                              QStringLiteral("PicSetting.Conf"));
  setStyleSheet(QStringLiteral("QToolButton{background-image:url(%1);} "
                               "QToolButton:hover{background-image:url(%2);}\t\t"
                               "QToolButton:pressed,QToolButton:checked{background-image:url(%3);}")
                    .arg(normal, hover, checked));

  m_size = QSize(ctx->m_ptzPadWidth, ctx->m_ptzPadHeight);
  setFixedSize(m_size);
  const int outer = ctx->m_ptzOutRadius;
  const int inner = ctx->m_ptzInRadius;

  // Clockwise from up, as the sectors are numbered.
  CPushButton **directions[] = {&m_btnUp,   &m_btnUpRight,  &m_btnRight, &m_btnDownRight,
                                &m_btnDown, &m_btnDownLeft, &m_btnLeft,  &m_btnUpLeft};
  for (int d = 0; d < 8; ++d) *directions[d] = padButton(ptzpad::sector(outer, inner, d));
  m_btnCenter = padButton(ptzpad::centre(outer, inner));
  m_btnCenter->setCheckable(true);
  m_btnCenter->setToggleMode(true);
}

CPushButton *CPTZButtons::padButton(const QPolygon &mask) {
  auto *button = new CPushButton(this);
  button->setGeometry(QRect(QPoint(0, 0), m_size));
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QToolButton{border: 1px outset rgb(19, 19, 19);}"));
  // The frame runs along the square's edges, where the ring touches them:
  // the mask leaves the outermost pixels out so that no frame dot shows.
  button->setMask(QRegion(mask) & QRegion(QRect(QPoint(0, 0), m_size).adjusted(1, 1, -1, -1)));
  return button;
}
