#pragma once
// A strip that, dragged by its top band, moves the window two levels above
// it (the strip sits in a widget that is itself a child of that window).
#include <QFrame>

#include "cdragband.h"

class CTopMoveWiget : public QFrame {
  Q_OBJECT
 public:
  explicit CTopMoveWiget(QWidget *parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

 private:
  QWidget *movedWindow() const;

  CDragBand m_drag;
};
