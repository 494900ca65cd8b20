#include "tipsdlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cinitlanguage.h"

namespace {
TipsDlg::TestSeam *g_testSeam = nullptr;

// The form's fixed places (a 425 x 180 box), from which a long text grows
// it downwards.
constexpr int kBoxWidth = 425;
constexpr int kBoxHeight = 180;
constexpr int kTitleStrip = 23;
constexpr QRect kTextPlace(120, 20, 291, 91);
constexpr QPoint kButtonsPlace(220, 110);
// A text taller than the form's place is given this much more width first.
constexpr int kWidening = 300;
// Room kept above and below a grown box on its screen.
constexpr int kScreenMargin = 80;

QString tr_(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }
}  // namespace

void TipsDlg::setTestSeam(TestSeam *seam) { g_testSeam = seam; }

TipsDlg::TipsDlg(QWidget *parent) : CTitleDialog(parent) {
  // The form: fixed pixel places inside a 425 x 180 box.
  resize(kBoxWidth, kBoxHeight);
  setMinimumSize(kBoxWidth, kBoxHeight);
  setMaximumSize(kBoxWidth + 100, kBoxHeight);
  setStyleSheet(QString());
  m_widget = new QWidget(this);
  m_widget->setObjectName(QStringLiteral("widget"));
  m_widget->setMaximumSize(kBoxWidth, kBoxHeight);
  // The places below are absolute, so the form asks for the room under the
  // title strip (23) inside the background's border (1 left, right, bottom).
  m_widget->setMinimumSize(kBoxWidth - 2, kBoxHeight - kTitleStrip - 1);
  m_lbPic = new QLabel(m_widget);
  m_lbPic->setObjectName(QStringLiteral("m_lbPic"));
  m_lbPic->setGeometry(20, 20, 91, 91);
  m_lbPic->setAlignment(Qt::AlignCenter);
  m_Tips = new QLabel(m_widget);
  m_Tips->setObjectName(QStringLiteral("m_Tips"));
  m_Tips->setGeometry(kTextPlace);
  m_buttons = new QWidget(m_widget);
  m_buttons->setObjectName(QStringLiteral("layoutWidget"));
  m_buttons->setGeometry(QRect(kButtonsPlace, QSize(171, 36)));
  auto *horizontalLayout = new QHBoxLayout(m_buttons);
  horizontalLayout->setSpacing(6);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  m_OKBtn = new QToolButton(m_buttons);
  m_OKBtn->setObjectName(QStringLiteral("m_OKBtn"));
  m_CancelBtn = new QToolButton(m_buttons);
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
  fitText(text);
  m_lbPic->setPixmap(iconPath.isEmpty() ? QPixmap() : QPixmap(iconPath));
  if (hideCancel) m_CancelBtn->hide();
  if (!title.isEmpty()) setTitle(title);
  m_OKBtn->setFocus();
}

void TipsDlg::fitText(const QString &text) {
  m_Tips->setText(text);
  m_Tips->setWordWrap(true);
  // A long text (the names of what an action left out) widens the box and
  // pushes the buttons down, as far as the screen allows; a short one keeps
  // the form as it was drawn.
  const int widening =
      m_Tips->heightForWidth(kTextPlace.width()) > kTextPlace.height() ? kWidening : 0;
  int growth = qMax(0, m_Tips->heightForWidth(kTextPlace.width() + widening) - kTextPlace.height());
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    growth = qMin(growth, qMax(0, screen->availableGeometry().height() - kBoxHeight -
                                      2 * kScreenMargin));
  m_Tips->setGeometry(kTextPlace.adjusted(0, 0, widening, growth));
  m_buttons->move(kButtonsPlace + QPoint(widening, growth));
  const QSize box(kBoxWidth + widening, kBoxHeight + growth);
  m_widget->setMinimumSize(box - QSize(2, kTitleStrip + 1));
  m_widget->setMaximumSize(box);
  setMinimumSize(box);
  setMaximumSize(box + QSize(widening > 0 ? 0 : 100, 0));
  resize(box);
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
