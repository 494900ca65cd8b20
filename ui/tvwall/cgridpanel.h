#pragma once
// The TV-wall layout canvas: a 20-pixel grid on which monitors are drawn
// with the mouse in layout mode, moved and resized without overlapping.
#include <QFrame>
#include <QMap>
#include <QRegion>

class CGridPanelItem;

class CGridPanel : public QFrame {
  Q_OBJECT
 public:
  explicit CGridPanel(QWidget *owner);

  void setEditMode(bool edit);
  bool editMode() const { return m_editMode; }
  // A monitor at the pending rectangle; null when it is smaller than 4 x 4
  // cells (with checkSize) or overlaps a monitor.
  CGridPanelItem *addMonitor(bool checkSize);
  const QMap<CGridPanelItem *, QRegion> &items() const { return m_items; }
  QWidget *owner() const { return m_owner; }
  void setPendingRect(const QRect &pixels) { m_pendingPx = pixels; }

 public slots:
  void itemChangeGeometry(QWidget *item, QRect &rect);
  void itemChangeGeometry(QWidget *item, QRect before, QRect after);
  void removeItem(CGridPanelItem *item);
  void setShowMessage(const QString &text, int device, int screen);
  void changeScreenNum(ulong device, int division);

 signals:
  void channelFocused(int device, int screen);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  bool overlapsOthers(const QRect &rect, const CGridPanelItem *except) const;

  QRect m_pendingPx;
  QRect m_pendingCells;
  QPoint m_pressPoint;
  bool m_drawing = false;
  QMap<CGridPanelItem *, QRegion> m_items;
  bool m_editMode = true;
  QWidget *m_owner;
};
