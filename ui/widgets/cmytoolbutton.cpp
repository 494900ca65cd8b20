/*
 * Lets QToolButton paint the row and then draws the title on top, in a colour that follows the
 * checked and hover state. Entering and leaving set the hover flag and repaint at once.
 * setChecked() also drives the associated widget and the font.
 */
#include "cmytoolbutton.h"

#include <QPainter>

#include "cappcontext.h"

namespace {
constexpr int kRowHeight = 30;
}

void SetFontBold(QWidget *widget, bool bold) {
  QFont font = widget->font();
  font.setBold(bold);
  widget->setFont(font);
}

// The button itself starts without a parent; `widget` is only the one it shows and hides.
CMyToolButton::CMyToolButton(const QString &title, QWidget *widget)
    : QToolButton(nullptr), m_title(title), m_widget(widget) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  const CAppContext *ctx = CAppContext::instance();
  m_textColor = ctx->m_subSideItemColor;
  m_selTextColor = ctx->m_subSideItemSelColor;
  // No skin value names the row border's colour: the skin's own border colour fits.
  const QRgb border = ctx->m_borderColor;
  setStyleSheet(
      QString::asprintf("QToolButton{border:%dpx solid rgb(%d,%d,%d);color:rgb(%d,%d,%d);}",
                        ctx->m_subSideItemBorder, qRed(border), qGreen(border), qBlue(border),
                        qRed(m_textColor), qGreen(m_textColor), qBlue(m_textColor)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setFixedHeight(kRowHeight);
}

void CMyToolButton::setTitle(const QString &title) {
  m_title = title;
  repaint();
}

// Hides the base slot by name and is not virtual: a click, or a call through a base pointer,
// changes the checked state without touching the widget or the font.
void CMyToolButton::setChecked(bool checked) {
  if (m_widget) m_widget->setVisible(checked);
  SetFontBold(this, checked);
  QToolButton::setChecked(checked);
}

QColor CMyToolButton::titleColor() const {
  return isChecked() || m_hovered ? QColor(m_selTextColor) : palette().color(foregroundRole());
}

void CMyToolButton::paintEvent(QPaintEvent *event) {
  QToolButton::paintEvent(event);
  QPainter painter(this);
  painter.setPen(titleColor());
  // The same margin on both sides: a button 200 wide leaves 180 for the title.
  painter.drawText(QRect(kTitleX, 0, width() - 2 * kTitleX, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

void CMyToolButton::enterEvent(QEvent *event) {
  m_hovered = true;
  repaint();
  QToolButton::enterEvent(event);
}

void CMyToolButton::leaveEvent(QEvent *event) {
  m_hovered = false;
  repaint();
  QToolButton::leaveEvent(event);
}
