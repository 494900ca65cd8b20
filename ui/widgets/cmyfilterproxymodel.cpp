/*
 * Passes rows whose node is something other than a device; device rows and rows without a node are
 * left to the base class's pattern test.
 */
#include "cmyfilterproxymodel.h"

#include "tree_item_node.h"

CMyFilterProxyModel::CMyFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

bool CMyFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
  const Tree_Item_Node *node = TreeNodeFrom(index.data(kTreeNodeRole));
  if (node && node->NodeType != NODE_DEVICE) return true;
  return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
