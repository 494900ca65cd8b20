#pragma once
// The progress slider of one played file, with a drawn scale above it.
#include <QWidget>

class QSlider;

class CLinSliderWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CLinSliderWidget(QWidget *parent = nullptr);

  int value() const;
  void setValue(int v);
  void setRange(int minimum, int maximum);
  void setScale(bool draw, int ticks);
  QSlider *Slider() const { return m_slider; }
  // x of tick i (from 16, every (width - 32) / ticks pixels).
  int TickX(int i) const;

 signals:
  void sliderReleased();
  void sliderPressed();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void placeSlider();

  QSlider *m_slider;
  int m_min = 0;
  int m_max = 0;
  bool m_drawScale = true;
  int m_ticks = 20;
};
