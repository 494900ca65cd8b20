#pragma once
// Colour bar of a time line: one colour per second, painted as runs.
#include <QColor>
#include <QFrame>
#include <vector>

// A painted run: pixels left..right (inclusive bounds of the rectangle) in one colour.
struct TimerRun {
  int left;
  int right;
  QRgb colour;
};

// The rectangles a bar of the given width paints for count colours.
std::vector<TimerRun> TimerLineRuns(const QRgb *colours, int count, int width);

class CTimerLine : public QFrame {
  Q_OBJECT
 public:
  CTimerLine(QWidget *parent, int mode);
  ~CTimerLine() override;

  void SetCount(int count);
  void SetColors(const QRgb *colours);
  int Count() const { return m_count; }
  int Mode() const { return m_mode; }
  const QRgb *Colors() const { return m_colours; }

 signals:
  void sig_mouseDbClick(int);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  int m_mode;
  QRgb *m_colours = nullptr;
  int m_count = 0;
};
