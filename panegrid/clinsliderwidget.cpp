/*
 * Wraps a horizontal QSlider and paints a ruler above it whose ticks line up with the slider's
 * ends. TickX is the shared measure: placeSlider sizes the slider by it and paintEvent draws by
 * it, so both must keep using it. Range, tick count and scale flag are plain members read at the
 * next paint.
 */
#include "clinsliderwidget.h"

#include <QPainter>
#include <QSlider>

namespace {
constexpr int kLeft = 16;
constexpr int kSides = 32;
constexpr int kEndTick = 10;
constexpr int kInnerTick = 5;
}  // namespace

CLinSliderWidget::CLinSliderWidget(QWidget *parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)) {
  connect(m_slider, &QSlider::sliderReleased, this, &CLinSliderWidget::sliderReleased);
  connect(m_slider, &QSlider::sliderPressed, this, &CLinSliderWidget::sliderPressed);
}

int CLinSliderWidget::value() const { return m_slider->value(); }

void CLinSliderWidget::setValue(int v) { m_slider->setValue(v); }

void CLinSliderWidget::setRange(int minimum, int maximum) {
  m_min = minimum;
  m_max = maximum;
  m_slider->setRange(minimum, maximum);
}

void CLinSliderWidget::setScale(bool draw, int ticks) {
  m_drawScale = draw;
  m_ticks = ticks;
  placeSlider();
  update();
}

// Integer division drops the remainder: at width 450 with 20 ticks the step is 418 / 20 = 20, so
// the last tick sits at 16 + 400 = 416.
int CLinSliderWidget::TickX(int i) const {
  const int step = m_ticks > 0 ? (width() - kSides) / m_ticks : 0;
  return kLeft + i * step;
}

void CLinSliderWidget::placeSlider() {
  const int y = height() / 2 - 10;
  // With a scale the slider ends at the last tick, 400 wide in that example instead of 418.
  const int w = m_drawScale && m_ticks > 0 ? TickX(m_ticks) - kLeft : width() - kSides;
  m_slider->setGeometry(kLeft, y, qMax(0, w), m_slider->sizeHint().height());
}

void CLinSliderWidget::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeSlider();
}

void CLinSliderWidget::paintEvent(QPaintEvent *) {
  placeSlider();
  if (!m_drawScale || m_ticks <= 0) return;
  QPainter painter(this);
  painter.setPen(Qt::black);
  const int y = height() / 2 - 10;
  const int valueStep = (m_max - m_min) / m_ticks;
  for (int i = 0; i <= m_ticks; ++i) {
    const int x = TickX(i);
    const bool end = i == 0 || i == m_ticks;
    painter.drawLine(x, y - (end ? kEndTick : kInnerTick), x, y);
    if (end) {
      painter.drawText(QRect(x - 18, y - 20, 35, 20), Qt::AlignCenter,
                       QString::number(i * valueStep));
    }
  }
  painter.drawLine(kLeft, y, TickX(m_ticks), y);
}
