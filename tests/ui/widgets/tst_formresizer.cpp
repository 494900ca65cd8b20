// Dragging the resizer's grips: only the right and bottom ones resize, by
// the part of the drag their direction changes, within the size limits.
#include <QSignalSpy>
#include <QtTest>

#include "formresizer.h"
#include "sizehandlerect.h"
#include "widgettestutil.h"

namespace {
// Delivers a whole left-button drag directly to the grip, with the end point given in the same
// local coordinates as the start.
void drag(SizeHandleRect *grip, const QPoint &by) {
  using widgettest::sendMouse;
  const QPoint from(5, 5);
  sendMouse(grip, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A move has no button of its own, so the first button is none while the held one is still left;
  // the release below is the reverse.
  sendMouse(grip, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
  sendMouse(grip, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}
}  // namespace

class TestFormResizer : public QObject {
  Q_OBJECT
 private slots:
  void dragResizesByItsDirection_data() {
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QSize>("size");
    const QPoint by(30, 20);
    // The start size is 200 by 150, so this drag gives 200 + 30 and 150 + 20.
    QTest::newRow("bottom-right") << int(SizeHandleRect::RightBottom) << by << QSize(230, 170);
    QTest::newRow("right, dragged diagonally")
        << int(SizeHandleRect::Right) << by << QSize(230, 150);
    // A corner with one fixed side uses half of the drag: the right part adds 30, while the top
    // part leaves the height at 150.
    QTest::newRow("top-right") << int(SizeHandleRect::RightTop) << by << QSize(230, 150);
    QTest::newRow("bottom") << int(SizeHandleRect::Bottom) << by << QSize(200, 170);
    QTest::newRow("bottom-left") << int(SizeHandleRect::LeftBottom) << by << QSize(200, 170);
    QTest::newRow("left") << int(SizeHandleRect::Left) << by << QSize(200, 150);
    QTest::newRow("top") << int(SizeHandleRect::Top) << by << QSize(200, 150);
    QTest::newRow("top-left") << int(SizeHandleRect::LeftTop) << by << QSize(200, 150);
    // The bare result would be 50 by 30, which is raised to the minimum of 120 by 80.
    QTest::newRow("below the minimum")
        << int(SizeHandleRect::RightBottom) << QPoint(-150, -120) << QSize(120, 80);
    // The bare result would be 500 by 450, which is cut to the maximum of 320 by 240.
    QTest::newRow("beyond the maximum")
        << int(SizeHandleRect::RightBottom) << QPoint(300, 300) << QSize(320, 240);
  }
  void dragResizesByItsDirection() {
    QFETCH(int, direction);
    QFETCH(QPoint, by);
    QFETCH(QSize, size);
    QWidget canvas;
    canvas.resize(600, 500);
    auto *resizer = new FormResizer(&canvas);
    resizer->setMinimumSize(120, 80);
    resizer->setMaximumSize(320, 240);
    // This size lies between both limits, so it is taken unchanged and every expected size can be
    // counted from it.
    resizer->setGeometry(50, 50, 200, 150);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QSignalSpy changed(resizer, &FormResizer::formWindowSizeChanged);
    // The direction's enum value is also the grip's position in handles(), so the two orders have
    // to stay the same.
    drag(resizer->handles().at(direction), by);
    QCOMPARE(resizer->size(), size);
    // One report for the whole drag, although it consists of several events, and none when the
    // size stayed as it was.
    QCOMPARE(changed.size(), size == QSize(200, 150) ? 0 : 1);
  }

  void gripsFollowTheState() {
    QWidget canvas;
    auto *resizer = new FormResizer(&canvas);
    resizer->setGeometry(20, 20, 100, 80);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    resizer->setState(SizeHandleRect::Off);
    for (SizeHandleRect *grip : resizer->handles()) QVERIFY(!grip->isVisible());
    // isVisible() also depends on the window being shown, which is why the canvas is exposed
    // before the states are compared.
    resizer->setState(SizeHandleRect::Inactive);
    for (SizeHandleRect *grip : resizer->handles()) {
      QVERIFY(grip->isVisible());
      // An inactive grip is outlined in red.
      QCOMPARE(QColor(grip->grab().toImage().pixel(0, 0)), QColor(Qt::red));
    }
    // The bottom-right grip is centred on the corner.
    QCOMPARE(resizer->handles().at(SizeHandleRect::RightBottom)->geometry().center(),
             QPoint(100 - 1, 80 - 1));
  }
};

QTEST_MAIN(TestFormResizer)
#include "tst_formresizer.moc"
