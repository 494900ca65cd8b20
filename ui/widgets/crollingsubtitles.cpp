#include "crollingsubtitles.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
constexpr int kPassMsPerPixel = 10;    // the label's speed
constexpr int kPeriodMsPerPixel = 12;  // pass plus the pause after it
constexpr int kStartSpaces = 112;
}  // namespace

CRollingSubtitles::CRollingSubtitles(QWidget *parent) : QWidget(parent) {
  m_label = new QLabel(QString(kStartSpaces, QLatin1Char(' ')), this);
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_label->adjustSize();
  m_animation = new QPropertyAnimation(m_label, "geometry", this);
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &CRollingSubtitles::nextPass);
  setGeometryOfPass();
  connect(this, &CRollingSubtitles::sig_nextItem, this, &CRollingSubtitles::slot_nextItem);
}

CRollingSubtitles::~CRollingSubtitles() { stop(); }

void CRollingSubtitles::slot_nextItem() {}

void CRollingSubtitles::setGeometryOfPass() {
  m_distance = width() + m_label->width();
  m_animation->setDuration(m_distance * kPassMsPerPixel);
  const QRect first(width(), (height() - m_label->height()) / 2, m_label->width(),
                    m_label->height());
  m_animation->setStartValue(first);
  m_animation->setEndValue(first.translated(-m_distance, 0));
  if (isRunning()) {
    stop();
    start();
  }
}

void CRollingSubtitles::start() {
  m_animation->start();
  m_timer->start(m_distance * kPeriodMsPerPixel);
}

void CRollingSubtitles::stop() {
  m_animation->stop();
  m_timer->stop();
}

bool CRollingSubtitles::isRunning() const { return m_timer->isActive(); }

void CRollingSubtitles::nextPass() {
  emit sig_nextItem();
  // The text just set may be longer than the last one: the pass takes the
  // label's new size, or the animation would cut the text to the old width.
  m_animation->stop();
  m_timer->stop();
  setGeometryOfPass();
  start();
}

void CRollingSubtitles::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  setGeometryOfPass();
}

void CRollingSubtitles::mousePressEvent(QMouseEvent *event) {
  if (event->buttons() == Qt::LeftButton) emit sig_mousePress();
  QWidget::mousePressEvent(event);
}
