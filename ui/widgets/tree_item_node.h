#pragma once
// The record behind every item of the device trees and device models. The
// item keeps the record's address as a 64-bit integer in data role
// kTreeNodeRole of column 0; the record lives and dies with its item.
#include <QModelIndex>
#include <QVariant>

enum TreeNodeType {
  NODE_GROUP = 0,        // organisation group
  NODE_DEVICE = 1,       // device
  NODE_CHANNEL = 2,      // video channel
  NODE_ALARM_OUT = 3,    // alarm output
  NODE_VIDEO_GROUP = 4,  // video group
  NODE_VIDEO_ENTRY = 5,  // channel entry of a video group
};

struct Tree_Item_Node {
  int NodeType = 0;
  int ID = 0;       // group id for types 0 and 4, device id otherwise
  int Channel = 0;  // channel (2, 5) or alarm-output number (3), from 0
  int Param = 0;    // 3: 1 while the output is on; 5: the video group's id
  // The item that carries the record: a QTreeWidgetItem in the live tree,
  // a QStandardItem in the user device model; each owner casts back its own.
  void *Item = nullptr;
};

constexpr int kTreeNodeRole = Qt::UserRole + 1;

inline QVariant TreeNodeData(Tree_Item_Node *node) {
  return QVariant(qlonglong(reinterpret_cast<quintptr>(node)));
}

inline Tree_Item_Node *TreeNodeFrom(const QVariant &data) {
  return reinterpret_cast<Tree_Item_Node *>(quintptr(data.toLongLong()));
}

inline Tree_Item_Node *TreeNodeOf(const QModelIndex &index) {
  return TreeNodeFrom(index.sibling(index.row(), 0).data(kTreeNodeRole));
}
