#pragma once
// The remote-channel list of a decoder output's tour: one row per slot the
// decoder offers; cameras and channels dragged from this process's device
// trees fill free slots.
#include <QTreeWidget>

#include "tree_item_node.h"

class CMyTreeForChTour : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CMyTreeForChTour(QWidget *parent = nullptr);

  // Follows the last read: no drops before a channel's tour was read.
  bool m_dropsAccepted = false;

  // What a drop of device-tree rows does (the event takes only drags of
  // this process).
  void dropNodes(const QList<Tree_Item_Node> &nodes);

 signals:
  void itemDroped(Tree_Item_Node node);

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};
