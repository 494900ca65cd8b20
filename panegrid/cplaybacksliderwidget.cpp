/*
 * Keeps one time of day on two linked sliders: the day line sets the whole time, the hour line
 * only the minute and second. Both report to the same slots, which find the line through sender()
 * and give it to UpdateTime; that stores the time and hands the value on to the other line. The
 * owner sets a time with SetTimerSliderPose, learns of a release through sig_SliderMoved and reads
 * the result with GetSelectedTime.
 */
#include "cplaybacksliderwidget.h"

#include <QVBoxLayout>

#include "ctimerslider.h"
#include "panegridlog.h"

namespace {
const QRgb kNoRecordGrey = qRgb(128, 128, 128);
}

CPlaybackSliderWidget::CPlaybackSliderWidget(QWidget *parent)
    : QFrame(parent), m_colours(kSecondsPerDay, kNoRecordGrey) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("CPlaybackSliderWidget"));
  resize(827, 184);
  setMaximumHeight(184);
  setStyleSheet(QString());
  setWindowTitle(tr("Form"));
  auto *outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_2"));
  outer->setContentsMargins(0, 0, 0, 0);
  auto *inner = new QWidget(this);
  inner->setObjectName(QStringLiteral("m_widget"));
  outer->addWidget(inner);
  auto *lines = new QVBoxLayout(inner);
  lines->setObjectName(QStringLiteral("verticalLayout"));
  lines->setSpacing(0);
  lines->setContentsMargins(9, 0, 9, 0);
  m_hourLine = new CTimerSlider(inner);
  m_hourLine->setObjectName(QStringLiteral("m_hourWidget"));
  m_dayLine = new CTimerSlider(inner);
  m_dayLine->setObjectName(QStringLiteral("m_dayWidget"));
  lines->addWidget(m_hourLine);
  lines->addWidget(m_dayLine);

  m_hourLine->SetRange(kSecondsPerHour, 1);
  m_dayLine->SetRange(kSecondsPerDay, 0);
  SetTimerPeriod(m_colours.data());
  for (CTimerSlider *line : {m_hourLine, m_dayLine}) {
    connect(line, &CTimerSlider::sig_SliderMoved, this, &CPlaybackSliderWidget::slot_SliderMoved);
    connect(line, &CTimerSlider::sig_SliderReleased, this,
            &CPlaybackSliderWidget::slot_SliderReleased);
    connect(line, &CTimerSlider::sig_MouseDbCLick, this,
            &CPlaybackSliderWidget::slot_MouseDbClicked);
  }
}

CPlaybackSliderWidget::~CPlaybackSliderWidget() { qCDebug(lcPanegrid) << "~CPlaybackSliderWidget"; }

void CPlaybackSliderWidget::fillHourLine() {
  // Hour 5 starts at entry 18000. The cap at 23 keeps the last start at 82800, one full hour
  // before the end of the buffer.
  const int hour = m_hour >= 24 ? 23 : m_hour;
  m_hourLine->SetColors(m_colours.data() + hour * kSecondsPerHour);
}

void CPlaybackSliderWidget::SetTimerPeriod(const QRgb *colours) {
  if (!colours) return;
  // The constructor passes the widget's own buffer, and std::copy must not write to a target that
  // starts inside its source range. Any other array must hold 86400 entries.
  if (colours != m_colours.data()) std::copy(colours, colours + kSecondsPerDay, m_colours.begin());
  m_dayLine->SetColors(m_colours.data());
  fillHourLine();
}

void CPlaybackSliderWidget::UpdateTime(QObject *line, int seconds) {
  if (line == m_dayLine) {
    // The end of the day, 86400, counts as 23:59:59. A value of 45296 splits into 12, 34 and 56.
    const int s = seconds >= kSecondsPerDay ? kSecondsPerDay - 1 : seconds;
    const short hour = static_cast<short>(s / kSecondsPerHour);
    // The hour line's colours change only with the hour, so moves within one hour skip the refill.
    if (hour != m_hour) {
      m_hour = hour;
      fillHourLine();
    }
    m_minute = static_cast<short>((s % kSecondsPerHour) / 60);
    m_second = static_cast<short>(s % 60);
    m_hourLine->slot_SetCurNum(seconds);
  } else if (line == m_hourLine) {
    m_minute = static_cast<short>(seconds / 60);
    m_second = static_cast<short>(seconds % 60);
    m_dayLine->slot_SetCurNum(seconds);
  }
}

// In a direct call sender() is null, matches neither line, and nothing changes.
void CPlaybackSliderWidget::slot_SliderMoved(int v) { UpdateTime(sender(), v); }

void CPlaybackSliderWidget::slot_SliderReleased(int v) {
  // The time is stored before the signal goes out, so a receiver that calls GetSelectedTime gets
  // the released position.
  UpdateTime(sender(), v);
  emit sig_SliderMoved();
}

void CPlaybackSliderWidget::slot_MouseDbClicked(int) { emit sig_SliderDbClicked(); }

void CPlaybackSliderWidget::SetTimerSliderPose(short hour, short minute, short second) {
  const int t = hour * kSecondsPerHour + minute * 60 + second;
  // A negative time is refused like one past the end of the day.
  if (t > kSecondsPerDay || t < 0) return;
  // While the user holds either line, a time from outside is dropped.
  if (m_dayLine->IsPressed() || m_hourLine->IsPressed()) return;
  UpdateTime(m_dayLine, t);
  m_dayLine->SetValue(t);
  UpdateTime(m_hourLine, minute * 60 + second);
}

void CPlaybackSliderWidget::GetSelectedTime(short &h1, short &m1, short &s1, short &h2, short &m2,
                                            short &s2) const {
  h1 = m_hour;
  m1 = m_minute;
  s1 = m_second;
  // The end is fixed at the last second of the day; only the start follows the sliders.
  h2 = 23;
  m2 = 59;
  s2 = 59;
}

void CPlaybackSliderWidget::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  qCDebug(lcPanegrid) << "rect----" << geometry();
}
