// The video surface: PTZ zones by pointing, wheel zoom, region selection and
// double clicks, driven by synthetic mouse input on the render label.
#include <QSignalSpy>
#include <QtTest>

#include "qmylabel.h"
#include "qsubwidget.h"
#include "testutil.h"

namespace {
// Not 0, so a signal that carried a default index instead of the widget's own would be noticed.
constexpr int kIndex = 3;

// Label 400 x 300 inside the surface's one-pixel margin.
struct Surface {
  // The parentless widget is a plain member, so it is destroyed with the Surface and every test
  // starts with a new one.
  QSubWidget widget{nullptr, kIndex};
  qint64 now = 1'000'000;
  Surface() {
    // One pixel of margin on each side turns 402 x 302 into a 400 x 300 label. The points in the
    // tests are label coordinates and depend on this size.
    widget.resize(402, 302);
    widget.show();
    // The clock reads now afresh at each call, so a script can let time pass by changing the
    // number, without waiting.
    widget.SetClock([this] { return now; });
    // The cursor enters the label: it tracks the mouse from then on.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label(), &enter);
  }
  QMyLabel *label() { return widget.RenderLabel(); }
};

// Writes each command as code:flag in the order sent. The flag is 0 for a start and 1 for a stop,
// so a press and release in zone 1 reads 1:0 1:1. A spy without signals gives an empty text.
QString commands(const QSignalSpy &spy) {
  QStringList out;
  for (const QList<QVariant> &args : spy) {
    out << QStringLiteral("%1:%2").arg(args.at(0).toInt()).arg(args.at(1).toInt());
  }
  return out.join(QLatin1Char(' '));
}

// Needs both numbers with a comma between them. Negative values are allowed and are used for
// points outside the label.
QPoint parsePoint(const QString &text) {
  const QStringList xy = text.split(QLatin1Char(','));
  return QPoint(xy.at(0).toInt(), xy.at(1).toInt());
}

// A tiny input script: "m x,y" move, "h x,y" move with the left button held,
// "p" press and "r" release where the mouse is, "w+"/"w-" wheel, "a ms" clock
// advance, "t" a tick of the zoom stop timer.
void run(Surface &s, const QString &script) {
  // Remembers the last position, because press, release and wheel steps carry none. It starts at
  // 0,0, so scripts move before they press.
  QPoint at;
  const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString &raw : steps) {
    // Steps are written with a space after the semicolon, and the letter must come first for the
    // switch. A part made only of spaces is not skipped by the split and would have no first
    // character.
    const QString step = raw.trimmed();
    const QString arg = step.mid(2);
    switch (step.at(0).toLatin1()) {
      case 'm':
        at = parsePoint(arg);
        testutil::move(s.label(), at);
        break;
      case 'h':
        at = parsePoint(arg);
        testutil::move(s.label(), at, Qt::LeftButton);
        break;
      case 'p':
        testutil::press(s.label(), at);
        break;
      case 'r':
        testutil::release(s.label(), at);
        break;
      case 'w':
        // 120 is one notch of a usual mouse wheel in Qt, positive when turned forward.
        testutil::wheel(s.label(), at, step.at(1) == QLatin1Char('+') ? 120 : -120);
        break;
      case 'a':
        s.now += arg.toLongLong();
        break;
      case 't':
        // Only a running timer ticks.
        if (s.widget.IsStopTimerRunning()) s.widget.OnStopTick();
        break;
    }
  }
}
}  // namespace

class TestSurface : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { testutil::useStagedSkin(); }

  // The centre is half the label size, and the dead zone is a tenth of it, measured from the
  // centre to either side: 40 pixels across and 30 down.
  void centreAndDeadZoneFollowTheLabel() {
    Surface s;
    QCOMPARE(s.label()->size(), QSize(400, 300));
    QCOMPARE(s.widget.Centre(), QPoint(200, 150));
    QCOMPARE(s.widget.DeadZone(), QPoint(40, 30));
  }

  void pointingGivesZoneCodes_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("zone");
    // 30 right of and 20 below the centre, inside the 40 by 30 limits on both axes.
    QTest::newRow("dead zone") << QPoint(230, 170) << 0;
    QTest::newRow("centre") << QPoint(200, 150) << 0;
    // The zone follows the slope of the offset from the centre. Here it is 100 across and 10 down,
    // which counts as plain right; 100 and 100 in the next row is a diagonal, and 10 and 140 after
    // it is plain down.
    QTest::newRow("right, shallow") << QPoint(300, 160) << 4;
    QTest::newRow("right-down") << QPoint(300, 250) << 8;
    QTest::newRow("down, steep") << QPoint(210, 290) << 2;
    // On the vertical axis the horizontal offset is 0, where a slope would mean dividing by zero,
    // so this case needs a row of its own.
    QTest::newRow("up on the axis") << QPoint(200, 10) << 1;
    QTest::newRow("left on the axis") << QPoint(20, 150) << 3;
    QTest::newRow("left-up") << QPoint(100, 50) << 5;
    QTest::newRow("left-down") << QPoint(100, 250) << 6;
    QTest::newRow("right-up") << QPoint(300, 50) << 7;
    QTest::newRow("left, shallow") << QPoint(20, 180) << 3;
    QTest::newRow("up, steep") << QPoint(190, 10) << 1;
  }
  void pointingGivesZoneCodes() {
    QFETCH(QPoint, point);
    QFETCH(int, zone);
    Surface s;
    s.widget.SetMouseMode(1);
    // Connected after the mode is set, so that only what the pointer causes is counted.
    QSignalSpy spy(&s.widget, &QSubWidget::sig_sendPtzCommand);
    testutil::move(s.label(), point);
    QCOMPARE(s.widget.CurrentZone(), zone);
    QCOMPARE(spy.count(), 0);  // pointing alone moves nothing
  }

  void zoneCursors_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shape");
    // Codes 0 to 8 are the centre and the eight directions, each with a picture cursor. These rows
    // need the staged skin from initTestCase().
    for (int code = 0; code <= 8; ++code)
      QTest::addRow("zone %d", code) << code << int(Qt::BitmapCursor);
    QTest::newRow("zoom in") << 9 << int(Qt::ArrowCursor);
    QTest::newRow("zoom out") << 10 << int(Qt::ArrowCursor);
    QTest::newRow("drag") << 11 << int(Qt::BitmapCursor);
    QTest::newRow("normal") << 12 << int(Qt::PointingHandCursor);
    QTest::newRow("outside") << -1 << int(Qt::ArrowCursor);
  }
  void zoneCursors() {
    QFETCH(int, code);
    QFETCH(int, shape);
    Surface s;
    s.widget.SetZoneCursor(code);
    QCOMPARE(s.widget.CurrentZone(), code);
    QCOMPARE(int(s.label()->cursor().shape()), shape);
    if (shape == Qt::BitmapCursor) {
      const QPixmap picture = s.label()->cursor().pixmap();
      QVERIFY(!picture.isNull());
      // The hot spot is the middle of the picture, with the half pixel of an odd size dropped.
      QCOMPARE(s.label()->cursor().hotSpot(), QPoint(picture.width() / 2, picture.height() / 2));
    }
  }

  void ptzCommands_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("press and release in the centre") << 1 << "m 200,150; p; r"
                                                     << "0:0 0:1";
    QTest::newRow("press in a zone") << 1 << "m 200,10; p; r"
                                     << "1:0 1:1";
    // Changing zone with the button held stops the old movement before the new one starts: 1:1
    // comes before 5:0, so two directions never overlap here.
    QTest::newRow("held from up to left-up") << 1 << "m 200,10; p; h 100,50; r"
                                             << "1:0 1:1 5:0 5:1";
    // Entering the centre stops zone 1 but starts nothing, so no 0:0 appears. What remains is a
    // single stop for zone 0.
    QTest::newRow("held into the centre stops") << 1 << "m 200,10; p; h 200,150; h 210,150; r"
                                                << "1:0 1:1 0:1";
    // Leaving the label ends the movement. After 1:1 only stops for zone 0 follow, and a repeated
    // stop is accepted.
    QTest::newRow("held out of the label") << 1 << "m 200,10; p; h 500,10; h 600,10; r"
                                           << "1:0 1:1 0:1 0:1";
    QTest::newRow("normal mode sends nothing") << 0 << "m 200,10; p; h 100,50; r"
                                               << "";
    QTest::newRow("region mode sends nothing") << 2 << "m 200,10; p; h 100,50; r"
                                               << "";
    QTest::newRow("unknown mode keeps ptz") << 7 << "m 200,10; p; r"
                                            << "1:0 1:1";
  }
  void ptzCommands() {
    QFETCH(int, mode);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Surface s;
    // Mode 1 is set first so that each row starts from PTZ. Modes 0 and 2 must then switch it off,
    // while the unknown 7 must leave it as it is.
    s.widget.SetMouseMode(1);
    s.widget.SetMouseMode(mode);
    QSignalSpy spy(&s.widget, &QSubWidget::sig_sendPtzCommand);
    run(s, script);
    QCOMPARE(commands(spy), expected);
  }

  void wheelZoom_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("running");
    // A turn sends the start and runs the stop timer. The tick finds 20 ms without a turn, sends
    // the stop and ends the timer.
    QTest::newRow("forward then quiet") << 1 << "m 200,150; w+; a 20; t"
                                        << "9:0 9:1" << false;
    QTest::newRow("backward then quiet") << 1 << "m 200,150; w-; a 20; t"
                                         << "10:0 10:1" << false;
    // A change of direction does not wait for the timer: 9:1 goes out before 10:0, and the later
    // tick stops only the backward zoom.
    QTest::newRow("forward then backward") << 1 << "m 200,150; w+; a 5; w-; a 20; t"
                                           << "9:0 9:1 10:0 10:1" << false;
    // A second notch the same way sends no further start; one start and one stop cover the whole
    // turn.
    QTest::newRow("same direction twice") << 1 << "m 200,150; w+; a 5; w+; a 20; t"
                                          << "9:0 9:1" << false;
    QTest::newRow("tick while the wheel turns") << 1 << "m 200,150; w+; a 5; t"
                                                << "9:0" << true;
    // After the clock steps back the time since the last turn is negative. That does not count as
    // quiet, so the zoom goes on and the timer keeps running.
    QTest::newRow("tick after a clock step back") << 1 << "m 200,150; w+; a -50; t"
                                                  << "9:0" << true;
    QTest::newRow("normal mode ignores the wheel") << 0 << "m 200,150; w+; a 20; t"
                                                   << "" << false;
  }
  void wheelZoom() {
    QFETCH(int, mode);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(bool, running);
    Surface s;
    s.widget.SetMouseMode(mode);
    QSignalSpy spy(&s.widget, &QSubWidget::sig_sendPtzCommand);
    run(s, script);
    QCOMPARE(commands(spy), expected);
    QCOMPARE(s.widget.IsStopTimerRunning(), running);
  }

  void regionSelection_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<bool>("rectangleWhileHeld");
    // The end is limited to the label size itself, 400,300, and not to the last pixel at 399,299.
    QTest::newRow("dragged beyond the label")
        << "m 10,10; p; h 500,450" << QPoint(400, 300) << true;
    QTest::newRow("dragged inside") << "m 10,10; p; h 120,80" << QPoint(120, 80) << true;
    // x is limited to 0, which puts the end left of the start at 10. The tick then reports no
    // rectangle, although the release still reports the region.
    QTest::newRow("dragged to the left of the label")
        << "m 10,10; p; h -30,80" << QPoint(0, 80) << false;
    // Without a move the end stays at -1,-1, and the release passes that on, so receivers have to
    // expect it.
    QTest::newRow("not moved") << "m 10,10; p" << QPoint(-1, -1) << false;
  }
  void regionSelection() {
    QFETCH(QString, script);
    QFETCH(QPoint, end);
    QFETCH(bool, rectangleWhileHeld);
    Surface s;
    s.widget.SetMouseMode(2);
    QSignalSpy rect(&s.widget, &QSubWidget::sig_RectanglePoint);
    QSignalSpy region(&s.widget, &QSubWidget::sig_selectRegion);
    run(s, script);
    QCOMPARE(s.widget.RegionEnd(), end);
    s.widget.OnRegionTick();
    QCOMPARE(rect.count(), rectangleWhileHeld ? 1 : 0);
    if (rectangleWhileHeld) {
      QCOMPARE(rect.first().at(0).toInt(), kIndex);
      QCOMPARE(rect.first().at(1).toPoint(), QPoint(10, 10));
      QCOMPARE(rect.first().at(2).toPoint(), end);
    }
    // Released at 1,1 on purpose: the region must end at the last move, not at the point of
    // release.
    testutil::release(s.label(), QPoint(1, 1));
    QCOMPARE(region.count(), 1);
    QCOMPARE(region.first().at(1).toPoint(), QPoint(10, 10));
    QCOMPARE(region.first().at(2).toPoint(), end);
    // The receiver removes its rectangle on the final (0,0),(0,0).
    QCOMPARE(rect.last().at(1).toPoint(), QPoint(0, 0));
    QCOMPARE(rect.last().at(2).toPoint(), QPoint(0, 0));
    s.widget.OnRegionTick();
    // The tick after the release adds nothing. The total is the final empty rectangle plus the one
    // sent while the button was held, if there was one.
    QCOMPARE(rect.count(), rectangleWhileHeld ? 2 : 1);
  }

  void doubleClickReportsRegionMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("flag");
    QTest::newRow("normal") << 0 << 0;
    QTest::newRow("ptz") << 1 << 0;
    QTest::newRow("region") << 2 << 1;
  }
  void doubleClickReportsRegionMode() {
    QFETCH(int, mode);
    QFETCH(int, flag);
    Surface s;
    s.widget.SetMouseMode(mode);
    QSignalSpy spy(&s.widget, &QSubWidget::DoubleClickVideoWidget);
    // Sent to the surface widget itself, unlike the other input, which goes to its label.
    testutil::doubleClick(&s.widget, QPoint(5, 5));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), kIndex);
    QCOMPARE(spy.first().at(1).toInt(), flag);
  }

  void leftPressActivatesFirst() {
    Surface s;
    s.widget.SetMouseMode(1);
    QStringList order;
    // Both handlers run directly when their signal is sent and append to one list, so its order is
    // the order of sending. A receiver of action has therefore finished before the command goes
    // out.
    connect(&s.widget, &QSubWidget::action, this, [&] { order << QStringLiteral("action"); });
    connect(&s.widget, &QSubWidget::sig_sendPtzCommand, this,
            [&](int c, int t) { order << QStringLiteral("%1:%2").arg(c).arg(t); });
    testutil::press(s.label(), QPoint(200, 150));
    QCOMPARE(order, QStringList({QStringLiteral("action"), QStringLiteral("0:0")}));
  }

  // Starts from PTZ with a message showing, so both checks would fail if Clear() did nothing.
  void clearReturnsToNormalMode() {
    Surface s;
    s.widget.SetMouseMode(1);
    s.widget.SetMessage(QStringLiteral("lost"));
    s.widget.Clear();
    QVERIFY(!s.widget.IsPtzMode());
    QVERIFY(!s.widget.IsRegionMode());
    QCOMPARE(s.label()->Message(), QString());
  }
};

QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
