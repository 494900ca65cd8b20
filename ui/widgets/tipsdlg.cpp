#include "tipsdlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cinitlanguage.h"

namespace {
TipsDlg::TestSeam *g_testSeam = nullptr;

QString tr_(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }
}  // namespace

void TipsDlg::setTestSeam(TestSeam *seam) { g_testSeam = seam; }

TipsDlg::TipsDlg(QWidget *parent) : CTitleDialog(parent) {
  // The form: fixed pixel places inside a 425 x 180 box.
  resize(425, 180);
  setMinimumSize(425, 180);
  setMaximumSize(525, 180);
  setStyleSheet(QString());
  m_widget = new QWidget(this);
  m_widget->setObjectName(QStringLiteral("widget"));
  m_widget->setMaximumSize(425, 180);
  // The places below are absolute, so the form asks for the room under the
  // title strip (23) inside the background's border (1 left, right, bottom).
  m_widget->setMinimumSize(425 - 2, 180 - 23 - 1);
  m_lbPic = new QLabel(m_widget);
  m_lbPic->setObjectName(QStringLiteral("m_lbPic"));
  m_lbPic->setGeometry(20, 20, 91, 91);
  m_lbPic->setAlignment(Qt::AlignCenter);
  m_Tips = new QLabel(m_widget);
  m_Tips->setObjectName(QStringLiteral("m_Tips"));
  m_Tips->setGeometry(120, 20, 291, 91);
  auto *layoutWidget = new QWidget(m_widget);
  layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
  layoutWidget->setGeometry(220, 110, 171, 36);
  auto *horizontalLayout = new QHBoxLayout(layoutWidget);
  horizontalLayout->setSpacing(6);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  m_OKBtn = new QToolButton(layoutWidget);
  m_OKBtn->setObjectName(QStringLiteral("m_OKBtn"));
  m_CancelBtn = new QToolButton(layoutWidget);
  m_CancelBtn->setObjectName(QStringLiteral("m_CancelBtn"));
  for (QToolButton *button : {m_OKBtn, m_CancelBtn}) {
    button->setMinimumSize(81, 31);
    button->setFocusPolicy(Qt::TabFocus);
    horizontalLayout->addWidget(button);
  }
  setTabOrder(m_OKBtn, m_CancelBtn);

  m_CancelBtn->setText(tr_("Cancel"));
  m_OKBtn->setText(tr_("OK"));
  m_contentLayout->addWidget(m_widget);
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

  const QString style = dialogButtonStyle();
  m_OKBtn->setStyleSheet(style);
  m_CancelBtn->setStyleSheet(style);
  connect(m_OKBtn, &QToolButton::clicked, this, &TipsDlg::onOkClicked);
  connect(m_CancelBtn, &QToolButton::clicked, this, &TipsDlg::onCancelClicked);
}

void TipsDlg::fillTips(const QString &text, const QString &title, bool hideCancel, int iconType) {
  QString iconPath;
  if (iconType >= 0 && iconType <= 2)
    iconPath = CAppContext::instance()->iconSetting(QStringLiteral("Warning_tip"),
                                                    QStringLiteral("MainWnd"));
  m_Tips->setText(text);
  m_Tips->setWordWrap(true);
  m_lbPic->setPixmap(iconPath.isEmpty() ? QPixmap() : QPixmap(iconPath));
  if (hideCancel) m_CancelBtn->hide();
  if (!title.isEmpty()) setTitle(title);
  m_OKBtn->setFocus();
}

int TipsDlg::ShowTips(const QString &text, const QString &title, bool hideCancel, int iconType) {
  if (g_testSeam) {
    g_testSeam->shown.append(qMakePair(title, text));
    return g_testSeam->answer;
  }
  fillTips(text, title, hideCancel, iconType);
  return exec();
}

void TipsDlg::onOkClicked() { accept(); }

void TipsDlg::onCancelClicked() { reject(); }

void TipsDlg::keyPressEvent(QKeyEvent *event) {
  // Escape and every other key are swallowed: the box never closes by Escape.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return;
  if (m_OKBtn->hasFocus())
    onOkClicked();
  else if (m_CancelBtn->hasFocus())
    onCancelClicked();
}
