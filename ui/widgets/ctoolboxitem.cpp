#include "ctoolboxitem.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>

#include "cappcontext.h"
#include "cmytoolbutton.h"

CToolBoxItem::CToolBoxItem(const QString &title, QWidget *page, int type)
    : QToolButton(nullptr), m_page(page), m_type(type), m_title(title) {
  setAttribute(Qt::WA_Hover);
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setStyleSheet(CAppContext::instance()->toolBoxItemStyle(
      QStringLiteral("ItemTitle_type") + QString::number(type), &m_textIndent, &m_textColor,
      &m_checkedTextColor, QStringLiteral("PicSetting.Conf")));
  QString normal, hover, checked, disable;
  CAppContext::instance()->setCheckableButtonSkin(
      QStringLiteral("ItemTitle_type") + QString::number(type), &normal, &hover, &checked, &disable,
      QStringLiteral("PicSetting.Conf"));
  m_bands[0].load(normal);
  m_bands[1].load(hover);
  m_bands[2].load(checked);
  m_bands[3].load(disable);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CToolBoxItem::setWidget(QWidget *page) {
  m_page = page;
  if (m_page) m_page->hide();
}

void CToolBoxItem::setChecked(bool checked) {
  if (m_page) m_page->setVisible(checked);
  SetFontBold(this, checked);
  QToolButton::setChecked(checked);
}

void CToolBoxItem::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) emit pressed(this);
}

void CToolBoxItem::enterEvent(QEvent *event) {
  m_hovered = true;
  QToolButton::enterEvent(event);
}

void CToolBoxItem::leaveEvent(QEvent *event) {
  m_hovered = false;
  QToolButton::leaveEvent(event);
}

// The style sheet would tile the title picture across a wider item, so a
// second icon shows clipped at the right edge. The band is drawn here
// instead: its ends (as wide as the text indent, which clears the icon)
// keep their size and its plain middle stretches.
void CToolBoxItem::paintEvent(QPaintEvent *event) {
  const QPixmap &band = m_bands[!isEnabled() ? 3 : isChecked() ? 2 : m_hovered ? 1 : 0];
  QPainter painter(this);
  if (band.isNull()) {
    painter.end();
    QToolButton::paintEvent(event);
    painter.begin(this);
  } else {
    const int end = qBound(0, m_textIndent, band.width() / 2);
    const QMargins ends(end, 0, end, 0);
    qDrawBorderPixmap(&painter, rect(), ends, band, band.rect(), ends);
  }
  painter.setPen(QColor(isChecked() || m_hovered ? m_checkedTextColor : m_textColor));
  painter.drawText(QRect(m_textIndent, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_title);
}
