// Gallery panel: the filter tree (typed filter) and the plain device tree.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "cappcontext.h"
#include "cmyfiltertreeview.h"
#include "gallerysections.h"
#include "qmytreewidget.h"
#include "tree_item_node.h"

namespace gallery {
namespace {
// The records live as long as the gallery.
std::vector<std::unique_ptr<Tree_Item_Node>> g_nodes;

// Links a record and a model item in both directions: node->Item points to the item, and the
// item's data carries the node. The record belongs to g_nodes, while the caller must put the
// returned item into a model or under a parent.
QStandardItem *nodeItem(const QString &text, int type, int id, int channel, const QIcon &icon) {
  // When the vector grows it moves the unique_ptrs, not the records, so the raw pointers taken
  // from it stay valid.
  g_nodes.push_back(std::make_unique<Tree_Item_Node>());
  Tree_Item_Node *node = g_nodes.back().get();
  node->NodeType = type;
  node->ID = id;
  node->Channel = channel;
  auto *item = new QStandardItem(icon, text);
  node->Item = item;
  item->setData(TreeNodeData(node), kTreeNodeRole);
  return item;
}

QStandardItemModel *deviceModel(QObject *parent) {
  CAppContext *ctx = CAppContext::instance();
  auto *model = new QStandardItemModel(parent);
  auto *group = nodeItem(QStringLiteral("Head office"), NODE_GROUP, 1, 0, *ctx->stateIcon(0, 0));
  // The second name differs from the filter text "192.168" in the place of the dot, so it shows
  // whether the dot is taken literally or as a wildcard.
  const QString devices[] = {QStringLiteral("Cam 192.168.1.10"), QStringLiteral("192x168 recorder"),
                             QStringLiteral("Lobby NVR")};
  for (int d = 0; d < 3; ++d) {
    // The ids run from 1 to 3, so the group and the first device both have id 1, and NodeType
    // tells them apart.
    auto *device = nodeItem(devices[d], NODE_DEVICE, d + 1, 0, *ctx->stateIcon(1, d == 2 ? 1 : 0));
    // Channels are stored from 0 but labelled from 1: c = 1 gives "Channel 2" with Channel set to
    // 1.
    for (int c = 0; c < 2; ++c)
      device->appendRow(nodeItem(QStringLiteral("Channel %1").arg(c + 1), NODE_CHANNEL, d + 1, c,
                                 *ctx->stateIcon(2, c == 0 ? 0 : 3)));
    group->appendRow(device);
  }
  model->appendRow(group);
  return model;
}
}  // namespace

QWidget *filterTree() {
  auto *row = new QHBoxLayout;
  auto *view = new CMyFilterTreeView;
  // The view is the model's parent because a Qt view does not own the model it shows; this way
  // both go together.
  view->setModel(deviceModel(view));
  view->setFixedSize(230, 260);
  view->searchField()->setText(QStringLiteral("192.168"));
  view->expandAll();
  row->addWidget(captioned(view, QStringLiteral("CMyFilterTreeView, filter \"192.168\"")));

  auto *tree = new QMyTreeWidget;
  tree->setHeaderHidden(true);
  tree->setFixedSize(180, 260);
  CAppContext *ctx = CAppContext::instance();
  // Passing the parent to the constructor inserts the item and gives the tree ownership, so no
  // separate add call is needed.
  auto *group = new QTreeWidgetItem(tree, QStringList(QStringLiteral("Video group A")));
  group->setIcon(0, *ctx->stateIcon(0, 0));
  for (int c = 0; c < 3; ++c) {
    auto *entry =
        new QTreeWidgetItem(group, QStringList(QStringLiteral("Lobby NVR : %1").arg(c + 1)));
    entry->setIcon(0, *ctx->stateIcon(3, c == 1 ? 2 : 0));
  }
  tree->expandAll();
  row->addWidget(captioned(tree, QStringLiteral("QMyTreeWidget")));
  return section(QStringLiteral("Filter tree and device tree"), row);
}

}  // namespace gallery
