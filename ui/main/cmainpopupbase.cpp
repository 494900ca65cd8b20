/*
 * Builds a dialog without the system's frame and supplies what that frame would give: a title, a
 * close button and dragging. The constructor stacks a strip of fixed height over a body whose
 * empty layout is filled through contentLayout(). A mouse press stores the offset that the
 * following moves use.
 */
#include "cmainpopupbase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"

CMainPopupBase::CMainPopupBase(QWidget *parent) : QDialog(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("CMainPopupBase"));
  CAppContext *context = CAppContext::instance();
  const QString file = QStringLiteral("OEMStyle.conf");
  auto *strip = new QWidget(this);
  strip->setObjectName(QStringLiteral("titleStrip"));
  strip->setAttribute(Qt::WA_StyledBackground);
  strip->setFixedHeight(28);
  // The skin value fills both %1 places, so strip and label get the same background while the
  // padding applies to the label alone.
  strip->setStyleSheet(QStringLiteral("QWidget#titleStrip{%1} QLabel{%1 padding-left:8px;}")
                           .arg(context->skinValue(QStringLiteral("/RarizIzid/TITLE_POPBKGround"), file)));
  m_title = new QLabel(strip);
  m_closeBtn = new QToolButton(strip);
  m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
  m_closeBtn->setAutoRaise(true);
  m_closeBtn->setText(QStringLiteral("\u2715"));
  m_closeBtn->setStyleSheet(QStringLiteral("QToolButton{color:white;border:0px;padding:0 8px;}"
                                           "QToolButton:hover{background:#d63031;}"));
  // Keeps the keyboard focus in the content when the button is clicked or Tab is pressed.
  m_closeBtn->setFocusPolicy(Qt::NoFocus);
  auto *stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  // The title takes all spare width, which holds the button at the right edge.
  stripLayout->addWidget(m_title, 1);
  stripLayout->addWidget(m_closeBtn);
  // The slot is virtual, so a subclass that overrides it changes what the button does without a
  // new connection.
  connect(m_closeBtn, &QToolButton::clicked, this, &CMainPopupBase::slot_Closewindow);

  auto *body = new QWidget(this);
  body->setObjectName(QStringLiteral("popupBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  body->setStyleSheet(QStringLiteral("QWidget#popupBody{%1}")
                          .arg(context->skinValue(QStringLiteral("/RarizIzid/POP_BKGround"), file)));
  m_content = new QVBoxLayout(body);
  m_content->setContentsMargins(0, 0, 0, 0);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(strip);
  layout->addWidget(body, 1);
}

void CMainPopupBase::setTitle(const QString &title) {
  m_title->setText(title);
  setWindowTitle(title);
}

void CMainPopupBase::setCloseBtnVisible(bool visible) { m_closeBtn->setVisible(visible); }

void CMainPopupBase::slot_Closewindow() { reject(); }

void CMainPopupBase::mousePressEvent(QMouseEvent *event) {
  // A press at (510, 320) on a window at (500, 300) stores (10, 20); a move to (610, 330) then
  // puts the corner at (600, 310).
  m_dragOffset = event->globalPos() - frameGeometry().topLeft();
  QDialog::mousePressEvent(event);
}

void CMainPopupBase::mouseMoveEvent(QMouseEvent *event) {
  // Tests buttons(), the set held down, because a move event carries no single button in button().
  if (event->buttons() & Qt::LeftButton) move(event->globalPos() - m_dragOffset);
  QDialog::mouseMoveEvent(event);
}
