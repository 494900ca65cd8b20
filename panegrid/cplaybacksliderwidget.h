/*
 * Declares a widget that holds a single time of day behind two sliders and a colour buffer, and
 * tells its owner when the user has picked a new time.
 */
#pragma once
// The 24-hour time line: the hour line above the day line, over one colour
// per second of the day.
#include <QColor>
#include <QFrame>
#include <vector>

class CTimerSlider;

class CPlaybackSliderWidget : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kSecondsPerDay = 86400;
  static constexpr int kSecondsPerHour = 3600;

  explicit CPlaybackSliderWidget(QWidget *parent = nullptr);
  ~CPlaybackSliderWidget() override;

  // Copies 86400 entries, so the caller may free its array afterwards; null changes nothing.
  void SetTimerPeriod(const QRgb *colours);
  void SetTimerSliderPose(short hour, short minute, short second);
  void GetSelectedTime(short &h1, short &m1, short &s1, short &h2, short &m2, short &s2) const;
  void UpdateTime(QObject *line, int seconds);

  CTimerSlider *HourLine() const { return m_hourLine; }
  CTimerSlider *DayLine() const { return m_dayLine; }

 signals:
  // Sent when a line is released, not while it is dragged.
  void sig_SliderMoved();
  void sig_SliderDbClicked();

 public slots:
  void slot_SliderMoved(int v);
  void slot_SliderReleased(int v);
  void slot_MouseDbClicked(int v);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void fillHourLine();

  CTimerSlider *m_hourLine;
  CTimerSlider *m_dayLine;
  std::vector<QRgb> m_colours;
  short m_hour = 0;
  short m_minute = 0;
  short m_second = 0;
};
