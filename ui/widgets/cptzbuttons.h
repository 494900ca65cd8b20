#pragma once
// The round direction pad of the PTZ control: eight sector buttons around a
// round, checkable centre button, all masked out of one skin picture.
#include <QSize>
#include <QWidget>

class CPushButton;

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

 private:
  CPushButton *padButton(const QPolygon &mask);

  QSize m_size;
};
