// The card table: rows copy the header's widths (first and last column 3
// pixels narrower), ids and removals, and the two looks of a row.
#include <QPointer>
#include <QtTest>

#include "cmyctrltable.h"
#include "cmyheaderlabel.h"
#include "cmytableitem.h"
#include "csplitter.h"

// Checks a CMyCtrlTable and its CMyTableItem rows, building a fresh table for each case that needs
// one, so ids and open cards do not carry over. Widths are tested twice: first as plain arithmetic
// on lists, then through a shown table whose splitter signal has to reach the rows. The remaining
// cases go through the ids that addItem returns, a mouse click on a row's label, and the texts
// read back from a row. This declaration makes QList<int> a type that QVariant can hold, which is
// how test data columns store their values.
Q_DECLARE_METATYPE(QList<int>)

class TestCardTable : public QObject {
  Q_OBJECT
 private slots:
  void rowWidthsFollowTheHeader_data() {
    QTest::addColumn<QList<int>>("header");
    QTest::addColumn<QList<int>>("rows");
    // The outer columns lose 3 pixels each, 100 to 97 and 80 to 77, while the middle one keeps its
    // 120.
    QTest::newRow("three") << QList<int>{100, 120, 80} << QList<int>{97, 120, 77};
    QTest::newRow("two") << QList<int>{50, 60} << QList<int>{47, 57};
    // A single column is first and last at once, yet it keeps its full 150.
    QTest::newRow("one") << QList<int>{150} << QList<int>{150};
    QTest::newRow("none") << QList<int>{} << QList<int>{};
  }
  void rowWidthsFollowTheHeader() {
    QFETCH(QList<int>, header);
    QFETCH(QList<int>, rows);
    QCOMPARE(CMyCtrlTable::rowColumnWidths(header), rows);
  }

  void movingTheHeaderGivesEveryRowTheNarrowedWidths() {
    CMyCtrlTable table;
    table.setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    table.addItem(new CMyTableItem);
    table.addItem(new CMyTableItem);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The header is made exactly as wide as 100 + 120 + 80 and two 1-pixel handles.
    table.setFixedWidth(table.width() + 302 - table.header()->contentsRect().width());
    // The layout may settle later, so the width is polled. QSplitter shares out any difference
    // between the requested sizes and its real width, so 100, 120 and 80 hold exactly only once
    // this is reached.
    QTRY_COMPARE(table.header()->contentsRect().width(), 302);
    table.header()->setSizes({100, 120, 80});
    QCOMPARE(table.header()->sizes(), (QList<int>{100, 120, 80}));
    QList<QList<int>> received;
    for (CMyTableItem *row : table.items())
      connect(&table, &CMyCtrlTable::splitterMoved, row,
              [&received](QList<int> &sizes) { received << sizes; });
    // As a drag of the first handle reports it.
    emit static_cast<QSplitter *>(table.header())->splitterMoved(100, 1);
    // One entry for each of the two rows. The list travels by mutable reference, so narrowing the
    // same list twice would show up here as 94 instead of 97.
    QCOMPARE(received.size(), 2);
    for (const QList<int> &sizes : received) QCOMPARE(sizes, (QList<int>{97, 120, 77}));
  }

  void removeChecksTheIdAndDeletesOnce() {
    CMyCtrlTable table;
    table.setColumns({QStringLiteral("A")});
    // QPointer turns null when the row is deleted, so the deletion can be observed without
    // touching freed memory.
    QPointer<CMyTableItem> row = new CMyTableItem;
    const int id = table.addItem(row);
    QCOMPARE(id, 0);
    bool ok = true;
    QVERIFY(!table.remove(-1, ok));
    QVERIFY(!ok);
    QVERIFY(!table.remove(5, ok));
    QVERIFY(!ok);
    QVERIFY(table.remove(id, ok));
    QVERIFY(ok);
    QTRY_VERIFY(row.isNull());
    // Reset to false so that the true below must have been written by this second removal.
    ok = false;
    QVERIFY(table.remove(id, ok));  // already gone: nothing left to delete
    QVERIFY(ok);
    QVERIFY(table.items().isEmpty());
  }

  void clearStartsTheIdsAgain() {
    CMyCtrlTable table;
    table.addItem(new CMyTableItem);
    QCOMPARE(table.addItem(new CMyTableItem), 1);
    table.clear();
    QCOMPARE(table.addItem(new CMyTableItem), 0);
  }

  void clickingAColumnTextOpensOnlyThatCard() {
    CMyCtrlTable table;
    table.setColumns({QStringLiteral("A"), QStringLiteral("B")});
    auto *first = new CMyTableItem;
    auto *second = new CMyTableItem;
    table.addItem(first);
    table.addItem(second);
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The label is looked up by its object name inside the first row, so the click cannot land on
    // the second row's label.
    auto *column = first->findChild<CMyHeaderLabel *>(QStringLiteral("header"));
    QVERIFY(column);
    QTest::mouseClick(column, Qt::LeftButton);
    QVERIFY(first->isCardShown());
    QVERIFY(!second->isCardShown());
    table.setItemsState(true);
    QVERIFY(second->isCardShown());
    table.setItemsState(false);
    QVERIFY(!first->isCardShown() && !second->isCardShown());
  }

  void labelsFillColumnsAndTheCardTitle_data() {
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("title");
    // The card takes the second label as its title; with a single label it falls back to that one.
    QTest::newRow("three") << QStringList{"A", "B", "C"} << "B";
    QTest::newRow("one") << QStringList{"A"} << "A";
  }
  void labelsFillColumnsAndTheCardTitle() {
    QFETCH(QStringList, labels);
    QFETCH(QString, title);
    CMyCtrlTable table;
    table.setColumns({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    auto *row = new CMyTableItem;
    table.addItem(row);
    row->setLabels(labels);
    QCOMPARE(row->cardTitle(), title);
    QCOMPARE(row->texts().mid(0, labels.size()), labels);
    row->setTexts({QStringLiteral("NB-16"), QStringLiteral("127.0.1.5"), QStringLiteral("37777")});
    // The values start after the three column texts, even when fewer labels were set.
    QCOMPARE(row->texts().mid(3), (QStringList{"NB-16", "127.0.1.5", "37777"}));
  }
};

QTEST_MAIN(TestCardTable)
#include "tst_cardtable.moc"
