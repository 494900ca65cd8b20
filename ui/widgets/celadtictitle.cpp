#include "celadtictitle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "cappcontext.h"

namespace {
constexpr int kTextModeHeight = 20;

QString eladticPicture(bool checked) {
  return CAppContext::instance()->iconSetting(
      checked ? QStringLiteral("eladticck") : QStringLiteral("eladtic"), QStringLiteral("MainWnd"));
}
}  // namespace

CEladticTitle::CEladticTitle(QWidget *) : QLabel(nullptr) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&m_textLabel);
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
}

void CEladticTitle::setTitleText(const QString &text) {
  m_textMode = true;
  QFont font = m_textLabel.font();
  font.setBold(true);
  m_textLabel.setFont(font);
  m_textLabel.setText(text);
  m_textLabel.adjustSize();
  setFixedWidth(m_textLabel.width());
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
