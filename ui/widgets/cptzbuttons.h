#pragma once
// The round direction pad of the PTZ control: eight sector buttons around a
// round, checkable centre button over one skin picture.
#include <QPixmap>
#include <QSize>
#include <QWidget>

class CPushButton;
class QPainterPath;

class CPTZButtons : public QWidget {
  Q_OBJECT
 public:
  explicit CPTZButtons(QWidget *parent = nullptr);

  // The PTZ pad gives these their ids and connects their signals.
  CPushButton *m_btnUp = nullptr;
  CPushButton *m_btnUpRight = nullptr;
  CPushButton *m_btnUpLeft = nullptr;
  CPushButton *m_btnRight = nullptr;
  CPushButton *m_btnDown = nullptr;
  CPushButton *m_btnDownLeft = nullptr;
  CPushButton *m_btnDownRight = nullptr;
  CPushButton *m_btnLeft = nullptr;
  CPushButton *m_btnCenter = nullptr;

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  CPushButton *padButton(const QPolygon &mask);
  // Where button `index` (0..7 clockwise from up, 8 the centre) shows its
  // state picture.
  QPainterPath shapeOf(int index) const;

  QSize m_size;
  CPushButton *m_buttons[9] = {};
  // The pad's pictures: at rest, under the pointer, pressed or checked.
  QPixmap m_normal;
  QPixmap m_hover;
  QPixmap m_checked;
};
