// The device tree's filter: device rows match the typed text literally and
// ignoring case; every other row stays. Drops turn into node signals only
// when they come from this process.
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>
#include <memory>
#include <vector>

#include "cmyfilterproxymodel.h"
#include "cmyfiltertreeview.h"
#include "tree_item_node.h"

namespace {
// A view that takes every drop as coming from this process, as a drag
// started in one of its trees does.
class LocalDropView : public CMyFilterTreeView {
 public:
  // Cleared in the middle of a test to make the next drop count as foreign.
  bool local = true;
  // Qt hands a drop only to the widget that took the drag's enter; the
  // test delivers it straight.
  using CMyFilterTreeView::dropEvent;

 protected:
  // A drop event built by hand has no running drag behind it, so the test states its origin
  // itself.
  bool isDropFromThisProcess(const QDropEvent *) const override { return local; }
};

// A source model with one group, its devices, and one channel under each device. The items refer
// to the records in nodes, so a Tree has to outlive the use of its rows; the tests declare it
// before the view, which is therefore destroyed first.
struct Tree {
  QStandardItemModel model;
  std::vector<std::unique_ptr<Tree_Item_Node>> nodes;
  QStandardItem *group = nullptr;

  QStandardItem *item(const QString &text, int type) {
    // Each record has its own heap allocation, so its address stays valid when the vector grows.
    nodes.push_back(std::make_unique<Tree_Item_Node>());
    nodes.back()->NodeType = type;
    auto *it = new QStandardItem(text);
    it->setData(TreeNodeData(nodes.back().get()), kTreeNodeRole);
    return it;
  }
  // Records are numbered in creation order, which the drop test relies on: for two devices, 0 is
  // the group, 1 the first device, 2 its channel, 3 the second device and 4 its channel.
  explicit Tree(const QStringList &devices) {
    group = item(QStringLiteral("Group 192"), NODE_GROUP);
    for (const QString &name : devices) {
      QStandardItem *device = item(name, NODE_DEVICE);
      device->appendRow(item(QStringLiteral("Channel 1"), NODE_CHANNEL));
      group->appendRow(device);
    }
    // The model takes ownership of the group and everything below it; the group member stays a
    // plain borrowed pointer.
    model.appendRow(group);
  }
};

// Rows encoded as Qt's item views drag them.
QMimeData *itemViewDrag(const QModelIndexList &rows) {
  QByteArray encoded;
  QDataStream stream(&encoded, QIODevice::WriteOnly);
  // Each row is written as row, column and role map, the order in which Qt's item models encode a
  // drag. The role map brings the node data along.
  for (const QModelIndex &index : rows)
    stream << index.row() << index.column() << index.model()->itemData(index);
  // The caller owns the result, since a drop event does not take its data over.
  auto *data = new QMimeData;
  data->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), encoded);
  return data;
}

// Reads through the view's own model, so filtered devices are missing from the result. It expects
// the group at the top; the filter test checks that first.
QStringList visibleDevices(const CMyFilterTreeView &view) {
  QStringList names;
  const QModelIndex group = view.model()->index(0, 0);
  for (int r = 0; r < view.model()->rowCount(group); ++r)
    names << view.model()->index(r, 0, group).data().toString();
  return names;
}
}  // namespace

class TestFilterTree : public QObject {
  Q_OBJECT
 private slots:
  void filterMatchesLiterally_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"Cam 192.168.1.10", "192x168", "Gate (east)", "lobby"};
    // Read as a regular expression, the dot would also let "192x168" through.
    QTest::newRow("dot is a dot") << "192.168" << QStringList{"Cam 192.168.1.10"};
    QTest::newRow("ignores case") << "LOBBY" << QStringList{"lobby"};
    // As a regular expression this would be an unclosed group, so it can match only if taken
    // literally.
    QTest::newRow("bracket is a character") << "(east" << QStringList{"Gate (east)"};
    // No name contains an actual star. As a pattern, "192*" would match both names with 192 in
    // them.
    QTest::newRow("star is a character") << "192*" << QStringList{};
    QTest::newRow("empty shows all") << "" << all;
  }
  void filterMatchesLiterally() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Tree tree({"Cam 192.168.1.10", "192x168", "Gate (east)", "lobby"});
    CMyFilterTreeView view;
    view.setModel(&tree.model);
    view.searchField()->setText(typed);
    // Checked straight after setText, so the filter has to act without a pass through the event
    // loop.
    QCOMPARE(view.model()->rowCount(), 1);  // the group stays in any case
    QCOMPARE(visibleDevices(view), shown);
    for (int r = 0; r < shown.size(); ++r) {  // channels stay under shown devices
      const QModelIndex device = view.model()->index(r, 0, view.model()->index(0, 0));
      // "Channel 1" contains none of the texts that leave a device shown, apart from the empty
      // one, so it is kept for its type and not for its name.
      QCOMPARE(view.model()->rowCount(device), 1);
    }
  }

  void typingOpensTopRowsAndClearingKeepsThemOpen() {
    Tree tree({"Cam 1"});
    CMyFilterTreeView view;
    view.setModel(&tree.model);
    const QModelIndex group = view.model()->index(0, 0);
    QVERIFY(!view.isExpanded(group));
    view.searchField()->setText(QStringLiteral("cam"));
    // The index is fetched anew because a plain QModelIndex may no longer be valid after the
    // filter has changed the rows.
    QVERIFY(view.isExpanded(view.model()->index(0, 0)));
    view.searchField()->clear();
    QVERIFY(view.isExpanded(view.model()->index(0, 0)));
    QCOMPARE(visibleDevices(view), QStringList{"Cam 1"});
  }

  void dropOfTwoRowsReportsBothWithOneTarget() {
    Tree tree({"Cam 1", "Cam 2"});
    LocalDropView view;
    view.setModel(&tree.model);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex group = view.model()->index(0, 0);
    view.expand(group);
    // Dragged from the source tree, whose rows carry their records.
    const QModelIndex sourceGroup = tree.model.index(0, 0);
    QModelIndexList dragged{tree.model.index(0, 0, sourceGroup),
                            tree.model.index(1, 0, sourceGroup)};
    // Shared by the three drops below and freed at the end of the test.
    std::unique_ptr<QMimeData> data(itemViewDrag(dragged));
    QSignalSpy spy(&view, &CMyFilterTreeView::sig_NodeDrag);
    // visualRect gives viewport coordinates, which are what a drop position on an item view is
    // measured in.
    const QPoint onGroup = view.visualRect(group).center();
    QDropEvent drop(onGroup, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&drop);
    QCOMPARE(spy.size(), 2);
    // The first argument is the dragged record, the second the target: record 1 is "Cam 1" and
    // record 0 the group.
    QCOMPARE(spy.at(0).at(0).value<void *>(), static_cast<void *>(tree.nodes.at(1).get()));
    QCOMPARE(spy.at(0).at(1).value<void *>(), static_cast<void *>(tree.nodes.at(0).get()));
    QCOMPARE(spy.at(1).at(1), spy.at(0).at(1));
    QVERIFY(drop.isAccepted());

    // Dropped on empty space: no target.
    QDropEvent onNothing(QPoint(250, 280), Qt::CopyAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
    view.dropEvent(&onNothing);
    // The spy keeps counting across drops: two signals from the first and two more from this one,
    // each row being reported even without a target.
    QCOMPARE(spy.size(), 4);
    QCOMPARE(spy.at(3).at(1).value<void *>(), nullptr);

    // From another process the addresses mean nothing: refused.
    view.local = false;
    QDropEvent foreign(onGroup, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&foreign);
    QCOMPARE(spy.size(), 4);
  }

  void withoutExpandOnDoubleClickADoubleClickOnlyReports() {
    Tree tree({"Cam 1"});
    CMyFilterTreeView view;
    view.setModel(&tree.model);
    view.setExpandOnDoubleClick(false);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex group = view.model()->index(0, 0);
    view.setCurrentIndex(group);
    QSignalSpy spy(&view, &QAbstractItemView::doubleClicked);
    // Item views receive mouse input on their viewport, so the click is sent there and not to the
    // view itself.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(group).center());
    QCOMPARE(spy.size(), 1);
    QVERIFY(!view.isExpanded(group));
  }
};

QTEST_MAIN(TestFilterTree)
#include "tst_filtertree.moc"
