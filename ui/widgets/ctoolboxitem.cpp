#include "ctoolboxitem.h"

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

void CToolBoxItem::paintEvent(QPaintEvent *event) {
  QToolButton::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(isChecked() || m_hovered ? m_checkedTextColor : m_textColor));
  painter.drawText(QRect(m_textIndent, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_title);
}
