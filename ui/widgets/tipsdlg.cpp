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
#include "pathtext.h"

namespace {
TipsDlg::TestSeam *g_testSeam = nullptr;

// The form's places: the box, the text and the buttons' row.
constexpr int kBoxWidth = 425;
constexpr int kBoxHeight = 180;
constexpr int kBoxMaxWidth = 525;
const QRect kTextPlace(120, 20, 291, 91);
const QRect kButtonsPlace(220, 110, 171, 36);
// A text taller than the form's place is given this much more width first.
constexpr int kWidening = 300;

QString tr_(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }
}  // namespace

void TipsDlg::setTestSeam(TestSeam *seam) { g_testSeam = seam; }

TipsDlg::TipsDlg(QWidget *parent) : CTitleDialog(parent) {
  // The form: fixed pixel places inside a 425 x 180 box.
  setStyleSheet(QString());
  m_widget = new QWidget(this);
  m_widget->setObjectName(QStringLiteral("widget"));
  m_lbPic = new QLabel(m_widget);
  m_lbPic->setObjectName(QStringLiteral("m_lbPic"));
  m_lbPic->setGeometry(20, 20, 91, 91);
  m_lbPic->setAlignment(Qt::AlignCenter);
  m_Tips = new QLabel(m_widget);
  m_Tips->setObjectName(QStringLiteral("m_Tips"));
  m_buttons = new QWidget(m_widget);
  m_buttons->setObjectName(QStringLiteral("layoutWidget"));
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
  placeForm(QSize());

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
  m_Tips->setWordWrap(true);
  fitText(text);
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

void TipsDlg::placeForm(QSize grown) {
  const int wider = grown.width();
  const int taller = grown.height();
  // The limits first: a box shown before with a longer text is still wider.
  setMinimumSize(kBoxWidth + wider, kBoxHeight + taller);
  setMaximumSize(kBoxMaxWidth + wider, kBoxHeight + taller);
  resize(kBoxWidth + wider, kBoxHeight + taller);
  m_widget->setMaximumSize(kBoxWidth + wider, kBoxHeight + taller);
  // The places are absolute, so the form asks for the room under the title
  // strip (23) inside the background's border (1 left, right, bottom).
  m_widget->setMinimumSize(kBoxWidth - 2 + wider, kBoxHeight - 23 - 1 + taller);
  m_Tips->setGeometry(kTextPlace.adjusted(0, 0, wider, taller));
  m_buttons->setGeometry(kButtonsPlace.translated(wider, taller));
}

void TipsDlg::fitText(const QString &text) {
  // A path that names a file must read as it is: the text's place widens
  // to hold each path on one line, up to what the screen leaves for it, and
  // grows down when the text needs more lines than it holds.
  m_Tips->ensurePolished();
  const QFont font = m_Tips->font();
  const QWidget *anchor = parentWidget() ? parentWidget()->window() : this;
  const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  const QSize room =
      screen->availableGeometry().size() - QSize(kBoxWidth, kBoxHeight) + kTextPlace.size();
  const int widest = qMax(kTextPlace.width(), room.width());
  int width = qBound(kTextPlace.width(), WidestPathWidth(text, font), widest);
  // A name wider than the screen is broken where its line is full.
  const auto laidOut = [&text, &font](int w) {
    return BreakWideWords(KeepPathsWhole(text, font, w), font, w);
  };
  m_Tips->setText(laidOut(width));
  // A long text (the names of what an action left out) reads better wide
  // than as a tall narrow column.
  if (m_Tips->heightForWidth(width) > kTextPlace.height() && width < kTextPlace.width() + kWidening) {
    width = qMin(kTextPlace.width() + kWidening, widest);
    m_Tips->setText(laidOut(width));
  }
  const int height = qBound(kTextPlace.height(), m_Tips->heightForWidth(width),
                            qMax(kTextPlace.height(), room.height()));
  placeForm(QSize(width, height) - kTextPlace.size());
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
