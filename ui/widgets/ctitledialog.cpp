#include "ctitledialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "cappcontext.h"

namespace {
const QString kOemStyle = QStringLiteral("OEMStyle.conf");
constexpr int kTitleHeight = 23;
constexpr int kCloseSize = 21;
// Border images: the buttons are wider and taller than the picture, which
// is stretched over them whole; a background image would start again where
// it ends, a second rounded edge inside the button.
const char kDialogButtonStyle[] =
    "QToolButton{\nborder: 0px;\nborder-image:url(../Resources/buttons/"
    "sys_bdbtn_normal.png);\n}\nQToolButton:hover{\nborder-image:url(../Resources/buttons/"
    "sys_bdbtn_hover.png);\n}\nQToolButton:pressed{\nborder-image:url(../Resources/buttons/"
    "sys_bdbtn_press.png);\n}\n\nQToolButton:focus {\nborder-image:url(../Resources/buttons/"
    "sys_bdbtn_hover.png);\n}";
}  // namespace

QString CTitleDialog::dialogButtonStyle() {
  return QString::fromLatin1(kDialogButtonStyle)
      .replace(QStringLiteral("../Resources"), CAppContext::instance()->resourcesDir());
}

CTitleDialog::CTitleDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CTitleDialog"));
  CAppContext *ctx = CAppContext::instance();
  const QString border = ctx->m_borderColorText;
  const QString popBack = ctx->skinValue(QStringLiteral("/RarizIzid/POP_BKGround"), kOemStyle);
  setStyleSheet(QStringLiteral("QDialog#CTitleDialog{border: 1px solid %1;border-radius:1px;%2}")
                    .arg(border, popBack));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setContentsMargins(0, 0, 0, 0);
  m_mainLayout->setSpacing(0);
  // Not aligned to the top: an aligned layout keeps its size hint's height,
  // and the framed content area would end short of a taller dialog, under a
  // second border. The title strip's height is fixed, so it stays on top.
  m_titleBar.setParent(this);
  m_mainLayout->addWidget(&m_titleBar);
  auto *background = new QFrame(this);
  background->setObjectName(QStringLiteral("background"));
  background->setStyleSheet(
      QStringLiteral("QFrame#background{border: 1px solid %1;border-top:0px;border-bottom-left-"
                     "radius:0px;border-bottom-right-radius:0px;%2}")
          .arg(border, popBack));
  m_mainLayout->addWidget(background);
  m_contentLayout = new QVBoxLayout(background);
  m_contentLayout->setContentsMargins(0, 0, 0, 0);
  m_contentLayout->setSpacing(0);

  auto *titleLayout = new QHBoxLayout(&m_titleBar);
  titleLayout->setSpacing(0);
  titleLayout->setContentsMargins(6, 1, 1, 2);
  m_titleBar.setFixedHeight(kTitleHeight);
  m_titleBar.setObjectName(QStringLiteral("titlebar"));
  const QString titleBack =
      ctx->skinValue(QStringLiteral("/RarizIzid/TITLE_POPBKGround"), kOemStyle);
  m_titleBar.setStyleSheet(
      QStringLiteral("QFrame#titlebar{border: 0px outset gray;border-bottom: 0px solid "
                     "#cccccc;border-top-left-radius:0px;border-top-right-radius:0px;%1}"
                     "QToolButton{border:0px;border-radius:3px;}QToolButton:hover{border:1px "
                     "solid #cccccc;}")
          .arg(titleBack));
  // The strip's text colour reaches the label only under an application
  // style sheet (a box shown before it is set would have black text).
  m_titleLabel.setStyleSheet(QStringLiteral("QLabel{%1background:transparent;}").arg(titleBack));
  m_closeBtn.setFixedSize(kCloseSize, kCloseSize);
  m_closeBtn.setIcon(
      QIcon(ctx->iconSetting(QStringLiteral("close_gray"), QStringLiteral("MainWnd"))));
  titleLayout->addWidget(&m_titleLabel, 1);
  titleLayout->addWidget(&m_closeBtn);
  connect(&m_closeBtn, &QToolButton::clicked, this, &CTitleDialog::slot_Closewindow);
}

void CTitleDialog::setTitle(const QString &text) {
  m_titleLabel.setText(text);
  // The window list and task bar name the frameless window by the same text.
  setWindowTitle(text);
}

void CTitleDialog::setCloseBtnVisible(bool visible) { m_closeBtn.setVisible(visible); }

void CTitleDialog::slot_Closewindow() {
  // exec() reports what was set last; a close is always a rejection.
  setResult(QDialog::Rejected);
  hide();
}

void CTitleDialog::mousePressEvent(QMouseEvent *event) { m_drag.press(event, this); }

void CTitleDialog::mouseMoveEvent(QMouseEvent *event) {
  QPoint target;
  if (m_drag.moveTarget(event, &target)) move(target);
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent *event) {
  m_drag.release(event);
  QDialog::mouseReleaseEvent(event);
}
