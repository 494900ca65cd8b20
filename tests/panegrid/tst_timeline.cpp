// The 24-hour time line: coloured runs, thumb positions and the selected time.
#include <QSignalSpy>
#include <QtTest>
#include <vector>

#include "cpanegrid.h"
#include "cplaybacksliderwidget.h"
#include "cshapewidget.h"
#include "ctimerline.h"
#include "ctimerslider.h"
#include "testutil.h"

// Lets the colour vectors travel through the QVariant based test columns and QFETCH.
Q_DECLARE_METATYPE(std::vector<QRgb>)

namespace {
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Half open, so spans that touch share no second and the length is simply to minus from.
struct Span {
  int from, to;  // seconds, to exclusive
  QRgb colour;
};

// One entry per second, grey unless a span covers it. Later spans overwrite earlier ones. Spans
// are not checked against count, so they must lie inside it; an empty list gives an all grey day.
std::vector<QRgb> day(int count, std::initializer_list<Span> spans) {
  std::vector<QRgb> colours(count, kGrey);
  for (const Span &s : spans) {
    for (int i = s.from; i < s.to; ++i) colours[i] = s.colour;
  }
  return colours;
}

// Compares colours without their alpha, and calls whatever is neither red nor blue grey.
// Neighbouring runs are not joined, so a split between two grey runs stays visible in the text.
QString describe(const std::vector<TimerRun> &runs) {
  QStringList out;
  for (const TimerRun &r : runs) {
    const char *name = (r.colour & RGB_MASK) == (kRed & RGB_MASK)    ? "red"
                       : (r.colour & RGB_MASK) == (kBlue & RGB_MASK) ? "blue"
                                                                     : "grey";
    out << QStringLiteral("%1 %2-%3").arg(QLatin1String(name)).arg(r.left).arg(r.right);
  }
  return out.join(QStringLiteral(", "));
}

// Hands back only the start of the selection; the end time is fetched because the call requires
// it, then dropped.
void time(const CPlaybackSliderWidget &w, short &h, short &m, short &s) {
  short h2, m2, s2;
  w.GetSelectedTime(h, m, s, h2, m2, s2);
}

// A laid-out time line: the lines place their bars and thumbs when first painted.
struct TimeLine {
  CPlaybackSliderWidget widget;
  TimeLine() {
    widget.resize(827, 85);
    widget.show();
    // Renders the widget at once, which triggers the first paint without waiting for the window to
    // appear. Before it, thumb positions are not yet valid.
    widget.grab();
  }
  CTimerSlider *day() { return widget.DayLine(); }
  CTimerSlider *hour() { return widget.HourLine(); }
  // The hour has no leading zero but minutes and seconds have two digits, so midnight reads
  // 0:00:00. Expected texts must follow this form.
  QString selected() {
    short h, m, s;
    time(widget, h, m, s);
    return QStringLiteral("%1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
  }
  // Thumb x of a value on a line.
  static int xOf(CTimerSlider *line, int value) {
    // Multiplies before dividing: value / Count() alone would be 0 in whole numbers for each
    // second below the count. The result is rounded down and moved right by the origin.
    return line->Span() * value / line->Count() + line->Origin();
  }
};
}  // namespace

class TestTimeLine : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { testutil::useStagedSkin(); }

  void colouredRuns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<QRgb>>("colours");
    QTest::addColumn<QString>("runs");
    // Pixels count from 1 and both ends belong to the run. 3600 seconds on 100 pixels are 36 per
    // pixel, so red from 1800 to 2700 lies between 50 and 75 and fills pixels 51 to 75.
    QTest::newRow("red half hour in an hour")
        << 100 << 3600 << day(3600, {{1800, 2700, kRed}}) << "grey 1-50, red 51-75, grey 76-100";
    QTest::newRow("all grey") << 100 << 3600 << day(3600, {}) << "grey 1-100";
    // A pixel stands for 864 seconds, so a single red second gets none. It still ends the grey run
    // before it, which is why two grey runs meet at 50 and 51.
    QTest::newRow("one second too narrow to show")
        << 100 << 86400 << day(86400, {{43200, 43201, kRed}}) << "grey 1-50, grey 51-100";
    // 360 seconds per pixel: 8:00 is 28800 / 360 = 80 and 12:00 is 120, so the first blue run
    // takes 81 to 120.
    QTest::newRow("a working day")
        << 240 << 86400 << day(86400, {{8 * 3600, 12 * 3600, kBlue}, {13 * 3600, 17 * 3600, kBlue}})
        << "grey 1-80, blue 81-120, grey 121-130, blue 131-170, grey 171-240";
    QTest::newRow("record to the end of the day")
        << 240 << 86400 << day(86400, {{18 * 3600, 86400, kRed}}) << "grey 1-180, red 181-240";
    // The first half differs from the rest only in alpha, so one run must come out.
    QTest::newRow("alpha does not split a run")
        << 100 << 3600 << day(3600, {{0, 1800, kGrey & 0x00ffffffu}}) << "grey 1-100";
  }
  void colouredRuns() {
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(std::vector<QRgb>, colours);
    QFETCH(QString, runs);
    QCOMPARE(describe(TimerLineRuns(colours.data(), count, width)), runs);
  }

  void freshTimeLineIsGreyAtMidnight() {
    TimeLine t;
    QCOMPARE(t.selected(), QStringLiteral("0:00:00"));
    QCOMPARE(t.day()->Thumb()->x(), t.day()->Origin());
    QCOMPARE(t.hour()->Thumb()->x(), t.hour()->Origin());
    // The origin is the left edge of the thumb at value 0. Half a thumb left of 16 puts its middle
    // at x 16.
    QCOMPARE(t.day()->Origin(), 16 - t.day()->Thumb()->width() / 2);
    for (int i : {0, 43200, 86399}) QCOMPARE(t.day()->Bar()->Colors()[i], kGrey);
    short h1, m1, s1, h2, m2, s2;
    t.widget.GetSelectedTime(h1, m1, s1, h2, m2, s2);
    // Without a choice of its own the end of the selection is the last second of the day.
    QCOMPARE(QList<int>({h2, m2, s2}), QList<int>({23, 59, 59}));
  }

  void thumbReleasesSelectTimes_data() {
    QTest::addColumn<bool>("onDayLine");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("selected");
    // The right end stands for the last second, not for 24:00:00; likewise the hour line ends at
    // 2:59:59 and does not run over into hour 3.
    QTest::newRow("day line, right end") << true << "end"
                                         << "23:59:59";
    QTest::newRow("day line, left end") << true << "start"
                                        << "0:00:00";
    QTest::newRow("day line, middle") << true << "middle"
                                      << "12:00:00";
    QTest::newRow("hour line, right end") << false << "end"
                                          << "2:59:59";
    QTest::newRow("hour line, left end") << false << "start"
                                         << "2:00:00";
    QTest::newRow("hour line, middle") << false << "middle"
                                       << "2:30:00";
  }
  void thumbReleasesSelectTimes() {
    QFETCH(bool, onDayLine);
    QFETCH(QString, where);
    QFETCH(QString, selected);
    TimeLine t;
    // 2:10:00 is not the expected result of any row, so a slot that did nothing would be caught.
    // The hour 2 also shows that the hour line changes only minutes and seconds.
    short h = 2, m = 10, s = 0;
    t.widget.SetTimerSliderPose(h, m, s);
    CTimerSlider *line = onDayLine ? t.day() : t.hour();
    const int x = where == QLatin1String("end")     ? line->Origin() + line->Span()
                  : where == QLatin1String("start") ? line->Origin()
                                                    : line->Origin() + line->Span() / 2;
    // Separates the two slots: a move changes the selected time silently, and only the release
    // reports it, once.
    QSignalSpy released(&t.widget, &CPlaybackSliderWidget::sig_SliderMoved);
    // The thumb reports its position; dragging first updates without a report.
    line->slot_BtnMoved(x, line->ThumbY());
    QCOMPARE(t.selected(), selected);
    QCOMPARE(released.count(), 0);
    line->slot_BtnRelease(x, line->ThumbY());
    QCOMPARE(released.count(), 1);
    QCOMPARE(t.selected(), selected);
    // The other line follows.
    short hh, mm, ss;
    time(t.widget, hh, mm, ss);
    if (onDayLine) {
      const int inHour = mm * 60 + ss;
      // A full hour is drawn at the right end of the hour line: for 12:00:00 the remainder is 0
      // and the thumb stands at 3599. Only at the very start of the day does it stand at 0.
      QCOMPARE(
          t.hour()->Thumb()->x(),
          TimeLine::xOf(t.hour(), inHour == 0 && where != QLatin1String("start") ? 3599 : inHour));
    } else {
      QCOMPARE(t.day()->Thumb()->x(), TimeLine::xOf(t.day(), hh * 3600 + mm * 60 + ss));
    }
  }

  void poseMovesBothLines() {
    TimeLine t;
    std::vector<QRgb> colours = day(86400, {{7200, 7200 + 600, kRed}});
    // Set before the pose, because the pose fills the hour bar with the colours of its hour. For
    // 2:00:00 that is second 7200 onwards, so entry 0 is red and entry 600, second 7800, is the
    // first grey one again.
    t.widget.SetTimerPeriod(colours.data());
    short h = 2, m = 0, s = 0;
    t.widget.SetTimerSliderPose(h, m, s);
    QCOMPARE(t.selected(), QStringLiteral("2:00:00"));
    QCOMPARE(t.hour()->Bar()->Colors()[0], kRed);
    QCOMPARE(t.hour()->Bar()->Colors()[600], kGrey);
    QCOMPARE(t.hour()->Thumb()->x(), TimeLine::xOf(t.hour(), 3599));
    QCOMPARE(t.day()->Thumb()->x(), TimeLine::xOf(t.day(), 7200));
    // Moving to another hour must reload the hour bar: hour 13 has no red, so entry 0 turns grey.
    // The thumbs stand at second 49530 of the day and 2730 of the hour.
    h = 13, m = 45, s = 30;
    t.widget.SetTimerSliderPose(h, m, s);
    QCOMPARE(t.selected(), QStringLiteral("13:45:30"));
    QCOMPARE(t.hour()->Bar()->Colors()[0], kGrey);
    QCOMPARE(t.day()->Thumb()->x(), TimeLine::xOf(t.day(), 13 * 3600 + 45 * 60 + 30));
    QCOMPARE(t.hour()->Thumb()->x(), TimeLine::xOf(t.hour(), 45 * 60 + 30));
  }

  void posesThatChangeNothing_data() {
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    QTest::addColumn<bool>("held");
    // One second more than 24:00:00, so the sum of the three parts is out of range although each
    // part looks small.
    QTest::newRow("past the end of the day") << 24 << 0 << 1 << false;
    QTest::newRow("negative") << 0 << 0 << -5 << false;
    QTest::newRow("while a thumb is held") << 5 << 0 << 0 << true;
  }
  void posesThatChangeNothing() {
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    QFETCH(bool, held);
    TimeLine t;
    short h0 = 1, m0 = 2, s0 = 3;
    t.widget.SetTimerSliderPose(h0, m0, s0);
    const int dayX = t.day()->Thumb()->x();
    // Pressed and not released, so the thumb stays held while the pose arrives. The pose is then
    // ignored, which keeps it from pulling the thumb away from the user.
    if (held) testutil::press(t.hour()->Thumb(), QPoint(1, 1));
    short hh = h, mm = m, ss = s;
    t.widget.SetTimerSliderPose(hh, mm, ss);
    QCOMPARE(t.selected(), QStringLiteral("1:02:03"));
    QCOMPARE(t.day()->Thumb()->x(), dayX);
  }

  void doubleClickOnTheDayBar() {
    TimeLine t;
    QStringList order;
    // Reads the selected time inside the handler, so the test passes only if the time is already
    // updated when the signal is sent.
    connect(&t.widget, &CPlaybackSliderWidget::sig_SliderDbClicked, this,
            [&] { order << t.selected(); });
    const int barWidth = t.day()->Bar()->width();
    QCOMPARE(barWidth, t.day()->Span());
    const int px = barWidth / 4;
    testutil::doubleClick(t.day()->Bar(), QPoint(px, 3));
    // The bar is as wide as the span, so a pixel maps straight to a second, rounded down. The test
    // repeats this sum instead of fixing a time, since the width depends on the layout.
    const int second = px * 86400 / barWidth;
    const QString expected = QStringLiteral("%1:%2:%3")
                                 .arg(second / 3600)
                                 .arg(second % 3600 / 60, 2, 10, QLatin1Char('0'))
                                 .arg(second % 60, 2, 10, QLatin1Char('0'));
    QCOMPARE(order, QStringList{expected});
  }

  void draggingTheThumbIsBounded() {
    TimeLine t;
    CShapeWidget *thumb = t.day()->Thumb();
    QSignalSpy moved(thumb, &CShapeWidget::sig_btnMove);
    testutil::press(thumb, QPoint(2, 2));
    QVERIFY(t.day()->IsPressed());
    // Far beyond either end, so the limits are tested and not the distance. Positions are relative
    // to the thumb itself.
    testutil::move(thumb, QPoint(5000, 2), Qt::LeftButton);
    // Thumb positions are left edges. At the right limit the middle of the thumb stands on
    // RightEnd(), just as its middle marks the value at the origin.
    QCOMPARE(thumb->x(), t.day()->RightEnd() - thumb->width() / 2);
    QCOMPARE(t.selected(), QStringLiteral("23:59:59"));
    testutil::move(thumb, QPoint(-5000, 2), Qt::LeftButton);
    QCOMPARE(thumb->x(), t.day()->Origin());
    QCOMPARE(t.selected(), QStringLiteral("0:00:00"));
    testutil::release(thumb, QPoint(-5000, 2));
    QVERIFY(!t.day()->IsPressed());
    // One signal for each of the two moves; press and release add none.
    QCOMPARE(moved.count(), 2);
  }

  void gridRelaysTheTimeLine() {
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.resize(900, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetShowWndNo(9);
    // The time line signals carry the active window as their first value, so 4 set here is what
    // both spies must show.
    grid.SetActiveWnd(4);
    grid.grab();
    // QRgb is an unsigned int, so this is the same vector type that day() returns.
    std::vector<unsigned int> colours = day(86400, {{3600, 7200, kBlue}});
    grid.SetTimerPeriod(colours.data());
    short h = 1, m = 30, s = 15;
    grid.SetTimerSliderPose(h, m, s);
    short h1 = -1, m1 = -1, s1 = -1, h2 = -1, m2 = -1, s2 = -1;
    grid.GetSelectedTime(h1, m1, s1, h2, m2, s2);
    QCOMPARE(QList<int>({h1, m1, s1, h2, m2, s2}), QList<int>({1, 30, 15, 23, 59, 59}));
    auto *timeLine = grid.findChild<CPlaybackSliderWidget *>();
    // The pose at 1:30:15 loads hour 1 into the hour bar, which begins at second 3600, the first
    // blue one.
    QCOMPARE(timeLine->HourLine()->Bar()->Colors()[0], kBlue);
    QSignalSpy released(&grid, &CPanegrid::sig_TimerSliderReleased);
    QSignalSpy dbl(&grid, &CPanegrid::sig_TimerSliderdbClicked);
    CTimerSlider *dayLine = timeLine->DayLine();
    dayLine->slot_BtnRelease(dayLine->Origin(), dayLine->ThumbY());
    testutil::doubleClick(dayLine->Bar(), QPoint(3, 3));
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.first().at(0).toInt(), 4);
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.first().at(0).toInt(), 4);
  }

  void liveGridHasNoTimeLine() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    // -1 cannot be a time, so it shows that without a time line the call leaves all six values
    // untouched; 0 could be mistaken for midnight.
    short h1 = -1, m1 = -1, s1 = -1, h2 = -1, m2 = -1, s2 = -1;
    grid.GetSelectedTime(h1, m1, s1, h2, m2, s2);
    QCOMPARE(QList<int>({h1, m1, s1, h2, m2, s2}), QList<int>({-1, -1, -1, -1, -1, -1}));
  }
};

QTEST_MAIN(TestTimeLine)
#include "tst_timeline.moc"
