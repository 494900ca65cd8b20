// The TV-wall canvas and its layout file offscreen, against the live
// page's fixture catalogue (device 12 is a decoder, 10 a recorder).
#include <tinyxml.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "cgridpanel.h"
#include "cgridpanelitem.h"
#include "cmylabel.h"
#include "ctvwall.h"
#include "livetestworld.h"
#include "tipsdlg.h"
#include "formresizer.h"
#include "sizehandlerect.h"
#include "wallgeometry.h"

namespace {

// The layout text in layoutReaderSkipsOverlapsAndStopsAtMissingValues repeats this id as the
// literal DEVID="12", so the two change together.
constexpr int kDecoder = 12;
constexpr int kRecorder = 10;

// Sends the event synchronously, so its handlers have run when this returns. `buttons` is the
// state after the event: the left button for a press or a drag, none for a release. The changed
// button is passed as the left one in each case, moves included.
void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A drag with the left button on the canvas from one point to another.
void drawOn(CGridPanel *canvas, const QPoint &from, const QPoint &to) {
  // One move is enough: the canvas gets the start from the press and the end from the move and the
  // release.
  mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
  mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The 5 px keep the point inside its cell and off the grid lines, so a drag also tests the
// snapping. With 20 px cells, cell(1, 2) is (25, 45), which snaps down to (20, 40).
QPoint cell(int cx, int cy) { return QPoint(cx * kWallCellPx + 5, cy * kWallCellPx + 5); }

// The monitors' recorded regions as rectangles, top to bottom and then left to right. The map is
// keyed by pointer, so its own order depends on addresses and could not be compared with a fixed
// list.
QList<QRect> rects(const CGridPanel *canvas) {
  QList<QRect> list;
  for (const QRegion &r : canvas->items()) list << r.boundingRect();
  std::sort(list.begin(), list.end(), [](const QRect &a, const QRect &b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  return list;
}

// Fills in just the type and the id; a test that needs another kind of node changes the type
// afterwards.
Tree_Item_Node deviceNode(int id) {
  Tree_Item_Node n;
  n.NodeType = NODE_DEVICE;
  n.ID = id;
  return n;
}

}  // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so a test starts
// with an empty wall, a fresh fixture world and no recorded messages. Tests work through real
// mouse and key events where they can, then compare the widgets with the regions the canvas has
// recorded for them.
class TestTvWallCanvas : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void drawingMakesMonitorsOfFourCellsOrMore_data();
  void drawingMakesMonitorsOfFourCellsOrMore();
  void neighboursShareALineButNeverOverlap();
  void movingSnapsAndRefusesOverlap_data();
  void movingSnapsAndRefusesOverlap();
  void resizingSnapsDownOrGoesBack();
  void pressOnAMonitorStartsNoRectangle();
  void layoutRoundTripsThroughTheFile();
  void layoutReaderSkipsOverlapsAndStopsAtMissingValues();
  void layoutThatCannotBeReadIsKeptAside_data();
  void layoutThatCannotBeReadIsKeptAside();
  void decoderDroppedOnAnotherMonitorLeavesTheFirstWithout();
  void onlyDecodersMayBeDropped();
  void deleteButtonInLayoutModeDeleteKeyInEither();
  void tourModeFocusesAScreen();
  void noStrayGripsAtTheEdges();

 private:
  // Draws a square monitor with the mouse and finds it again by its top-left corner; null when no
  // monitor starts there, as after a refused drawing. A side runs from the first cell's line to
  // the last cell's line, so it is (cells - 1) * 20 + 1 px: 4 cells give 61, 8 give 141. It works
  // in layout mode only, because the canvas draws nothing outside it.
  CGridPanelItem *monitorAt(int cx, int cy, int cells = 4) {
    drawOn(m_wall->canvas(), cell(cx, cy), cell(cx + cells - 1, cy + cells - 1));
    for (auto it = m_wall->canvas()->items().cbegin(); it != m_wall->canvas()->items().cend(); ++it)
      if (it.value().boundingRect().topLeft() == QPoint(cx * kWallCellPx, cy * kWallCellPx))
        return it.key();
    return nullptr;
  }
  // Declared before the wall so that the wall would be destroyed first, the order cleanup() also
  // keeps.
  std::unique_ptr<livetest::World> m_world;
  std::unique_ptr<CTVWall> m_wall;
  // TipsDlg holds a pointer to this between init() and cleanup(). `answer` is what the next
  // question gets, `shown` collects the messages.
  TipsDlg::TestSeam m_tips;
};

void TestTvWallCanvas::init() {
  m_world = std::make_unique<livetest::World>();
  m_wall = std::make_unique<CTVWall>();
  m_wall->resize(900, 700);
  // Without a shown window no child counts as visible, and the test of the grips asks isVisible().
  m_wall->show();
  // Clears the messages and the answer left by the test before; the tests count the entries of
  // `shown` from zero.
  m_tips = TipsDlg::TestSeam();
  TipsDlg::setTestSeam(&m_tips);
}

void TestTvWallCanvas::cleanup() {
  // The seam goes first, so nothing the wall does while it is destroyed is recorded; the wall goes
  // before the world whose devices it shows.
  TipsDlg::setTestSeam(nullptr);
  m_wall.reset();
  m_world.reset();
}

// An empty `made` stands for a drag that must create nothing.
void TestTvWallCanvas::drawingMakesMonitorsOfFourCellsOrMore_data() {
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QRect>("made");
  // From (25, 45) to (85, 105): both ends snap down, to (20, 40) and (80, 100). Both lines belong
  // to the monitor, so it is 80 - 20 + 1 = 61 px wide and high, although the drag touched four
  // cells.
  QTest::newRow("4 x 4 cells") << cell(1, 2) << cell(4, 5) << QRect(20, 40, 61, 61);
  // Each side has to reach four cells by itself; ten in one direction do not make up for three in
  // the other.
  QTest::newRow("3 x 10 cells") << cell(1, 1) << cell(3, 10) << QRect();
  QTest::newRow("10 x 3 cells") << cell(1, 1) << cell(10, 3) << QRect();
  // Seven cells each way would be large enough, but the drag has to run right and down.
  QTest::newRow("leftwards and up") << cell(8, 8) << cell(2, 2) << QRect();
  QTest::newRow("6 x 5 cells") << cell(0, 0) << cell(5, 4) << QRect(0, 0, 101, 81);
}

void TestTvWallCanvas::drawingMakesMonitorsOfFourCellsOrMore() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  QFETCH(QRect, made);
  drawOn(m_wall->canvas(), from, to);
  const QList<QRect> list = rects(m_wall->canvas());
  if (made.isNull()) {
    QVERIFY(list.isEmpty());
    return;
  }
  QCOMPARE(list, QList<QRect>{made});
  // The widget itself has to lie where the canvas recorded its region, since the two are kept
  // separately.
  QCOMPARE(m_wall->canvas()->items().firstKey()->geometry(), made);
}

void TestTvWallCanvas::neighboursShareALineButNeverOverlap() {
  QVERIFY(monitorAt(0, 0));
  // Starts on the first one's right edge line (x = 60): shares it.
  QVERIFY(monitorAt(3, 0));
  // Line x = 60 is the last column of the first monitor and the first of the second; sharing that
  // one line is no overlap.
  QCOMPARE(rects(m_wall->canvas()), (QList<QRect>{QRect(0, 0, 61, 61), QRect(60, 0, 61, 61)}));
  // One cell into the second one.
  drawOn(m_wall->canvas(), cell(5, 2), cell(9, 6));
  // The drag would have covered (100, 40) to (180, 120), and so x 100 to 120 and y 40 to 60 of the
  // second monitor.
  QCOMPARE(m_wall->canvas()->items().size(), 2);
}

void TestTvWallCanvas::movingSnapsAndRefusesOverlap_data() {
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QPoint>("lands");
  QTest::newRow("snapped down") << QPoint(207, 233) << QPoint(200, 220);
  // Positions snap towards zero, not towards the left: -19 becomes 0 and -39 becomes -20, where
  // rounding down would give -20 and -40.
  QTest::newRow("left of 0 by 19") << QPoint(-19, 100) << QPoint(0, 100);
  QTest::newRow("left of 0 by 20") << QPoint(-20, 100) << QPoint(-20, 100);
  QTest::newRow("left of 0 by 39") << QPoint(-39, 100) << QPoint(-20, 100);
  // The target overlaps the monitor at (400, 400), so the dragged one returns to where it started,
  // (100, 100).
  QTest::newRow("onto the other") << QPoint(420, 410) << QPoint(100, 100);
}

void TestTvWallCanvas::movingSnapsAndRefusesOverlap() {
  QFETCH(QPoint, to);
  QFETCH(QPoint, lands);
  CGridPanelItem *moved = monitorAt(5, 5);
  QVERIFY(monitorAt(20, 20));
  QVERIFY(moved);
  // Dragged by its title: press, move, release in the monitor's own
  // coordinates, the pointer moving with it.
  const QPoint grab(10, 10);
  mouse(moved, QEvent::MouseButtonPress, grab, Qt::LeftButton);
  // The offset is taken while the monitor is still at its old place. For the target (207, 233) it
  // is (107, 133), so the pointer moves to (117, 143) in the monitor's coordinates. After the move
  // the same pointer is at `grab` again, which is why the release is sent there.
  mouse(moved, QEvent::MouseMove, grab + (to - moved->pos()), Qt::LeftButton);
  mouse(moved, QEvent::MouseButtonRelease, grab, Qt::NoButton);
  QCOMPARE(moved->pos(), lands);
  // A region left at the old place would make later overlap checks refuse free space and allow
  // taken space.
  QCOMPARE(m_wall->canvas()->items().value(moved).boundingRect().topLeft(), lands);
}

void TestTvWallCanvas::resizingSnapsDownOrGoesBack() {
  CGridPanelItem *item = monitorAt(0, 0);
  QVERIFY(monitorAt(6, 0));
  CGridPanel *canvas = m_wall->canvas();
  // Sizes snap down to whole cells without the extra line a drawn monitor has: 79 and 61 both
  // become 60.
  canvas->itemChangeGeometry(item, QRect(), QRect(0, 0, 79, 61));
  QCOMPARE(item->geometry(), QRect(0, 0, 60, 60));
  // Into the neighbour at x = 120: back to the last accepted place.
  canvas->itemChangeGeometry(item, QRect(), QRect(0, 0, 150, 60));
  // 150 snaps to 140 and would reach past x = 120. The old geometry passed in is empty, so the
  // place returned to must come from the canvas's own record.
  QCOMPARE(item->geometry(), QRect(0, 0, 60, 60));
  QCOMPARE(canvas->items().value(item).boundingRect(), QRect(0, 0, 60, 60));
}

void TestTvWallCanvas::pressOnAMonitorStartsNoRectangle() {
  CGridPanelItem *item = monitorAt(0, 0, 8);
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
    // Built by hand because mouse() sends the left button only. An unaccepted press would be
    // passed on to the parent widget, where the canvas could take it for the start of a drawing.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(30, 60), b, b, Qt::NoModifier);
    QApplication::sendEvent(item, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(30, 60), b, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(item, &release);
  }
  QCOMPARE(m_wall->canvas()->items().size(), 1);
}

void TestTvWallCanvas::layoutRoundTripsThroughTheFile() {
  QVERIFY(monitorAt(0, 0));
  CGridPanelItem *second = monitorAt(10, 3, 6);
  QVERIFY(second);
  // Snaps to 120 x 80, so the file has to carry a size that drawing would not produce.
  m_wall->canvas()->itemChangeGeometry(second, QRect(), QRect(200, 60, 139, 99));
  second->dropNodes({deviceNode(kDecoder)});
  m_wall->frame()->resize(1000, 640);
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/TVWall.xml");
  QVERIFY(m_wall->savetoXML(path));
  const QList<QRect> saved = rects(m_wall->canvas());

  CTVWall again;
  again.loadFromXML(path);
  QCOMPARE(rects(again.canvas()), saved);
  QCOMPARE(again.frame()->size(), QSize(1000, 640));
  CGridPanelItem *bound = again.monitorOf(kDecoder);
  QVERIFY(bound);
  QCOMPARE(again.canvas()->items().value(bound).boundingRect(), QRect(200, 60, 120, 80));
  QCOMPARE(bound->title(), QStringLiteral("Decoder"));
  // The decoder is not logged in: one screen, the switch disabled.
  QCOMPARE(bound->screenCount(), 1);
  QVERIFY(!bound->splitButton()->isEnabled());

  // Read with the XML library and not with loadFromXML, so that the written numbering is checked
  // by itself: INDEX counts from 0 in file order.
  TiXmlDocument written;
  QVERIFY(written.LoadFile(QFile::encodeName(path).constData()));
  int index = 0;
  for (const TiXmlElement *m = written.RootElement()->FirstChildElement("MONITOR"); m;
       m = m->NextSiblingElement(), ++index)
    QCOMPARE(QString::fromUtf8(m->Attribute("INDEX")), QString::number(index));
  QCOMPARE(index, 2);
}

// A layout that cannot be read, a link to itself among them, is kept aside
// as it was (the link as the link) and named; the save writes a new file.
void TestTvWallCanvas::layoutThatCannotBeReadIsKeptAside_data() {
  QTest::addColumn<QString>("shape");
  QTest::newRow("garbage") << "garbage";
  QTest::newRow("folder") << "folder";
  QTest::newRow("link to itself") << "self-link";
}

void TestTvWallCanvas::layoutThatCannotBeReadIsKeptAside() {
  QFETCH(QString, shape);
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/TVWall.xml");
  if (shape == QLatin1String("folder")) {
    QVERIFY(QDir().mkpath(path));
  } else if (shape == QLatin1String("self-link")) {
    // Opening such a link fails, since following it never reaches a file.
    QVERIFY(QFile::link(path, path));
  } else {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\x01\x02 no layout \xff");
  }
  CTVWall wall;
  const QString kept = path + QStringLiteral(".bad");
  QCOMPARE(wall.loadFromXML(path), kept);
  QVERIFY(QFileInfo(kept).isSymLink() == (shape == QLatin1String("self-link")));
  // exists() follows links and is false for a link to itself, so a link left in place shows up
  // only through isSymLink().
  QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
  QVERIFY(wall.savetoXML(path));
  QVERIFY(QFileInfo(path).isFile());
  CTVWall again;
  QCOMPARE(again.loadFromXML(path), QString());
}

void TestTvWallCanvas::layoutReaderSkipsOverlapsAndStopsAtMissingValues() {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/TVWall.xml");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // The last monitor is complete and overlaps nothing. That it is absent afterwards shows that a
  // missing value ends the reading and does not just skip one element. The first, at 41 px, is
  // smaller than any monitor that can be drawn.
  f.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
      "<TVWALL WIDTH=\"900\" HEIGHT=\"500\">\n"
      " <MONITOR INDEX=\"7\" LEFT=\"0\" TOP=\"0\" WIDTH=\"41\" HEIGHT=\"41\" SCRN=\"4\" "
      "DEVID=\"12\"/>\n"
      " <SCREEN INDEX=\"7\" LEFT=\"20\" TOP=\"20\" WIDTH=\"61\" HEIGHT=\"61\" SCRN=\"1\" "
      "DEVID=\"0\"/>\n"
      " <MONITOR LEFT=\"100\" TOP=\"0\" WIDTH=\"61\" HEIGHT=\"61\" DEVID=\"999\"/>\n"
      " <MONITOR LEFT=\"200\" TOP=\"0\" WIDTH=\"61\" DEVID=\"0\"/>\n"
      " <MONITOR LEFT=\"300\" TOP=\"0\" WIDTH=\"61\" HEIGHT=\"61\" DEVID=\"0\"/>\n"
      "</TVWALL>\n");
  f.close();
  m_wall->loadFromXML(path);
  // The small monitor comes at the file's size; the overlapping sibling is
  // skipped; the one without HEIGHT ends the reading.
  QCOMPARE(rects(m_wall->canvas()), (QList<QRect>{QRect(0, 0, 41, 41), QRect(100, 0, 61, 61)}));
  QCOMPARE(m_wall->frame()->size(), QSize(900, 500));
  CGridPanelItem *unknown = nullptr;
  for (CGridPanelItem *item : m_wall->canvas()->items().keys())
    if (item->x() == 100) unknown = item;
  QVERIFY(unknown);
  // A device id the catalogue does not know costs the monitor its device, not its place on the
  // wall.
  QCOMPARE(unknown->deviceId(), 0ul);
  QCOMPARE(unknown->title(), QStringLiteral("TVWall.No Device"));
}

void TestTvWallCanvas::decoderDroppedOnAnotherMonitorLeavesTheFirstWithout() {
  CGridPanelItem *first = monitorAt(0, 0);
  CGridPanelItem *second = monitorAt(6, 0);
  first->dropNodes({deviceNode(kDecoder)});
  QCOMPARE(first->deviceId(), ulong(kDecoder));
  QVERIFY(m_tips.shown.isEmpty());
  // The operator refuses the move: nothing changes.
  m_tips.answer = 0;
  second->dropNodes({deviceNode(kDecoder)});
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.last().second,
           QStringLiteral("TVWall.This device has been occupied by other window!"));
  QCOMPARE(first->deviceId(), ulong(kDecoder));
  QCOMPARE(second->deviceId(), 0ul);
  m_tips.answer = 1;
  second->dropNodes({deviceNode(kDecoder)});
  QCOMPARE(second->deviceId(), ulong(kDecoder));
  QCOMPARE(second->title(), QStringLiteral("Decoder"));
  QCOMPARE(first->deviceId(), 0ul);
  QCOMPARE(first->title(), QStringLiteral("TVWall.No Device"));
  QCOMPARE(m_wall->monitorOf(kDecoder), second);
  // The move replaces the old binding; a second entry would leave the decoder on two monitors.
  QCOMPARE(m_wall->deviceTable().size(), 1);
  // Dropped again on the monitor that shows it: no question.
  second->dropNodes({deviceNode(kDecoder)});
  // The two are the refused question and the accepted one.
  QCOMPARE(m_tips.shown.size(), 2);
  QCOMPARE(m_wall->monitorOf(kDecoder), second);
}

void TestTvWallCanvas::onlyDecodersMayBeDropped() {
  QVERIFY(CGridPanelItem::acceptsNodes({deviceNode(kDecoder)}));
  QVERIFY(!CGridPanelItem::acceptsNodes({deviceNode(kRecorder)}));
  Tree_Item_Node channel = deviceNode(kRecorder);
  channel.NodeType = NODE_CHANNEL;
  QVERIFY(!CGridPanelItem::acceptsNodes({channel}));
  // One unsuitable node refuses the whole selection.
  QVERIFY(!CGridPanelItem::acceptsNodes({deviceNode(kDecoder), deviceNode(kRecorder)}));
  QVERIFY(!CGridPanelItem::acceptsNodes({}));
  CGridPanelItem *item = monitorAt(0, 0);
  // Calls dropNodes without asking acceptsNodes first: an unknown id must leave the monitor as it
  // was. Its title stays "Monitor", not the "TVWall.No Device" of one whose decoder was taken
  // away.
  item->dropNodes({deviceNode(777)});
  QCOMPARE(item->deviceId(), 0ul);
  QCOMPARE(item->title(), QStringLiteral("Monitor"));
}

void TestTvWallCanvas::deleteButtonInLayoutModeDeleteKeyInEither() {
  CGridPanelItem *a = monitorAt(0, 0);
  CGridPanelItem *b = monitorAt(6, 0);
  a->dropNodes({deviceNode(kDecoder)});
  // Becomes null by itself when the monitor is deleted, which lets the test tell removal from the
  // canvas from the deletion that follows.
  QPointer<CGridPanelItem> gone(a);
  QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(a->deleteButton(), &release);
  QCOMPARE(m_wall->canvas()->items().size(), 1);
  QVERIFY(gone);  // deleted once its event has been handled
  QTRY_VERIFY(!gone);
  QVERIFY(m_wall->deviceTable().isEmpty());

  m_wall->changeEditMode(false);
  // Outside layout mode the same release on the button has no effect, while the Delete key below,
  // acting on its release, still removes the monitor.
  QApplication::sendEvent(b->deleteButton(), &release);
  QCoreApplication::processEvents();
  QCOMPARE(m_wall->canvas()->items().size(), 1);
  QKeyEvent key(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(b, &key);
  QCOMPARE(m_wall->canvas()->items().size(), 0);
}

void TestTvWallCanvas::tourModeFocusesAScreen() {
  CGridPanelItem *item = monitorAt(0, 0, 8);
  item->dropNodes({deviceNode(kDecoder)});
  QSignalSpy focused(m_wall.get(), &CTVWall::channelFocused);
  QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(item->screenCell(0), &press);
  QCOMPARE(focused.size(), 0);  // layout mode
  m_wall->changeEditMode(false);
  QCOMPARE(item->screenCell(2)->focusPolicy(), Qt::ClickFocus);
  // The event goes straight to the cell, whether or not it is on show. The signal carries the
  // device id and the cell's index counted from 0, here 12 and 2.
  QApplication::sendEvent(item->screenCell(2), &press);
  QCOMPARE(focused.size(), 1);
  QCOMPARE(focused.first(), (QList<QVariant>{kDecoder, 2}));
  // No new monitor is drawn outside layout mode.
  drawOn(m_wall->canvas(), cell(20, 20), cell(30, 30));
  QCOMPARE(m_wall->canvas()->items().size(), 1);
}

QTEST_MAIN(TestTvWallCanvas)


namespace {
// Dark pixels (a grip's fill) in the widget's logical rectangle `area`.
int DarkPixels(QWidget *widget, const QRect &area) {
  const QImage shot = widget->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  // Rounds outwards so that partly covered device pixels count too. At a ratio of 1.5 the area (0,
  // 0, 5, 4) ends at ceil(7.5) - 1 = 7 across and ceil(6) - 1 = 5 down.
  const QRect device(QPoint(qFloor(area.left() * ratio), qFloor(area.top() * ratio)),
                     QPoint(qCeil((area.right() + 1) * ratio) - 1,
                            qCeil((area.bottom() + 1) * ratio) - 1));
  int dark = 0;
  // The bounds test skips pixels beyond the shot, which the outward rounding can add at the right
  // and bottom.
  for (int y = device.top(); y <= device.bottom(); ++y)
    for (int x = device.left(); x <= device.right(); ++x)
      if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 90) ++dark;
  return dark;
}
}  // namespace

// The wall and a monitor picked up to be moved show the grips that resize
// them (right and bottom) and none on their top and left edges, where the
// clipped grips showed as small dark squares that did nothing.
void TestTvWallCanvas::noStrayGripsAtTheEdges() {
  CGridPanelItem *monitor = monitorAt(2, 2, 10);
  QVERIFY(monitor);
  QVERIFY(QTest::qWaitForWindowExposed(m_wall.get()));
  // A press and release without a move picks the monitor up and leaves it in place, which brings
  // out its grips.
  mouse(monitor, QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton);
  mouse(monitor, QEvent::MouseButtonRelease, QPoint(100, 60), Qt::NoButton);
  for (bool again : {false, true}) {
    if (again) {  // back from tour mode to layout editing
      m_wall->changeEditMode(false);
      m_wall->changeEditMode(true);
      mouse(monitor, QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton);
      mouse(monitor, QEvent::MouseButtonRelease, QPoint(100, 60), Qt::NoButton);
    }
    for (QWidget *resizer : {static_cast<QWidget *>(m_wall->frame()),
                             static_cast<QWidget *>(monitor)}) {
      // Taken anew for each widget, as the middles of the edges depend on its size: a monitor 181
      // px wide is probed from x = 85 to 94 at the top.
      const int w = resizer->width(), h = resizer->height();
      const QString name = resizer == monitor ? QStringLiteral("monitor") : QStringLiteral("wall");
      for (const QRect &edge : {QRect(0, 0, 5, 4), QRect(w / 2 - 5, 0, 10, 4),
                                QRect(0, h / 2 - 5, 4, 10)})
        QVERIFY2(DarkPixels(resizer, edge) == 0,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(edge.x()).arg(edge.y())));
      // The grips that resize are there to be taken.
      const QList<SizeHandleRect *> &grips = static_cast<FormResizer *>(resizer)->handles();
      for (int d : {SizeHandleRect::Right, SizeHandleRect::RightBottom, SizeHandleRect::Bottom})
        QVERIFY2(grips.at(d)->isVisible(), qPrintable(name));
      // Also proves that DarkPixels can see a grip at all; without it the zero counts above would
      // pass on a picture with no grips drawn.
      QVERIFY(DarkPixels(resizer, QRect(w - 4, h / 2 - 5, 4, 10)) > 0);
    }
  }
  m_wall->changeEditMode(false);
  for (SizeHandleRect *grip : m_wall->frame()->handles()) QVERIFY(!grip->isVisible());
}
#include "tst_tvwallcanvas.moc"
