#pragma once
// Drag payload of device-tree rows: the values of each dragged row's
// Tree_Item_Node (type, id, channel, fourth field: channel type or group),
// never an address. Drop targets accept it only from this process (the
// drop event has a source object).
#include <QList>

#include "tree_item_node.h"

class QMimeData;

extern const char kTreeNodeMimeType[];

// A new payload holding the nodes' values (and their texts as plain text).
QMimeData *EncodeTreeNodes(const QList<Tree_Item_Node> &nodes, const QStringList &texts);
// The values carried by a payload; empty when it holds none or is damaged.
QList<Tree_Item_Node> DecodeTreeNodes(const QMimeData *data);
