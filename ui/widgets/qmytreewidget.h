#pragma once
// A tree widget that starts its own drags of the current item and accepts
// drops only from another tree of this kind; reports right clicks.
#include <QPoint>
#include <QTreeWidget>

class QMyTreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit QMyTreeWidget(QWidget *parent = nullptr);

 signals:
  void RclickDeviceTree(QTreeWidgetItem *item, int column);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  void startItemDrag();
  // Accepts as a move when the drag comes from another tree of this kind.
  bool acceptFromOtherTree(QDropEvent *event);

  QPoint m_pressPos;
};
