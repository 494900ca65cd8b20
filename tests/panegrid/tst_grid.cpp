// The grid: split layouts, paging, activation, maximising, bar relays,
// refused indices and drag-to-swap.
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include "cmonitortoolbar.h"
#include "cpanegrid.h"
#include "cpanegridstyle.h"
#include "cpictureicon.h"
#include "cvideowidget.h"
#include "qmylabel.h"
#include "qsubwidget.h"
#include "testutil.h"

// Drives a CPanegrid through its public calls, its tool bar and synthetic mouse events, then
// checks pane geometry, paging, the active index and the emitted signals. The usual course is to
// build a grid, apply a split with SetShowWndNo, act on it, and read back state or a QSignalSpy.
// Tests that depend on real sizes, pixels or positions go through showAt first. cellRect works out
// the expected geometry separately from CPanegrid::CalcPageRect, so the two can be held against
// each other. The staged skin, set before the first test, is the state the tests share.
class TestGrid : public QObject {
  Q_OBJECT

 private:
  // Resize events reach only shown widgets, as in the program.
  static void showAt(QWidget &grid, int w, int h) {
    // The size is set before the show, so the first layout already works with it, and the wait
    // keeps the caller from measuring a window that is not on screen yet.
    grid.resize(w, h);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
  }
  // Gives the rectangle of a slot that starts at column c, row r and spans k by k cells of an s by
  // s raster. The cell size is an integer division, so remainders stay unused at the right and
  // bottom. One pixel is kept free at the left and top, and the size shrinks by one. Only the top
  // of the area is added, so the area must start at x = 0.
  static QRect cellRect(int s, int c, int r, int k, const QRect &area) {
    const int w = area.width() / s;
    const int h = area.height() / s;
    return QRect(w * c + 1, area.top() + h * r + 1, w * k - 1, h * k - 1);
  }
  // Climbs from the render label, which is what GetHWND hands out, over its surface to the pane.
  // The index must lie inside the grid: GetHWND gives null for others, and the climb would start
  // from that null.
  static CVideoWidget *pane(CPanegrid &grid, int i) {
    return qobject_cast<CVideoWidget *>(
        static_cast<QObject *>(grid.GetHWND(i))->parent()->parent());
  }
  // Lists the panes in index order. isHidden() reports the pane's own state, so a pane the grid
  // has switched on counts even if the grid itself was never shown.
  static QList<int> visiblePanes(CPanegrid &grid) {
    QList<int> shown;
    for (int i = 0; i < grid.GetWndCount(); ++i) {
      if (!pane(grid, i)->isHidden()) shown << i;
    }
    return shown;
  }

 private slots:
  // Runs once, before any grid exists, because the skin folder has to be in place when the style
  // is first read.
  void initTestCase() { testutil::useStagedSkin(); }

  void splitSlotsTakeTheirCells_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("k");
    // A row reads: split n, slot p, then the s, c, r and k of cellRect. Split 8 slot 0 is {4, 0,
    // 0, 3}: in 600x400 a cell is 150x100, so the big pane is at (1, 1) with size 449x299, and
    // seven single cells fill the right column and bottom row. Split 5 slot 4 has r = 2 in a
    // raster of two rows, so it falls below the area.
    const struct {
      int n, p, s, c, r, k;
    } rows[] = {
        {1, 0, 1, 0, 0, 1},   {4, 3, 2, 1, 1, 1},   {5, 4, 2, 0, 2, 1},   {6, 0, 3, 0, 0, 2},
        {6, 1, 3, 2, 0, 1},   {6, 2, 3, 2, 1, 1},   {6, 3, 3, 0, 2, 1},   {6, 5, 3, 2, 2, 1},
        {7, 0, 4, 0, 0, 2},   {7, 1, 4, 2, 0, 2},   {7, 2, 4, 0, 2, 2},   {7, 3, 4, 2, 2, 1},
        {7, 4, 4, 3, 2, 1},   {7, 5, 4, 2, 3, 1},   {7, 6, 4, 3, 3, 1},   {8, 0, 4, 0, 0, 3},
        {8, 1, 4, 3, 0, 1},   {8, 2, 4, 3, 1, 1},   {8, 3, 4, 3, 2, 1},   {8, 4, 4, 0, 3, 1},
        {8, 7, 4, 3, 3, 1},   {9, 8, 3, 2, 2, 1},   {10, 0, 4, 0, 0, 2},  {10, 1, 4, 2, 0, 2},
        {10, 2, 4, 0, 2, 1},  {10, 5, 4, 3, 2, 1},  {10, 6, 4, 0, 3, 1},  {10, 9, 4, 3, 3, 1},
        {13, 0, 4, 0, 0, 1},  {13, 4, 4, 0, 1, 1},  {13, 5, 4, 1, 1, 2},  {13, 6, 4, 3, 1, 1},
        {13, 7, 4, 0, 2, 1},  {13, 8, 4, 3, 2, 1},  {13, 9, 4, 0, 3, 1},  {13, 12, 4, 3, 3, 1},
        {16, 5, 4, 1, 1, 1},  {19, 0, 8, 0, 0, 2},  {19, 3, 8, 6, 0, 2},  {19, 14, 8, 4, 6, 2},
        {19, 15, 8, 6, 6, 1}, {19, 16, 8, 7, 6, 1}, {19, 17, 8, 6, 7, 1}, {19, 18, 8, 7, 7, 1},
        {20, 0, 6, 0, 0, 3},  {20, 1, 6, 3, 0, 3},  {20, 2, 6, 0, 3, 1},  {20, 7, 6, 5, 3, 1},
        {20, 19, 6, 5, 5, 1}, {25, 24, 5, 4, 4, 1}, {36, 7, 6, 1, 1, 1},  {49, 48, 7, 6, 6, 1},
        {64, 63, 8, 7, 7, 1},
    };
    for (const auto &row : rows) {
      QTest::addRow("split %d slot %d", row.n, row.p)
          << row.n << row.p << row.s << row.c << row.r << row.k;
    }
  }

  // Every split on a 64-pane alarm grid (no bar, so the area is the whole grid).
  void splitSlotsTakeTheirCells() {
    QFETCH(int, n);
    QFETCH(int, slot);
    QFETCH(int, s);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, k);
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 64);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(n);
    QCOMPARE(grid.GetArea(), QRect(0, 0, 600, 400));
    // Split 1 shows its pane over the whole area instead (one window per page).
    const QRect expected = n == 1 ? grid.GetArea() : cellRect(s, c, r, k, grid.GetArea());
    QCOMPARE(pane(grid, slot)->geometry(), expected);
    // The second area starts at y = 30 to prove that the offset reaches the rows. Split 6 slot 3
    // is in row 2, with cells 133 high, so its top is 30 + 266 + 1 = 297.
    QCOMPARE(CPanegrid::CalcPageRect(slot, n, QRect(0, 30, 600, 400)),
             cellRect(s, c, r, k, QRect(0, 30, 600, 400)));
  }

  // Uses written-out numbers, so a mistake shared by cellRect and CalcPageRect would still show.
  // Split 6 has a 3 by 3 raster of 200x133 cells. Slot 0 spans two cells each way: 2 * 200 - 1 =
  // 399 and 2 * 133 - 1 = 265. Slot 5 starts at 401 and 267. For split 5 the cells are 200 high,
  // so slot 4 starts at y = 401 while area.bottom() is 399.
  void splitSixIn600x400() {
    const QRect area(0, 0, 600, 400);
    QCOMPARE(CPanegrid::CalcPageRect(0, 6, area), QRect(1, 1, 399, 265));
    QCOMPARE(CPanegrid::CalcPageRect(5, 6, area), QRect(401, 267, 199, 132));
    // Split 5 is no special split and no square: its slot 4 lies below the area.
    QVERIFY(CPanegrid::CalcPageRect(4, 5, area).top() >= area.bottom());
  }

  // With split 5, slots 0 to 3 fill a 2 by 2 raster and slot 4 starts at y = 401 of a grid 400
  // high. The pane is not hidden, yet its sink must report an empty size, so that no picture is
  // prepared for a place nobody can see.
  void paneOutsideTheAreaAsksForNoFrame() {
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 9);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(5);
    for (int i = 0; i < 4; ++i) QVERIFY(!grid.GetFrameSink(i)->FrameSize().isEmpty());
    QVERIFY(!pane(grid, 4)->isHidden());
    QVERIFY(grid.GetFrameSink(4)->FrameSize().isEmpty());
  }

  // Uneven splits leave strips; they and the gaps between panes show the
  // panes' dark fill, never the style's light window colour.
  void gapsAndStripsShowTheDarkFill() {
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 9);
    // Both sides are uneven on purpose: 601 / 3 = 200 leaves column 600 over, and 403 / 3 = 134
    // leaves row 402 over. Pixel (600, 402), checked at the end, is the corner where the two
    // strips meet.
    showAt(grid, 601, 403);
    grid.SetShowWndNo(9);
    const QImage shot = grid.grab().toImage();
    const QColor light = grid.palette().color(QPalette::Window);
    const QColor fill = CPanegridStyle::GetInstance()->flushColor;
    // If the two colours were equal, the counts below could not tell a gap painted in the fill
    // from one left in the window colour.
    QVERIFY(light != fill);
    int lightPixels = 0, fillPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        lightPixels += c == light;
        fillPixels += c == fill;
      }
    QCOMPARE(lightPixels, 0);
    QVERIFY(fillPixels > 0);
    QCOMPARE(shot.pixelColor(600, 402), fill);  // the strip an uneven division leaves
  }

  void liveGridLeavesRoomForItsBar() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 9);
    showAt(grid, 800, 600);
    const CPanegridStyle *style = CPanegridStyle::GetInstance();
    // A bar of height 0 would make the expected area the whole grid, and the test would prove
    // nothing.
    QVERIFY(style->BarHeight > 0);
    // BarPlace 0 puts the bar at the top, so the area starts below it; other values put it at the
    // bottom, and the area starts at y = 0. The height is the same in both cases.
    const QRect expected = style->BarPlace == 0
                               ? QRect(0, style->BarHeight, 800, 600 - style->BarHeight)
                               : QRect(0, 0, 800, 600 - style->BarHeight);
    QCOMPARE(grid.GetArea(), expected);
    auto *bar = grid.findChild<CMonitorToolBar *>();
    QCOMPARE(bar->height(), style->BarHeight);
    QCOMPARE(bar->geometry().intersects(expected), false);
  }

  // The page count is a division without remainder. 75 by 4 gives 18 pages and leaves panes 72 to
  // 74 out; 75 by 16 gives 4 pages and leaves 64 to 74 out.
  void pagingShowsOnlyFullPages_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("split");
    QTest::addColumn<int>("pages");
    QTest::newRow("75 by 4") << 75 << 4 << 18;
    QTest::newRow("75 by 25") << 75 << 25 << 3;
    QTest::newRow("75 by 1") << 75 << 1 << 75;
    QTest::newRow("75 by 16") << 75 << 16 << 4;
    QTest::newRow("9 by 9") << 9 << 9 << 1;
  }
  void pagingShowsOnlyFullPages() {
    QFETCH(int, count);
    QFETCH(int, split);
    QFETCH(int, pages);
    CPanegrid grid(nullptr, WND_TYPE_ALARM, count);
    showAt(grid, 640, 480);
    grid.SetShowWndNo(split);
    QCOMPARE(grid.GetTotalPages(), pages);
    QSet<int> everShown;
    // The two extra rounds turn past the end. For 75 by 4 there are 20 calls: the first 17 lead
    // from page 0 to page 17, and the last three must change nothing.
    for (int page = 0; page < pages + 2; ++page) {
      const QList<int> shown = visiblePanes(grid);
      QCOMPARE(shown.size(), split);
      for (int i : shown) everShown.insert(i);
      QCOMPARE(shown.first(), grid.GetCurrentPage() * split);
      grid.OnNextPage();
    }
    QCOMPARE(grid.GetCurrentPage(), pages - 1);
    // The set holds each pane once, so its size shows that the pages together cover exactly the
    // full pages' panes, 72 for 75 by 4, however often the last page was seen.
    QCOMPARE(everShown.size(), pages * split);
    for (int i = pages * split; i < count; ++i)
      QVERIFY2(!everShown.contains(i), "pane past the last full page shown");
    for (int page = 0; page < pages + 2; ++page) grid.OnPreviePage();
    QCOMPARE(grid.GetCurrentPage(), 0);
  }

  // A new split goes along with page 0, and the active pane is kept only if it lies there. Active
  // 7 with split 4 falls outside panes 0 to 3 and becomes 0, with a signal; active 2 stays,
  // without one. Index 99 counts as outside too. A split of 76 on 75 panes is refused and changes
  // nothing.
  void splitChangeActivation_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("split");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("outside the new first page") << 7 << 4 << 0 << true;
    QTest::newRow("inside the new first page") << 2 << 4 << 2 << false;
    QTest::newRow("index outside the grid") << 99 << 4 << 0 << true;
    QTest::newRow("same split") << 7 << 9 << 7 << false;
    QTest::newRow("split larger than the count") << 7 << 76 << 7 << false;
  }
  void splitChangeActivation() {
    QFETCH(int, active);
    QFETCH(int, split);
    QFETCH(int, expected);
    QFETCH(bool, emitted);
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 75);
    showAt(grid, 640, 480);
    grid.SetShowWndNo(9);
    grid.SetActiveWnd(active);
    // The spy starts after the first split and SetActiveWnd, which may send the same signal, so it
    // counts only what the second split causes.
    QSignalSpy spy(&grid, &CPanegrid::sig_activeWnd);
    grid.SetShowWndNo(split);
    QCOMPARE(grid.GetCurrentWnd(), expected);
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) QCOMPARE(spy.first().at(0).toInt(), 0);
  }

  // The active index is -1 from construction until the first split, which picks pane 0 and
  // announces it once. The grid need not be shown for this.
  void firstSplitActivatesFirstPane() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 75);
    QCOMPARE(grid.GetCurrentWnd(), -1);
    QSignalSpy spy(&grid, &CPanegrid::sig_activeWnd);
    grid.SetShowWndNo(4);
    QCOMPARE(grid.GetCurrentWnd(), 0);
    QCOMPARE(spy.count(), 1);
    QVERIFY(pane(grid, 0)->IsActive());
  }

  // Before the first split every page member is harmless and shows nothing.
  void noSplitYetDividesNothing() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 75);
    showAt(grid, 640, 480);
    QCOMPARE(grid.GetTotalPages(), 0);
    QSignalSpy buttons(&grid, &CPanegrid::sig_OnWndBtnClick);
    // Panes per page is still 0 here, so page arithmetic would divide by zero if it were not
    // guarded. Pane 0 is made active first, so that the silent button below cannot be put down to
    // a missing active pane.
    grid.SetActiveWnd(0);
    grid.OnNextPage();
    grid.OnPreviePage();
    grid.slot_changePageNo(0);
    grid.slot_changePageNo(-4);
    // Calls wndBtnClicked on the bar by name, which stands in for a click on the capture button.
    QMetaObject::invokeMethod(grid.findChild<CMonitorToolBar *>(), "wndBtnClicked",
                              Q_ARG(Btn_type_EX, BTN_CAPTURE));
    QCOMPARE(grid.GetWndsPerPage(), 0);
    QCOMPARE(grid.GetCurrentPage(), 0);
    QCOMPARE(buttons.count(), 0);
    QVERIFY(visiblePanes(grid).isEmpty());
  }

  void indicesOutsideTheGridAreRefused_data() {
    QTest::addColumn<int>("wnd");
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << 9;
    QTest::newRow("far") << 1000;
  }
  void indicesOutsideTheGridAreRefused() {
    QFETCH(int, wnd);
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(9);
    QCOMPARE(grid.GetHWND(wnd), nullptr);
    QCOMPARE(grid.GetFrameSink(wnd), nullptr);
    // Odd start values show that GetWindowRect leaves its outputs alone for a refused index,
    // instead of writing zeros.
    int w = -7, h = -8;
    grid.GetWindowRect(wnd, w, h);
    QCOMPARE(w, -7);
    QCOMPARE(h, -8);
    grid.SetTitle(wnd, QStringLiteral("x"));
    grid.SetMessage(wnd, QStringLiteral("x"));
    grid.SetSpeedInfo(wnd, 2048);
    grid.SetFunctionParam(wnd, 1);
    grid.ResetWnd(wnd);
    grid.SetWndBtnState(wnd, BTN_RECORD, 1);
    // The setters above return nothing to check, so the proof is that no pane took their text, for
    // instance by clamping -1 to 0 or 9 to 8.
    for (int i = 0; i < 9; ++i) {
      QCOMPARE(pane(grid, i)->TitleText(), QString());
      QCOMPARE(pane(grid, i)->RenderLabel()->Message(), QString());
    }
  }

  void renderWidgetIsTheFrameSink() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    for (int i = 0; i < 4; ++i) {
      QVERIFY(grid.GetHWND(i));
      QCOMPARE(FrameSinkOf(grid.GetHWND(i)), grid.GetFrameSink(i));
      // Two null pointers would also pass the comparison above, so the sink itself must be
      // checked.
      QVERIFY(grid.GetFrameSink(i) != nullptr);
    }
    QVERIFY(grid.GetHWND(0) != grid.GetHWND(1));
  }

  void doubleClickTogglesMaximised_data() {
    QTest::addColumn<int>("mouseMode");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("normal") << 0 << true;
    QTest::newRow("ptz") << 1 << true;
    QTest::newRow("region") << 2 << false;
  }
  // The signal is expected in all three mouse modes, while the change to a maximised pane is left
  // out in region mode.
  void doubleClickTogglesMaximised() {
    QFETCH(int, mouseMode);
    QFETCH(bool, toggles);
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 9);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(4);
    grid.SetFunctionParam(2, mouseMode);
    grid.SetActiveWnd(2);
    QSignalSpy spy(&grid, &CPanegrid::sig_DbClickWnd);
    QWidget *surface = pane(grid, 2)->Surface();
    testutil::doubleClick(surface, QPoint(5, 5));
    __WND_SHOW_MODE mode;
    grid.GetShowMode(mode);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 2);
    if (!toggles) {
      QCOMPARE(mode, WND_SHOW_GRID);
      QCOMPARE(visiblePanes(grid).size(), 4);
      return;
    }
    QCOMPARE(mode, WND_SHOW_MAXIMIZED);
    QCOMPARE(visiblePanes(grid), QList<int>{2});
    // A maximised pane takes the area without the one-pixel margin that cellRect keeps.
    QCOMPARE(pane(grid, 2)->geometry(), grid.GetArea());
    testutil::doubleClick(surface, QPoint(5, 5));
    grid.GetShowMode(mode);
    QCOMPARE(mode, WND_SHOW_GRID);
    QCOMPARE(visiblePanes(grid).size(), 4);
    // The second double click must bring the split geometry back: slot 2 of split 4 in 600x400 is
    // at (1, 201) with size 299x199.
    QCOMPARE(pane(grid, 2)->geometry(), CPanegrid::CalcPageRect(2, 4, grid.GetArea()));
  }

  // Split 1 has a show mode of its own, separate from the maximised one, and a page is a single
  // pane, so two steps lead to pane 2.
  void splitOneShowsOnePanePerPage() {
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 9);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(1);
    __WND_SHOW_MODE mode;
    grid.GetShowMode(mode);
    QCOMPARE(mode, WND_SHOW_ONE);
    grid.OnNextPage();
    grid.OnNextPage();
    QCOMPARE(visiblePanes(grid), QList<int>{2});
    QCOMPARE(pane(grid, 2)->geometry(), grid.GetArea());
  }

  // With split 4, page 1 holds panes 4 to 7. An active pane on this page or an earlier one is
  // reported. Pane 9, on page 2, and -1 produce no signal at all, rather than a signal with a bad
  // index.
  void barButtonsGoToTheActivePane_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("reported");
    QTest::newRow("on the page") << 5 << 1 << 5;
    QTest::newRow("on an earlier page") << 1 << 1 << 1;
    QTest::newRow("on a later page") << 9 << 1 << -1;
    QTest::newRow("none") << -1 << 0 << -1;
  }
  void barButtonsGoToTheActivePane() {
    QFETCH(int, active);
    QFETCH(int, page);
    QFETCH(int, reported);
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 16);
    grid.SetShowWndNo(4);
    for (int p = 0; p < page; ++p) grid.OnNextPage();
    // Set after the paging, so that the row's index is the one in force when the button is
    // clicked.
    grid.SetActiveWnd(active);
    QSignalSpy spy(&grid, &CPanegrid::sig_OnWndBtnClick);
    auto *bar = grid.findChild<CMonitorToolBar *>();
    bar->Form().captureBtn->click();
    QCOMPARE(spy.count(), reported == -1 ? 0 : 1);
    if (reported != -1) {
      QCOMPARE(spy.first().at(0).toInt(), reported);
      QCOMPARE(spy.first().at(1).value<Btn_type_EX>(), BTN_CAPTURE);
    }
    // Paging buttons turn pages and are never reported.
    bar->Form().nextBtn->click();
    QCOMPARE(grid.GetCurrentPage(), page + 1);
    QCOMPARE(spy.count(), reported == -1 ? 0 : 1);
  }

  void splitChoiceOnTheBarIsAppliedThenReported() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 75);
    grid.SetShowWndNo(4);
    int seenSplit = 0;
    // Stores n only if the grid already works with that split when the signal arrives, and -1
    // otherwise. Ending at 9 therefore proves the order, not just the signal.
    connect(&grid, &CPanegrid::sig_wndNumberChanged, this,
            [&](int n) { seenSplit = n == grid.GetWndsPerPage() ? n : -1; });
    grid.findChild<CMonitorToolBar *>()->Form().splitBtns[4]->click();
    QCOMPARE(seenSplit, 9);
  }

  // The value is applied when wnd equals the active index. Without a split that index is -1, so -1
  // matches it; with pane 3 active, -1 is refused.
  void voiceValueFollowsTheActivePaneOnly_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("wnd");
    QTest::addColumn<bool>("applied");
    QTest::newRow("active pane") << 3 << 3 << true;
    QTest::newRow("other pane") << 3 << 2 << false;
    QTest::newRow("-1 while none is active") << -1 << -1 << true;
    QTest::newRow("-1 while a pane is active") << 3 << -1 << false;
  }
  void voiceValueFollowsTheActivePaneOnly() {
    QFETCH(int, active);
    QFETCH(int, wnd);
    QFETCH(bool, applied);
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 9);
    if (active >= 0) grid.SetActiveWnd(active);
    grid.SetVoiceValue(wnd, 7);
    // An ignored value leaves the slider at its starting value of 1.
    QCOMPARE(grid.findChild<CMonitorToolBar *>()->Form().volumeSlider->value(), applied ? 7 : 1);
  }

  // Slots count from the start of the page. On page 1 of split 4, slot 3 is pane 7, so the signal
  // must carry 4 and 7. Mode -1 is neither PTZ nor region mode but still allows no swap.
  void dragOntoAnotherPaneAsksForASwap_data() {
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<int>("targetSlot");
    QTest::addColumn<bool>("swaps");
    QTest::newRow("normal onto another") << 0 << 3 << true;
    QTest::newRow("normal onto itself") << 0 << 0 << false;
    QTest::newRow("normal outside every pane") << 0 << -1 << false;
    QTest::newRow("ptz mode") << 1 << 3 << false;
    QTest::newRow("region mode") << 2 << 3 << false;
    QTest::newRow("mode -1") << -1 << 3 << false;
  }
  void dragOntoAnotherPaneAsksForASwap() {
    QFETCH(int, sourceMode);
    QFETCH(int, targetSlot);
    QFETCH(bool, swaps);
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 16);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(4);
    grid.OnNextPage();  // page 1: panes 4-7
    grid.SetFunctionParam(4, sourceMode);
    QSignalSpy spy(&grid, &CPanegrid::sig_ChangeWnd);
    auto *label = static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(4)));
    const QPoint start = label->rect().center();
    // The release lands where the target pane (or the bar, for -1) lies.
    const QPoint target = targetSlot < 0
                              ? QPoint(300, 395)
                              : CPanegrid::CalcPageRect(targetSlot, 4, grid.GetArea()).center();
    // During a drag the events keep going to the label that took the press, so the drop point is
    // given in its coordinates and may lie far outside its rectangle.
    const QPoint targetInLabel = label->mapFrom(&grid, target);
    testutil::press(label, start);
    testutil::move(label, targetInLabel, Qt::LeftButton);
    testutil::release(label, targetInLabel);
    QCOMPARE(spy.count(), swaps ? 1 : 0);
    if (swaps) {
      QCOMPARE(spy.first().at(0).toInt(), 4);
      QCOMPARE(spy.first().at(1).toInt(), 4 + targetSlot);
    }
  }

  // With pane 0 maximised, the drag ends in the right half of the grid, where another pane would
  // lie in the split layout. The hidden panes must not count as targets.
  void noDragWhileMaximised() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 9);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(4);
    auto *label = static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(0)));
    testutil::doubleClick(pane(grid, 0)->Surface(), QPoint(3, 3));
    QSignalSpy spy(&grid, &CPanegrid::sig_ChangeWnd);
    testutil::press(label, QPoint(10, 10));
    testutil::move(label, QPoint(400, 300), Qt::LeftButton);
    testutil::release(label, QPoint(400, 300));
    QCOMPARE(spy.count(), 0);
  }

  // Follows input from the label up to the grid's signals, which add the pane index in front. In
  // PTZ mode a press and a release at the centre give the same second value and differ in the last
  // one, 0 for press and 1 for release.
  void surfaceInputReachesTheGridSignals() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 9);
    showAt(grid, 600, 400);
    grid.SetShowWndNo(4);
    grid.SetFunctionParam(1, 1);
    grid.SetFunctionParam(2, 2);
    QSignalSpy ptz(&grid, &CPanegrid::sig_SendPtzCommand);
    QSignalSpy region(&grid, &CPanegrid::sig_SelectRegion);
    QSignalSpy rect(&grid, &CPanegrid::sig_RectanglePoint);
    auto *ptzLabel = static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(1)));
    testutil::press(ptzLabel, ptzLabel->rect().center());
    testutil::release(ptzLabel, ptzLabel->rect().center());
    QCOMPARE(ptz.count(), 2);
    QCOMPARE(ptz.at(0), QList<QVariant>({1, 0, 0}));
    QCOMPARE(ptz.at(1), QList<QVariant>({1, 0, 1}));
    QCOMPARE(grid.GetCurrentWnd(), 1);
    auto *regionLabel = static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(2)));
    // Events sent by hand bring no Enter along, so it is delivered separately before the region
    // drag.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(regionLabel, &enter);
    testutil::press(regionLabel, QPoint(5, 6));
    testutil::move(regionLabel, QPoint(50, 40), Qt::LeftButton);
    testutil::release(regionLabel, QPoint(50, 40));
    QCOMPARE(region.count(), 1);
    // The points are the press and the release in the label's own coordinates.
    QCOMPARE(region.first(), QList<QVariant>({2, QPoint(5, 6), QPoint(50, 40)}));
    QCOMPARE(rect.count(), 1);
    QCOMPARE(rect.first(), QList<QVariant>({2, QPoint(0, 0), QPoint(0, 0)}));
    // Still 2, so the drag in region mode sent no PTZ command.
    QCOMPARE(ptz.count(), 2);
  }

  void rightPressActivatesThenReports() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 9);
    grid.SetShowWndNo(4);
    // One list filled by both handlers keeps the order across the two signals, which two spies
    // could not show. The handlers are connected after the split, whose own activation of pane 0
    // would otherwise come first in the list.
    QStringList order;
    connect(&grid, &CPanegrid::sig_activeWnd, this,
            [&](int w) { order << QStringLiteral("active %1").arg(w); });
    connect(&grid, &CPanegrid::sig_OnRightMouseClick, this,
            [&](int w) { order << QStringLiteral("right %1").arg(w); });
    testutil::press(static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(2))), QPoint(4, 4),
                    Qt::RightButton);
    QCOMPARE(order, QStringList({QStringLiteral("active 2"), QStringLiteral("right 2")}));
  }
};

// Runs the private slots as tests; a slot whose name ends in _data fills the table for the test it
// is named after.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
