#include "celadtictitle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "cappcontext.h"

namespace {
constexpr int kTextModeHeight = 20;
// Room after the text for the arrow, which is drawn from 16 to 9 pixels
// before the title's right end.
constexpr int kArrowRoom = 18;

QString eladticPicture(bool checked) {
  return CAppContext::instance()->iconSetting(
      checked ? QStringLiteral("eladticck") : QStringLiteral("eladtic"), QStringLiteral("MainWnd"));
}
}  // namespace

CEladticTitle::CEladticTitle(QWidget *) : QLabel(nullptr) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&m_textLabel);
  m_textLabel.installEventFilter(this);
}

CEladticTitle::CEladticTitle(const QString &text, bool textMode)
    : QLabel(nullptr), m_textMode(textMode) {
  setObjectName(QStringLiteral("title"));
  m_textLabel.setText(text);
  if (m_textMode) {
    setStyleSheet(QStringLiteral("QFrame#title{font-size:12;color:#FFFFFF;}"));
    setFixedHeight(kTextModeHeight);
  } else {
    setFixedHeight(QPixmap(eladticPicture(false)).height());
  }
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 0, 0, 0);
  layout->addWidget(&m_textLabel);
  m_textLabel.installEventFilter(this);
}

void CEladticTitle::setTitleText(const QString &text) {
  m_textMode = true;
  QFont font = m_textLabel.font();
  font.setBold(true);
  m_textLabel.setFont(font);
  m_textLabel.setText(text);
  m_fitted = true;
  fitToText();
}

void CEladticTitle::fitToText() {
  int left = 0;
  if (layout()) layout()->getContentsMargins(&left, nullptr, nullptr, nullptr);
  // Measured with the label's font of now: its cached size may be stale.
  const int text = m_textLabel.fontMetrics().horizontalAdvance(m_textLabel.text()) +
                   2 * (m_textLabel.margin() + m_textLabel.frameWidth());
  m_textLabel.resize(text, m_textLabel.height());
  setFixedWidth(left + text + kArrowRoom);
}

bool CEladticTitle::eventFilter(QObject *watched, QEvent *event) {
  // A page's style sheet gives the text its font only once the title is
  // polished there: the width follows, so the arrow stays after the text.
  if (watched == &m_textLabel && m_fitted && event->type() == QEvent::FontChange) fitToText();
  return QLabel::eventFilter(watched, event);
}

void CEladticTitle::setChecked(bool on) {
  m_checked = on;
  emit checked(on);
  if (!m_textMode)
    setStyleSheet(QStringLiteral("QFrame#title{background-image:url(%1);} "
                                 "QLabel{font-size:12;color:#FFFFFF;}")
                      .arg(eladticPicture(on)));
  repaint();
}

void CEladticTitle::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !m_clickable) return;
  setChecked(!m_checked);
  emit clicked();
}

void CEladticTitle::paintEvent(QPaintEvent *event) {
  if (m_textMode) {
    const int w = width();
    QPolygon arrow;
    if (m_checked)
      arrow << QPoint(w - 16, 8) << QPoint(w - 9, 8) << QPoint(w - 13, 12);
    else
      arrow << QPoint(w - 10, 9) << QPoint(w - 14, 5) << QPoint(w - 14, 13);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
  }
  QLabel::paintEvent(event);
}
