// The alarm ticker: its ring of five items (the empty item of construction,
// the fifth-entry rule), stale items shown once more and then skipped, the
// 120-second stay on a hand-driven clock, and the clicks that ask for the
// notice dialog.
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "alarmtestworld.h"
#include "alarmtexts.h"
#include "calarmnoticebar.h"
#include "crollingsubtitles.h"

namespace {
constexpr int64_t kStart = 1780315200;  // 2026-06-01 12:00:00 UTC

QString Operator(int n) { return QStringLiteral("operation %1").arg(n); }
}  // namespace

class TstAlarmNoticeBar : public QObject {
  Q_OBJECT
 private slots:
  void emptyRingShowsNothing() {
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    CAlarmNoticeBar bar(nullptr, nullptr, &clock);
    for (int i = 0; i < 3; ++i) {
      bar.slot_nextItem();
      QCOMPARE(bar.shownText(), QString());
    }
  }

  // On the main window's styled status strip a notice rolls by whole: its
  // label is as wide as its text, and the text is the ticker's tool tip.
  void noticeRollsByWhole() {
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    QWidget strip;
    strip.setStyleSheet(
        QStringLiteral("background-color:#e4e8ee;color:#1f2a38;border-top:1px solid #b7c0cc;"));
    strip.resize(1056, 25);
    auto *bar = new CAlarmNoticeBar(&strip, nullptr, &clock);
    bar->setGeometry(10, 0, 631, 25);
    strip.show();
    const QString text = QStringLiteral("Storage plan edited [admin]");
    bar->slot_InsertOneOperatetoTalbe(alarmtest::World::newEntry(10, 0, 10, kStart), text);
    bar->slot_nextItem();
    QCOMPARE(bar->shownText(), text);
    QLabel *label = bar->subtitles()->m_label;
    QVERIFY(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(text));
    QCOMPARE(bar->subtitles()->toolTip(), text);
  }

  void alarmTextNamesTypeTimeDeviceAndChannel() {
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    CAlarmNoticeBar bar(nullptr, nullptr, &clock);
    bar.slot_InsertOneAlarmToTalbe(alarmtest::World::newEntry(10, 2, 1, kStart));
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(),
             QStringLiteral("[%1] %2 Recorder_%3%4")
                 .arg(AlarmTypeText(1), EntryClockText(kStart), AlarmTr("Alarm.ChannelNo"))
                 .arg(3));
    bar.slot_nextItem();  // the empty item of construction is skipped
    QVERIFY(bar.shownText().startsWith(QLatin1Char('[')));
  }

  // The empty item of construction counts as one of five; once full, an
  // entry overwrites the item before the current one while the current one
  // is valid, and the current one itself once it has left the cycle.
  void fifthEntryRule() {
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    CAlarmNoticeBar bar(nullptr, nullptr, &clock);
    CNoticeRing &ring = bar.ring();
    for (int n = 1; n <= 4; ++n)
      bar.slot_InsertOneOperatetoTalbe(alarmtest::World::newEntry(0, 0, kOperationLogType, kStart),
                                       Operator(n));
    QCOMPARE(ring.count(), 5);
    // Inserted in front of the current item each time: 4 3 2 1 and the
    // empty one, the current index on the newest.
    QCOMPARE(ring.currentIndex(), 0);
    QCOMPARE(QString::fromUtf8(ring.item(0)->text), Operator(4));
    QCOMPARE(QString::fromUtf8(ring.item(4)->text), QString());
    bar.slot_InsertOneOperatetoTalbe(alarmtest::World::newEntry(0, 0, kOperationLogType, kStart),
                                     Operator(5));
    QCOMPARE(ring.count(), 5);
    QCOMPARE(ring.currentIndex(), 4);  // stepped back from 0 to 4
    QCOMPARE(QString::fromUtf8(ring.item(4)->text), Operator(5));
    QCOMPARE(QString::fromUtf8(ring.item(0)->text), Operator(4));

    // The current item leaves the cycle: the next entry takes its place.
    const int current = ring.currentIndex();
    CAppContext::instance()->markAlarmHandled(ring.item(current)->id, ring.item(current)->serial);
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), Operator(5));  // shown one last time
    QVERIFY(!ring.item(current)->valid);
    QCOMPARE(ring.currentIndex(), 0);
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), Operator(4));
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), Operator(3));
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), Operator(2));
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), Operator(1));
    QCOMPARE(ring.currentIndex(), 4);  // on the item that left
    bar.slot_InsertOneOperatetoTalbe(alarmtest::World::newEntry(0, 0, kOperationLogType, kStart),
                                     Operator(6));
    QCOMPARE(ring.currentIndex(), 4);
    QCOMPARE(QString::fromUtf8(ring.item(4)->text), Operator(6));
  }

  void stayExpiry_data() {
    QTest::addColumn<int>("raisedAfter");  // the entry's time, from the clock's start
    QTest::addColumn<int>("advance");
    QTest::addColumn<bool>("stays");
    QTest::newRow("120 s old stays") << 0 << 120 << true;
    QTest::newRow("121 s old leaves") << 0 << 121 << false;
    QTest::newRow("from the future, 100 s old") << 200 << 300 << true;
    QTest::newRow("from the future, 121 s old") << 200 << 321 << false;
  }
  void stayExpiry() {
    QFETCH(int, raisedAfter);
    QFETCH(int, advance);
    QFETCH(bool, stays);
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    CAlarmNoticeBar bar(nullptr, nullptr, &clock);
    bar.slot_InsertOneAlarmToTalbe(alarmtest::World::newEntry(10, 0, 0, kStart + raisedAfter));
    bar.slot_nextItem();
    QVERIFY(!bar.shownText().isEmpty());
    clock.advance(qint64(advance) * 1000);
    bar.slot_nextItem();
    QVERIFY(!bar.shownText().isEmpty());  // an expiring item is shown once more
    bar.slot_nextItem();
    QCOMPARE(!bar.shownText().isEmpty(), stays);
  }

  // A time sync steps the wall clock either way: an item's stay is what
  // passed, not what the clock says.
  void wallClockStepKeepsTheStay_data() {
    QTest::addColumn<qint64>("stepMs");
    QTest::newRow("a day forward") << qint64(24 * 3600 * 1000LL);
    QTest::newRow("an hour back") << qint64(-3600 * 1000LL);
  }
  void wallClockStepKeepsTheStay() {
    QFETCH(qint64, stepMs);
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    CAlarmNoticeBar bar(nullptr, nullptr, &clock);
    bar.slot_InsertOneAlarmToTalbe(alarmtest::World::newEntry(10, 0, 0, kStart));
    bar.slot_nextItem();
    clock.stepWall(stepMs);
    clock.advance(60 * 1000);
    bar.slot_nextItem();
    bar.slot_nextItem();
    QVERIFY(!bar.shownText().isEmpty());  // 60 s old: it stays
    clock.advance(61 * 1000);
    bar.slot_nextItem();
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), QString());  // 121 s old: it left
  }

  void retiredEntryLeavesTheCycle() {
    alarmtest::World world;
    CManualClock clock(kStart * 1000);
    CAlarmNoticeBar bar(nullptr, nullptr, &clock);
    const int id = alarmtest::World::newEntry(10, 0, 1, kStart);
    bar.slot_InsertOneAlarmToTalbe(id);
    CAppContext::instance()->releaseAlarmRecord(id);
    alarmtest::World::newEntry(11, 0, 3, kStart);  // takes the retired id
    bar.slot_nextItem();
    QVERIFY(!bar.shownText().isEmpty());
    bar.slot_nextItem();
    QCOMPARE(bar.shownText(), QString());
  }

  void clicks_data() {
    QTest::addColumn<int>("target");  // 0 icon, 1 caption, 2 text
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("asks");
    QTest::newRow("icon") << 0 << int(Qt::LeftButton) << 0;
    QTest::newRow("caption") << 1 << int(Qt::LeftButton) << 1;
    QTest::newRow("text") << 2 << int(Qt::LeftButton) << 1;
    QTest::newRow("text, right button") << 2 << int(Qt::RightButton) << 0;
  }
  void clicks() {
    QFETCH(int, target);
    QFETCH(int, button);
    QFETCH(int, asks);
    alarmtest::World world;
    CAlarmNoticeBar bar;
    bar.resize(600, 25);
    bar.show();
    QSignalSpy spy(&bar, &CAlarmNoticeBar::sig_mousePress);
    QWidget *widgets[3] = {bar.icon(), bar.caption(), bar.subtitles()};
    QTest::mouseClick(widgets[target], Qt::MouseButton(button), {}, QPoint(3, 3));
    QCOMPARE(spy.count(), asks);
  }
};

QTEST_MAIN(TstAlarmNoticeBar)
#include "tst_alarmnoticebar.moc"
