#pragma once
// One line of the time line: a ruler painted here, the colour bar under it
// and the thumb. The day line spans 86400 seconds, the hour line 3600.
#include <QColor>
#include <QFrame>
#include <QPoint>

class CTimerLine;
class CShapeWidget;

class CTimerSlider : public QFrame {
  Q_OBJECT
 public:
  explicit CTimerSlider(QWidget *parent = nullptr);
  ~CTimerSlider() override;

  void SetRange(int count, int mode);
  void SetColors(const QRgb *colours);
  void SetThumbPos(int x, int y);
  bool IsPressed() const;
  void SetValue(int value) { m_value = value; }

  int Value() const { return m_value; }
  int Count() const { return m_count; }
  int Mode() const { return m_mode; }
  int Origin() const { return m_origin; }
  int RightEnd() const { return m_rightEnd; }
  int ThumbY() const { return m_thumbY; }
  int ThumbHalfWidth() const { return m_thumbWidth / 2; }
  // Pixels between the value 0 and the value count (the bar's width).
  int Span() const { return m_rightEnd - m_origin - m_thumbWidth / 2; }
  CTimerLine *Bar() const { return m_bar; }
  CShapeWidget *Thumb() const { return m_thumb; }
  QPoint ThumbPos() const { return m_thumbPos; }

 signals:
  void sig_SliderMoved(int);
  void sig_SliderReleased(int);
  void sig_MouseDbCLick(int);

 public slots:
  void slot_BtnRelease(int x, int y);
  void slot_BtnMoved(int x, int y);
  void slot_SetCurNum(int a);
  void slot_MouseDbClice(int px);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  int rulerHeight() const;
  void relayout(int right);

  CTimerLine *m_bar = nullptr;
  CShapeWidget *m_thumb;
  int m_mode = 0;
  int m_origin = 0;
  int m_rightEnd = 0;
  int m_thumbY = 0;
  bool m_layoutDirty = true;
  QPoint m_thumbPos;
  int m_count = 0;
  int m_value = 0;
  int m_thumbWidth = 0;
};
