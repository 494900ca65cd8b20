// The display area's decisions without widgets: the window menu per device
// maker and state, the PTZ codes of pane directions, the zoom flag, the
// swap check and the snapshot name.
#include <QtTest>

#include "cpanegrid.h"
#include "displayrules.h"

// Checks the display area's decisions as plain functions: the menu of a window, the codes of pane
// commands, the direction flag of a drawn region, the split for a number of windows, the swap
// check and the snapshot name. Most tests read rows from a _data slot, pass them to one rule and
// compare the answer; the PTZ test walks a fixed array instead. The rules get their facts as
// arguments, so no device, window or clock has to be set up. Only the split test goes further and
// asks CPanegrid for the rectangles that the chosen split produces.
Q_DECLARE_METATYPE(QList<int>)

class TstDisplayRules : public QObject {
  Q_OBJECT

 private slots:
  void windowMenu_data();
  void windowMenu();
  void ptzCodes();
  void zoomFlag_data();
  void zoomFlag();
  void wholeSplit_data();
  void wholeSplit();
  void swap_data();
  void swap();
  void snapshotName_data();
  void snapshotName();
};

void TstDisplayRules::windowMenu_data() {
  QTest::addColumn<bool>("live");
  QTest::addColumn<bool>("exists");
  QTest::addColumn<int>("fac");
  QTest::addColumn<bool>("videoGroup");
  QTest::addColumn<QList<int>>("values");
  using L = QList<int>;
  // The video group setting is on, yet 7 is not offered: it needs a live window as well.
  QTest::newRow("empty window") << false << false << 0 << true << L{0, 5};
  QTest::newRow("live, maker 1") << true << true << 1 << false << L{0, 2, 3, 6, -1, 4, 5};
  QTest::newRow("live, maker 12: no PTZ simulation")
      << true << true << 12 << false << L{0, 3, 6, -1, 4, 5};
  QTest::newRow("live, maker 4: no region zoom")
      << true << true << 4 << false << L{0, 2, 6, -1, 4, 5};
  QTest::newRow("live, maker 9: no region zoom")
      << true << true << 9 << false << L{0, 2, 6, -1, 4, 5};
  QTest::newRow("live with video groups")
      << true << true << 0 << true << L{0, 2, 3, 6, -1, 4, 5, 7};
  // A live window whose device no longer exists gets no entries at all, not even the 0 and 5 of an
  // empty window.
  QTest::newRow("live, device gone: no menu") << true << false << 0 << true << L{};
}

void TstDisplayRules::windowMenu() {
  QFETCH(bool, live);
  QFETCH(bool, exists);
  QFETCH(int, fac);
  QFETCH(bool, videoGroup);
  QFETCH(QList<int>, values);
  WindowMenuFacts facts;
  facts.live = live;
  facts.deviceExists = exists;
  facts.fac = fac;
  facts.videoGroupSetting = videoGroup;
  QList<int> got;
  // Entries with the value -1 are collected too, so their position in the menu is checked as well.
  for (const WindowMenuEntry &e : WindowMenuEntries(facts)) got << e.value;
  QCOMPARE(got, values);
}

void TstDisplayRules::ptzCodes() {
  // Indexed by pane command. Only 1 to 10 have a code; 0 and 11 check that both neighbours give
  // -1. The codes do not simply count up: command 6 gives 34 and command 7 gives 33.
  const int expected[12] = {-1, 0, 1, 2, 3, 32, 34, 33, 35, 4, 5, -1};
  for (int command = 0; command < 12; ++command)
    QCOMPARE(PtzCodeOfPaneCommand(command), expected[command]);
}

void TstDisplayRules::zoomFlag_data() {
  QTest::addColumn<QPoint>("p1");
  QTest::addColumn<QPoint>("p2");
  QTest::addColumn<int>("flag");
  QTest::newRow("left to right") << QPoint(10, 10) << QPoint(80, 60) << 1;
  QTest::newRow("right to left") << QPoint(80, 10) << QPoint(10, 60) << 0;
  // Comparing the two x values is not enough: this drag also ends further left than it began, but
  // from x 0 to -5 the flag is 1, while from x 5 to -5 it is 0.
  QTest::newRow("released left of the pane") << QPoint(0, 10) << QPoint(-5, 60) << 1;
  QTest::newRow("from x 5 out of the pane") << QPoint(5, 10) << QPoint(-5, 60) << 0;
  QTest::newRow("zero corners") << QPoint(0, 0) << QPoint(0, 0) << 0;
}

void TstDisplayRules::zoomFlag() {
  QFETCH(QPoint, p1);
  QFETCH(QPoint, p2);
  QFETCH(int, flag);
  QCOMPARE(RegionZoomFlag(p1, p2), flag);
}

void TstDisplayRules::wholeSplit_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("split");
  QTest::newRow("one") << 1 << 1;
  QTest::newRow("none asked: one") << 0 << 1;
  QTest::newRow("square") << 16 << 16;
  QTest::newRow("own layout") << 7 << 7;
  // A 2 x 2 page holds four windows, so the next larger layout, 6, is taken and one pane stays
  // empty.
  QTest::newRow("5 would hide one under 2 x 2") << 5 << 6;
  QTest::newRow("17 would hide one under 4 x 4") << 17 << 19;
  QTest::newRow("a 32-channel recorder") << 32 << 36;
  QTest::newRow("50") << 50 << 64;
  // 64 is the answer even for more windows than that, so here 11 of the 75 do not fit on the page.
  QTest::newRow("all 75 windows") << 75 << 64;
}

void TstDisplayRules::wholeSplit() {
  QFETCH(int, count);
  QFETCH(int, split);
  QCOMPARE(WholeSplitFor(count), split);
  // Every window of the page lies inside the grid's area.
  const QRect area(0, 0, 1600, 900);
  // QRect::contains is false for a null rectangle too, so a pane index for which no place is
  // worked out also fails. The message names that pane.
  for (int p = 0; p < split; ++p)
    QVERIFY2(area.contains(CPanegrid::CalcPageRect(p, split, area)),
             qPrintable(QString::number(p)));
}

void TstDisplayRules::swap_data() {
  QTest::addColumn<int>("toKind");
  QTest::addColumn<bool>("toLive");
  QTest::addColumn<int>("fromFac");
  QTest::addColumn<int>("fromStream");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("live onto empty") << 1 << false << 1 << 2 << true;
  QTest::newRow("live onto an alarm window") << 2 << true << 1 << 2 << false;
  QTest::newRow("maker 4") << 1 << false << 4 << 2 << false;
  QTest::newRow("maker 9") << 1 << false << 9 << 2 << false;
  // Differs from the first row only in fromStream: 0 instead of 2 is enough to refuse the swap.
  QTest::newRow("stream not running") << 1 << false << 1 << 0 << false;
}

void TstDisplayRules::swap() {
  QFETCH(int, toKind);
  QFETCH(bool, toLive);
  QFETCH(int, fromFac);
  QFETCH(int, fromStream);
  QFETCH(bool, allowed);
  // The source is live and of kind 1 in every row, so a refusal comes from its maker, its stream
  // or the target.
  SwapSide from{true, true, 1, true, fromFac, fromStream};
  SwapSide to{true, toLive, toKind, false, 0, 0};
  QCOMPARE(MaySwapWindows(from, to), allowed);
  // Two empty windows never swap.
  QVERIFY(!MaySwapWindows(SwapSide{true, false, 1}, SwapSide{true, false, 1}));
}

void TstDisplayRules::snapshotName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("address");
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("tail");
  QTest::newRow("named device") << "Gate"
                                << "10.0.0.6" << 0 << "/pics/Gate_Channel_1-20240131_235959.jpg";
  QTest::newRow("bitmap") << "Gate"
                          << "10.0.0.6" << 1 << "/pics/Gate_Channel_1-20240131_235959.bmp";
  QTest::newRow("no name: address")
      << ""
      << "10.0.0.6" << 0 << "/pics/10.0.0.6_Channel_1-20240131_235959.jpg";
  // Slashes become underscores, so the name cannot lead out of /pics; the dots stay as they are.
  QTest::newRow("separators cleaned") << "../a/b"
                                      << "" << 0 << "/pics/.._a_b_Channel_1-20240131_235959.jpg";
  // With neither name nor address the whole result is empty, without folder or time.
  QTest::newRow("nothing to name it by") << ""
                                         << "" << 0 << "";
}

void TstDisplayRules::snapshotName() {
  QFETCH(QString, name);
  QFETCH(QString, address);
  QFETCH(int, format);
  QFETCH(QString, tail);
  const QDateTime when(QDate(2024, 1, 31), QTime(23, 59, 59));
  // The channel is passed as 0 and appears as 1 in the expected names.
  const QString got = LiveSnapshotName(QStringLiteral("/pics"), name, address,
                                       QStringLiteral("Channel"), 0, when, format);
  QCOMPARE(got, tail);
}

QTEST_APPLESS_MAIN(TstDisplayRules)
#include "tst_displayrules.moc"
