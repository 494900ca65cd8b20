#pragma once
// One grip of the form resizer; dragging the right and bottom grips resizes
// the widget within its minimum and maximum sizes.
#include <QPoint>
#include <QSize>
#include <QWidget>

class SizeHandleRect : public QWidget {
  Q_OBJECT
 public:
  enum Direction { LeftTop, Top, RightTop, Right, RightBottom, Bottom, LeftBottom, Left };
  enum State { Off = 0, Inactive = 1, Active = 2 };
  static constexpr int kSide = 10;

  SizeHandleRect(QWidget *parent, int direction, QWidget *resizable);

  int direction() const { return m_direction; }
  int state() const { return m_state; }
  // 0 hides the grip, 1 and 2 show and raise it.
  void setState(int state);

  // The part of a drag's delta that this direction changes.
  static QSize effectiveDelta(int direction, const QSize &delta);
  // The size a drag asks for, kept within the widget's limits.
  static QSize boundedSize(const QWidget *widget, const QSize &wanted);

 signals:
  void mouseButtonReleased(const QRect &before, const QRect &after);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void tryResize(const QSize &delta);

  int m_direction;
  QPoint m_startPos;
  QPoint m_curPos;
  QSize m_startSize;
  QSize m_curSize;
  QWidget *m_resizable;
  int m_state = Off;
};
