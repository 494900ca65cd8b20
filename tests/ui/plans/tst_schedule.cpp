// The week schedule's bars and the time-section dialog.
#include <QApplication>
#include <QCheckBox>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include "cpicturebutton.h"
#include "cstoreplantable.h"
#include "ctimesect.h"
#include "planstestworld.h"

using planstest::Tips;

namespace {
// Runs `act` on the modal time-section dialog as soon as it is open.
void WithDialog(std::function<void(CTimeSect *)> act) {
  // Has to be called before editDay, which blocks while the dialog is open. The zero timer fires
  // in the dialog's own event loop, when it is already the active modal widget.
  QTimer::singleShot(0, [act] {
    auto *dialog = qobject_cast<CTimeSect *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    act(dialog);
    // A refused OK leaves the dialog open; without this reject editDay would not return and the
    // test would hang.
    if (dialog->isVisible()) dialog->reject();
  });
}
}  // namespace

class TstSchedule : public QObject {
  Q_OBJECT
 private slots:
  // The scale starts at x = 36 and gives 539 px to 86400 s; day 1 lies at y = 27 + 30 = 57. Noon
  // is 43200 * 539 / 86400 = 269, so x = 305, and an hour is 22 px wide. At 160 s the width is
  // just under one pixel and is raised to 1, whereas a section under a minute gets no bar at all.
  void barGeometry_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("whole day") << 0 << 86400 << QRect(36, 57, 539, 30);
    QTest::newRow("noon hour") << 43200 << 46800 << QRect(305, 57, 22, 30);
    QTest::newRow("two minutes widened") << 3600 << 3720 << QRect(58, 57, 1, 30);
    QTest::newRow("160 s widened") << 3600 << 3760 << QRect(58, 57, 1, 30);
    QTest::newRow("under a minute") << 3600 << 3630 << QRect();
    QTest::newRow("equal") << 3600 << 3600 << QRect();
    QTest::newRow("start after end") << 7200 << 3600 << QRect();
  }
  void barGeometry() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QRect, rect);
    int32_t section[kSectionFields] = {};
    SetSectionSeconds(section, start, end);
    QCOMPARE(SectionBarRect(1, section), rect);
  }

  // Given less room the table narrows its hour scale (down to 15 px an
  // hour): a whole day's bar spans the scale and the day buttons stay in
  // the column right of it, each in the middle of its row.
  void narrowerTableNarrowsTheScale_data() {
    // The span is the width less 111 px: 650 gives 539 and 560 gives 449. For 300 that would be
    // 189, so the floor of 24 * 15 = 360 applies and the table stays wider than asked.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("span");
    QTest::newRow("full width") << 650 << 539;
    QTest::newRow("beside the side lists") << 560 << 449;
    QTest::newRow("at its narrowest") << 300 << 360;
  }
  void narrowerTableNarrowsTheScale() {
    QFETCH(int, width);
    QFETCH(int, span);
    CStorePlanTable table;
    SetSectionSeconds(table.timeSectTable(true)->days[4][0], 0, 86400);
    table.SetPaintRect();
    // Shown before the resize because Qt holds back the resize event of a hidden widget, and the
    // new scale would not be laid out yet.
    table.show();
    table.resize(width, table.height());
    QCOMPARE(table.hourSpan(), span);
    QCOMPARE(table.barRect(4, 0), QRect(36, 27 + 30 * 4, span, 30));
    for (int day = 0; day < kWeekDays; ++day) {
      const QRect button = table.dayButton(day)->geometry();
      QVERIFY2(button.left() >= 36 + span && button.right() < table.width(),
               qPrintable(QStringLiteral("day %1 at %2").arg(day).arg(button.left())));
      // The gaps left and right of the button may differ by one pixel, as an odd remainder cannot
      // be halved. QRect::right() is the last pixel inside, hence the width less 1. The next check
      // does the same for the row, which for day 2 runs from y = 87 to 116.
      QVERIFY(qAbs((button.left() - 36 - span) - (table.width() - 1 - button.right())) <= 1);
      QVERIFY(qAbs((button.top() - 27 - 30 * day) - (27 + 30 * day + 29 - button.bottom())) <= 1);
    }
  }

  // Drawing reads the schedule: a section under a minute keeps its seconds.
  void drawingLeavesTheScheduleAlone() {
    CStorePlanTable table;
    TimeSectTable *t = table.timeSectTable(true);
    SetSectionSeconds(t->days[2][0], 3600, 3645);
    const TimeSectTable before = *t;
    table.SetPaintRect();
    QVERIFY(table.barRect(2, 0).isEmpty());
    QCOMPARE(std::memcmp(&before, table.timeSectTable(false), sizeof before), 0);
  }

  // OK with the copy box ticked writes the edited day's sections to all seven days, and each row
  // then has its bar.
  void mondayWithCopyAllDrawsEveryRow() {
    CStorePlanTable table;
    table.timeSectTable(true);
    WithDialog([](CTimeSect *d) {
      d->startEdit(0)->setTime(QTime(23, 0));
      d->endEdit(0)->setTime(QTime(23, 59));
      d->copyAllBox()->click();
      d->slot_onBtnOk();
    });
    table.editDay(1);
    for (int day = 0; day < kWeekDays; ++day) {
      const int32_t *s = table.timeSectTable(false)->days[day][0];
      QCOMPARE(SectionStartSeconds(s), 82800);
      // An end entered as 23:59 is stored as 24:00, so the section reaches the end of the day.
      QCOMPARE(SectionEndSeconds(s), 86400);
      QCOMPARE(table.barRect(day, 0), QRect(36 + 82800 * 539 / 86400, 27 + 30 * day, 22, 30));
    }
  }

  // The whole table is compared, since a refused OK must change neither the edited day nor the
  // days ticked for copying.
  void beginAfterEndIsRefused() {
    Tips tips(1);
    CStorePlanTable table;
    SetSectionSeconds(table.timeSectTable(true)->days[3][0], 3600, 7200);
    const TimeSectTable before = *table.timeSectTable(false);
    bool stayedOpen = false;
    WithDialog([&stayedOpen](CTimeSect *d) {
      d->startEdit(1)->setTime(QTime(9, 0));
      d->endEdit(1)->setTime(QTime(8, 0));
      d->copyAllBox()->click();
      d->slot_onBtnOk();
      // Read inside the callback, because WithDialog closes a dialog that is still open right
      // after it.
      stayedOpen = d->isVisible();
    });
    table.editDay(3);
    QVERIFY(stayedOpen);
    QCOMPARE(tips.texts(),
             QStringList{"Config.tip.The begin time should smaller than the end time"});
    QCOMPARE(std::memcmp(&before, table.timeSectTable(false), sizeof before), 0);
  }

  // Equal times are no error, unlike a begin after the end: OK goes through without a tip and the
  // section counts as not set.
  void equalTimesGiveAnEmptySection() {
    Tips tips(1);
    CStorePlanTable table;
    table.timeSectTable(true);
    WithDialog([](CTimeSect *d) {
      d->startEdit(0)->setTime(QTime(8, 0));
      d->endEdit(0)->setTime(QTime(8, 0));
      d->slot_onBtnOk();
    });
    table.editDay(0);
    QVERIFY(tips.texts().isEmpty());
    QVERIFY(!SectionIsSet(table.timeSectTable(false)->days[0][0]));
  }

  // Seconds the edits do not show survive an unchanged OK, in every row;
  // an end of 24:00 shows as 23:59 and comes back as 24:00.
  void unchangedSectionsComeBack() {
    CStorePlanTable table;
    TimeSectTable *t = table.timeSectTable(true);
    // 36030 is 10:00:30 and 40545 is 11:15:45. Writing back only the hours and minutes would turn
    // them into 36000 and 40500, and the comparison at the end would fail.
    for (int k = 0; k < kDaySections - 1; ++k) SetSectionSeconds(t->days[4][k], 36030, 40545);
    SetSectionSeconds(t->days[4][5], 3600, 86400);
    const TimeSectTable before = *t;
    QTime shownEnd;
    WithDialog([&shownEnd](CTimeSect *d) {
      shownEnd = d->endEdit(5)->time();
      d->slot_onBtnOk();
    });
    table.editDay(4);
    QCOMPARE(shownEnd, QTime(23, 59, 59));
    QCOMPARE(std::memcmp(&before, table.timeSectTable(false), sizeof before), 0);
  }

  // The day being edited is ticked and locked, so it cannot be left out. The copy-all box follows
  // the day boxes: it clears when one is cleared and returns once all are ticked again. click() is
  // used because, unlike setChecked(), it also emits clicked().
  void dayBoxesAndCopyAll() {
    CTimeSect dialog;
    TimeSectTable buffer{};
    dialog.setTable(&buffer, 3);
    QVERIFY(dialog.dayBox(3)->isChecked());
    QVERIFY(!dialog.dayBox(3)->isEnabled());
    dialog.copyAllBox()->click();
    for (int d = 0; d < kWeekDays; ++d) QVERIFY(dialog.dayBox(d)->isChecked());
    dialog.dayBox(5)->click();
    QVERIFY(!dialog.copyAllBox()->isChecked());
    dialog.dayBox(5)->click();
    QVERIFY(dialog.copyAllBox()->isChecked());
  }

  // 1:00 to 2:00 is a valid section that OK would store, so only the cancel keeps it out of the
  // table.
  void cancelChangesNothing() {
    CStorePlanTable table;
    table.timeSectTable(true);
    WithDialog([](CTimeSect *d) {
      d->startEdit(0)->setTime(QTime(1, 0));
      d->endEdit(0)->setTime(QTime(2, 0));
      d->slot_onBtnCancel();
    });
    table.editDay(2);
    QVERIFY(!SectionIsSet(table.timeSectTable(false)->days[2][0]));
  }
};

// Supplies the QApplication that the widgets and the modal dialog need.
QTEST_MAIN(TstSchedule)
#include "tst_schedule.moc"
