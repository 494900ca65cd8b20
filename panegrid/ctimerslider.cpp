/*
 * Joins a painted ruler, a colour bar and a draggable thumb into one line that maps pixels to
 * seconds. SetRange makes the bar and must run before SetColors has an effect. Drags and double
 * clicks go through SetThumbPos, which derives the value, and then out as signals, while
 * slot_SetCurNum goes the other way, from value to thumb. Resizes are only marked, and the next
 * paint lays out bar and thumb to match the ruler it drew.
 */
#include "ctimerslider.h"

#include <QPainter>

#include "cshapewidget.h"
#include "ctimerline.h"
#include "panegridlog.h"

namespace {
constexpr int kLeft = 16;
constexpr int kTop = 20;
constexpr int kSideMargins = 32;
constexpr int kDayBarHeight = 8;
constexpr int kHourBarHeight = 6;
constexpr int kDayRuler = 10;
constexpr int kHourRuler = 8;
constexpr int kDayCount = 86400;
constexpr int kHourCount = 3600;
}  // namespace

CTimerSlider::CTimerSlider(QWidget *parent) : QFrame(parent), m_thumb(new CShapeWidget(this)) {
  setObjectName(QStringLiteral("CTimerSlider"));
  resize(400, 20);
  setStyleSheet(QString());
  setWindowTitle(tr("CTimerSlider"));
  m_thumb->move(0, 0);
  m_thumb->show();
  m_thumbWidth = m_thumb->width();
  connect(m_thumb, &CShapeWidget::sig_btnMove, this, &CTimerSlider::slot_BtnMoved);
  connect(m_thumb, &CShapeWidget::sig_btnRelease, this, &CTimerSlider::slot_BtnRelease);
}

CTimerSlider::~CTimerSlider() { qCDebug(lcPanegrid) << "~CTimerSlider"; }

int CTimerSlider::rulerHeight() const { return m_mode == 0 ? kDayRuler : kHourRuler; }

bool CTimerSlider::IsPressed() const { return m_thumb->IsPressed(); }

// Replaces the bar, so pointers from Bar() go stale and the colours must be set again.
void CTimerSlider::SetRange(int count, int mode) {
  m_mode = mode;
  delete m_bar;
  m_bar = new CTimerLine(this, mode);
  // A child made after its parent is visible stays hidden until shown.
  m_bar->show();
  connect(m_bar, &CTimerLine::sig_mouseDbClick, this, &CTimerSlider::slot_MouseDbClice);
  m_bar->SetCount(count);
  m_count = count;
  const int w = width();
  m_rightEnd = w - kSideMargins;
  m_bar->setGeometry(kLeft, kTop, w - kSideMargins, mode == 0 ? kDayBarHeight : kHourBarHeight);
  m_thumbWidth = m_thumb->width();
  m_thumb->move(kLeft - m_thumbWidth / 2, kTop);
  // The new bar is stacked above older children, so the thumb has to be raised over it.
  m_thumb->raise();
}

void CTimerSlider::SetColors(const QRgb *colours) {
  if (m_bar) m_bar->SetColors(colours);
}

// x is the thumb's left edge. At a width of 896 the day line has a span of 864, so a thumb 36
// pixels past the origin gives 36 * 86400 / 864 = 3600, one o'clock.
void CTimerSlider::SetThumbPos(int x, int y) {
  m_thumbPos = QPoint(x, y);
  const int span = Span();
  // A line too narrow for its ruler has no span: it stays at its start.
  m_value = span > 0 ? (x - m_origin) * m_count / span : 0;
  m_value = qBound(0, m_value, m_count);
  // The hour line ends at 3599, while the day line may reach 86400.
  if (m_mode == 1 && m_value == kHourCount) m_value = kHourCount - 1;
}

void CTimerSlider::slot_BtnMoved(int x, int y) {
  SetThumbPos(x, y);
  emit sig_SliderMoved(m_value);
}

void CTimerSlider::slot_BtnRelease(int x, int y) {
  SetThumbPos(x, y);
  emit sig_SliderReleased(m_value);
}

void CTimerSlider::slot_MouseDbClice(int px) {
  // The bar starts at kLeft and the origin lies half a thumb before it, so this sum centres the
  // thumb on the clicked pixel.
  SetThumbPos(px + m_origin, m_thumbY);
  m_thumb->move(m_thumbPos);
  qCDebug(lcPanegrid) << "color" << m_value;
  emit sig_SliderMoved(m_value);
  emit sig_MouseDbCLick(m_value);
}

// Sets the value without emitting a signal, so a caller that answers this line's signals is not
// called back.
void CTimerSlider::slot_SetCurNum(int a) {
  if (m_mode == 0) {
    // The day line keeps its hour and takes the second within it from a: 7500 with a = 90 becomes
    // 2 * 3600 + 90 = 7290. The value 86400 counts as hour 23.
    int hour = m_value / kHourCount;
    if (hour >= 24) hour = 23;
    if (a == kHourCount) a = kHourCount - 1;
    m_value = hour * kHourCount + a;
  } else {
    if (a == 0) {
      m_value = 0;
    } else {
      m_value = a % kHourCount;
      if (m_value == 0) m_value = kHourCount - 1;
    }
  }
  const int x = m_count > 0 ? Span() * m_value / m_count + m_origin : m_origin;
  m_thumb->move(x, m_thumb->y());
}

void CTimerSlider::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  m_layoutDirty = true;
}

void CTimerSlider::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(Qt::black);
  const int ruler = rulerHeight();
  const int bottom = kTop + ruler;
  const int divisions = m_mode == 0 ? 24 : 60;
  // Whole pixels per division keep the ticks even; the remainder is left free at the right. At a
  // width of 400 the day step is 368 / 24 = 15, so the line ends at 376, not 384.
  const int step = (width() - kSideMargins) / divisions;
  for (int i = 0; i <= divisions; ++i) {
    const int x = kLeft + i * step;
    const bool labelled = m_mode == 0 || i % 5 == 0;
    painter.drawLine(x, labelled && m_mode == 1 ? 14 : 17, x, bottom);
    if (labelled) {
      painter.drawText(QRect(x - 18, 0, 35, 20), Qt::AlignCenter, QString::number(i));
    }
  }
  const int right = kLeft + divisions * step;
  painter.drawLine(kLeft, kTop, right, kTop);
  painter.drawLine(kLeft, bottom, right, bottom);
  // The mark stays set until SetRange has made a bar.
  if (m_bar && m_layoutDirty) {
    m_layoutDirty = false;
    relayout(right);
  }
}

void CTimerSlider::relayout(int right) {
  const int ruler = rulerHeight();
  m_bar->setGeometry(kLeft, kTop, right - kLeft, ruler - 2);
  const int tw = m_thumb->width();
  m_thumbWidth = tw;
  const int origin = kLeft - tw / 2;
  const int thumbY = kTop + ruler - 2;
  if (m_origin == origin && m_rightEnd == right && m_thumbY == thumbY) return;
  qCDebug(lcPanegrid) << "CTmierSlider";
  m_thumb->SetBounds(kLeft, right, thumbY);
  int x = origin;
  const int oldSpan = m_rightEnd - m_origin - tw / 2;
  // An origin of 0 means no layout has been done, so the thumb goes to the start. Later its offset
  // is scaled: 36 pixels on a span of 864 become 18 on 432. m_value is left alone, so rounding
  // here does not change the time.
  if (m_origin != 0 && oldSpan > 0) {
    x = (m_thumb->x() - m_origin) * (right - kLeft) / oldSpan + origin;
  }
  m_origin = origin;
  m_rightEnd = right;
  m_thumbY = thumbY;
  m_thumb->move(x, thumbY);
  m_thumbPos = QPoint(x, thumbY);
}
