// Item lists: the current row stays inside the rows, removals move the
// current row to the row that took the place, and the new-item button
// follows the rows.
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "clistmanagebase.h"
#include "cmyctrllist.h"
#include "cmylistitem.h"
#include "cpushbutton.h"
#include "widgettestutil.h"

namespace {
// The number in each text equals the row's starting index.
void fill(CMyCtrlList &list, int rows) {
  for (int i = 0; i < rows; ++i) list.addItem(QStringLiteral("row %1").arg(i));
}

// The first argument of the latest signal. Without a signal the result is an invalid QVariant,
// whose toInt() gives 0 and not the -1 that stands for no row.
QVariant lastArg(const QSignalSpy &spy) { return spy.isEmpty() ? QVariant() : spy.last().at(0); }
}  // namespace

class TestLists : public QObject {
  Q_OBJECT
 private slots:
  void setCurrentIndexClampsIntoTheRows_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    // With five rows the last index is 4, so an index equal to the count is already one too far.
    QTest::newRow("5 of 5") << 5 << 4;
    QTest::newRow("7") << 7 << 4;
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("2") << 2 << 2;
  }
  void setCurrentIndexClampsIntoTheRows() {
    QFETCH(int, index);
    QFETCH(int, current);
    CMyCtrlList list;
    fill(list, 5);
    // The signal exists with an index and with an item, so the overload has to be named.
    QSignalSpy byIndex(&list, qOverload<int>(&CMyCtrlList::currentItemChanged));
    list.setCurrentIndex(index);
    QCOMPARE(list.currentIndex(), current);
    QCOMPARE(list.currentItem(), list.item(current));
    QCOMPARE(lastArg(byIndex).toInt(), current);
    // Exactly one row may be checked, so the previous one must have been unchecked.
    for (int i = 0; i < 5; ++i) QCOMPARE(list.item(i)->isChecked(), i == current);
  }

  void emptyListReportsNoCurrentRow() {
    CMyCtrlList list;
    QSignalSpy byItem(&list, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged));
    QSignalSpy byIndex(&list, qOverload<int>(&CMyCtrlList::currentItemChanged));
    list.setCurrentIndex(3);
    // There is no row to clamp to, but the call still reports once, with a null item and index -1.
    QCOMPARE(byItem.size(), 1);
    QCOMPARE(byItem.at(0).at(0).value<CMyListItem *>(), nullptr);
    QCOMPARE(lastArg(byIndex).toInt(), -1);
    QCOMPARE(list.item(0), nullptr);
    QCOMPARE(list.item(-1), nullptr);
  }

  void removingARowMakesTheNextOneCurrent_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("current");  // index after the removal, -1 none
    // Row 3 slides into index 2 and becomes current.
    QTest::newRow("row 2 of 5") << 5 << 2 << 2;
    // Nothing follows index 4, so the row before it, at index 3, becomes current.
    QTest::newRow("last of 5") << 5 << 4 << 3;
    QTest::newRow("only row") << 1 << 0 << -1;
  }
  void removingARowMakesTheNextOneCurrent() {
    QFETCH(int, rows);
    QFETCH(int, removed);
    QFETCH(int, current);
    CMyCtrlList list;
    fill(list, rows);
    // Row 0 is current beforehand, so in the five-row cases the removed row is not the current
    // one, and the selection is still expected to move.
    list.setCurrentIndex(0);
    QPointer<CMyListItem> gone = list.item(removed);
    // Looked up before the removal, while the old indexes hold. A row behind the removed one sits
    // one place further on: removing 2 with 2 expected means old row 3. Removing 4 with 3 expected
    // means old row 3 as well, unshifted. For -1 the lookup gives null.
    CMyListItem *successor =
        list.item(current < 0 ? -1 : (current < removed ? current : current + 1));
    QSignalSpy removedSpy(&list, &CMyCtrlList::itemRemoved);
    QSignalSpy byIndex(&list, qOverload<int>(&CMyCtrlList::currentItemChanged));
    QSignalSpy byItem(&list, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged));
    list.removeAt(removed);
    QCOMPARE(list.count(), rows - 1);
    QCOMPARE(removedSpy.size(), 1);
    // The signal carries the index the row had before it went.
    QCOMPARE(lastArg(removedSpy).toInt(), removed);
    QCOMPARE(lastArg(byIndex).toInt(), current);
    QCOMPARE(lastArg(byItem).value<CMyListItem *>(), successor);
    QCOMPARE(list.currentItem(), successor);
    QTRY_VERIFY(gone.isNull());  // the list owns and frees its rows
  }

  void removeOutsideTheRowsIsRefused_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << 3;
    QTest::newRow("far") << 99;
  }
  void removeOutsideTheRowsIsRefused() {
    QFETCH(int, index);
    CMyCtrlList list;
    fill(list, 3);
    QSignalSpy removedSpy(&list, &CMyCtrlList::itemRemoved);
    list.removeAt(index);
    QCOMPARE(list.count(), 3);
    QCOMPARE(removedSpy.size(), 0);
  }

  void clickingTheCurrentRowAgainReportsNothing() {
    CMyCtrlList list;
    fill(list, 3);
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, qOverload<int>(&CMyCtrlList::itemClicked));
    // This point is near the left end of the row, well away from the close box at its right.
    QTest::mouseClick(list.item(1), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(list.currentIndex(), 1);
    QTest::mouseClick(list.item(1), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(clicked.size(), 1);
  }

  void closeBoxReleasedOutsideNeitherRemovesNorClicks() {
    CMyCtrlList list;
    fill(list, 2);
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CMyListItem *row = list.item(0);
    // Taken from the row's width after the list is shown, since the box is placed from the right
    // edge.
    const QPoint box(row->width() - 15, 13);
    QSignalSpy clicked(&list, qOverload<int>(&CMyCtrlList::itemClicked));
    using widgettest::sendMouse;
    // The press starts on the box but the release comes elsewhere, which cancels the removal and
    // must not count as a click on the row either.
    sendMouse(row, QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton);
    sendMouse(row, QEvent::MouseMove, QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
    sendMouse(row, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list.count(), 2);
    QCOMPARE(clicked.size(), 0);
    // Pressed and released on the box: the row goes.
    sendMouse(row, QEvent::MouseMove, box, Qt::NoButton, Qt::NoButton);
    sendMouse(row, QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton);
    sendMouse(row, QEvent::MouseButtonRelease, box, Qt::LeftButton, Qt::NoButton);
    // The row pointer must not be used from here on, because the list frees the rows it removes.
    QCOMPARE(list.count(), 1);
  }

  void itemDataOfAnUnsetRoleIsInvalid() {
    CMyCtrlList list;
    CMyListItem *row = list.addItem(QStringLiteral("row"));
    row->setItemData(Qt::UserRole, 5);
    QCOMPARE(row->itemData(Qt::UserRole).toInt(), 5);
    // An unset role gives an invalid QVariant, so it can be told apart from a stored 0.
    QVERIFY(!row->itemData(Qt::UserRole + 7).isValid());
  }

  void takeItemHandsTheRowOverAndKeepsTheRestInOrder() {
    CMyCtrlList list;
    fill(list, 3);
    CMyListItem *taken = list.item(1);
    CMyListItem *next = list.item(2);
    QCOMPARE(list.takeItem(1), 1);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(1), next);
    // The list no longer knows the row, though the object itself is still alive.
    QCOMPARE(list.indexOf(taken), -1);
    // For an index past the end the returned number equals the row count, here 2.
    QCOMPARE(list.takeItem(5), 2);  // past the rows: nothing taken
    QCOMPARE(list.count(), 2);
    // Ownership passed to the caller with takeItem, so the test has to free the row.
    delete taken;
  }

  void newItemButtonMovesUpWhenARowGoes() {
    CListManageBase list;
    list.resize(250, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    for (int i = 0; i < 3; ++i) list.newItem();
    QCOMPARE(list.count(), 3);
    // Each new item becomes current, so the third one leaves index 2.
    QCOMPARE(list.currentIndex(), 2);
    list.removeAt(0);
    // Two rows of 27 pixels remain, so the button sits directly below them at 54. It is read
    // without waiting, so the removal itself has to move the button.
    QCOMPARE(list.newItemButton()->y(), 2 * 27);
  }
};

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
