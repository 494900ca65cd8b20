/*
 * Turns left-button drags into positions on a horizontal line, reported during the move and at its
 * end.
 */
#pragma once
// The thumb of a time line, shaped by its picture's mask.
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CShapeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CShapeWidget(QWidget *parent = nullptr);

  void SetBounds(int minX, int maxX, int barY);
  bool IsPressed() const { return m_pressed; }

 signals:
  // Both signals carry the thumb's top left corner in its parent's coordinates, not the cursor's
  // place.
  void sig_btnRelease(int, int);
  void sig_btnMove(int, int);

 public slots:
  void slot_moveThumb(int, int) {}

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QPoint m_startPos;
  // Last position of the current drag, which the release reports.
  QPoint m_curPos;
  QPoint m_pressGlobal;
  QPoint m_curGlobal;
  int m_minX = 0;
  int m_maxX = 0;
  int m_barY = 0;
  QString m_picturePath;
  QPixmap m_picture;
  bool m_pressed = false;
};
