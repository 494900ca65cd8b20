// The alarm notice dialog: entries taken in from another thread and logged,
// the trim pass, handling marks that reach only their own entry, and the
// log search (limits, refusals, texts that hold quotes, who reads whose
// log).
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QTableWidget>
#include <QtTest>
#include <thread>

#include "alarmtestworld.h"
#include "alarmtexts.h"
#include "calarmnoticewidget.h"
#include "cinitlanguage.h"
#include "cstylesheet.h"
#include "tipsdlg.h"
#include "widgettestutil.h"

namespace {

constexpr int64_t kNoon = 1780315200;  // 2026-06-01 12:00:00 UTC

// Sends entry ids from its own thread, as the main window's dispatch does.
class IdSender : public QObject {
  Q_OBJECT
 signals:
  // Emitted on the worker thread while the receiving dialog lives on the GUI thread, so the
  // automatic connection queues the call. The id travels as a long by value, a type Qt can queue
  // without registration.
  void sig_InsertAlarmInfo(long id);
};

// Counts the logged alarms of one device and type by letting the query fill a scratch buffer and
// returning its result. The time range runs from 0 to the largest signed 32-bit second, so an
// entry's time does not matter here; the buffer holds 2000 rows, well above the 600 the largest
// test logs.
int LoggedAlarms(int device, int type) {
  std::vector<ALARM_INFO> rows(2000);
  AlarmLogQuery query;
  query.devID = device;
  query.alarmType = type;
  query.startTime = 0;
  query.endTime = 0x7fffffff;
  query.limit = int(rows.size());
  query.results = rows.data();
  return CDataManager::instance()->logDatabase()->queryAlarms(query);
}

// Reads one column from top to bottom. A cell that has no item gives an empty string instead of
// being left out, so the list index stays equal to the row.
QStringList Column(QTableWidget *table, int column) {
  QStringList texts;
  for (int row = 0; row < table->rowCount(); ++row)
    texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
  return texts;
}

}  // namespace

// Where a test uses both, the World is declared before the dialog, so the dialog is destroyed
// first and never outlives the world it was built in. The slots are called directly in place of
// user input, except in the calendar test, which needs a real click.
class TstAlarmNoticeWidget : public QObject {
  Q_OBJECT
 private slots:
  void alarmsFromAWorkerThreadAreAllLogged() {
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    IdSender sender;
    connect(&sender, &IdSender::sig_InsertAlarmInfo, &dialog,
            &CAlarmNoticeWidget::slot_InsertOneAlarmToTalbe);
    std::thread worker([&sender] {
      for (int i = 0; i < 600; ++i)
        emit sender.sig_InsertAlarmInfo(alarmtest::World::newEntry(10, i % 8, 1, kNoon + i));
    });
    // Joining first means all 600 calls are already queued when processEvents runs. The slots then
    // run on this thread, in the order the ids were sent.
    worker.join();
    QCoreApplication::processEvents();
    // The log keeps all 600, although the trim pass below takes 250 of them out of the dialog's
    // list: retiring an entry does not remove it from the log.
    QCOMPARE(LoggedAlarms(10, 1), 600);
    // The count may only be read once the pass has ended; after that it is 600 - 250 = 350.
    dialog.waitForTrim();
    // The 500th alarm started one pass, which retired 250 of them; the
    // rows stay until the next rebuild.
    QCOMPARE(dialog.alarmCount(), 350);
    QCOMPARE(dialog.table()->rowCount(), 600);
    // The newest alarm is in row 0: the last one sent has i = 599, which is 9 minutes 59 seconds
    // after kNoon.
    QCOMPARE(dialog.table()->item(0, 0)->text(), EntryClockText(kNoon + 599));
  }

  void trimPass_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("handled");  // positions, oldest first
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("handledLeft");
    QTest::addColumn<int>("oldestKept");    // position of the oldest entry kept
    QTest::addColumn<int>("firstRetired");  // position of the oldest retired, -1 none
    // Positions count from the oldest entry at 0: newer covers 400 to 499, older 100 to 399 and
    // oldest 0 to 99.
    QList<int> newer, older, oldest;
    for (int i = 0; i < 100; ++i) newer << 400 + i;
    for (int i = 0; i < 300; ++i) older << 100 + i;
    for (int i = 0; i < 100; ++i) oldest << i;
    // 250 entries go: the 100 handled ones at 400 to 499, then the 150 oldest unhandled ones at 0
    // to 149. That leaves 350, none of them handled, with position 150 now in front.
    QTest::newRow("600, 100 handled: handled first, then the oldest")
        << 600 << newer << 350 << 0 << 150 << 0;
    // The 300 handled entries cover the whole quota of 250, so positions 100 to 349 go and 350 to
    // 399 remain as the 50 still handled. The unhandled entry at 0 stays in front although it is
    // older than all that were retired.
    QTest::newRow("520, 300 handled: the 250 oldest handled only")
        << 520 << older << 270 << 50 << 0 << 100;
    // One entry short of 500, nothing is retired, not even the 100 handled ones.
    QTest::newRow("499: left alone") << 499 << oldest << 499 << 100 << 0 << -1;
  }
  // Runs TrimAlarmRefs on a list built by hand, without a dialog or a second thread, so the result
  // depends on the row's numbers alone.
  void trimPass() {
    QFETCH(int, entries);
    QFETCH(QList<int>, handled);
    QFETCH(int, left);
    QFETCH(int, handledLeft);
    QFETCH(int, oldestKept);
    QFETCH(int, firstRetired);
    alarmtest::World world;
    CAppContext *context = CAppContext::instance();
    std::deque<AlarmEntryRef> list;
    for (int i = 0; i < entries; ++i) {
      AlarmEntryRef ref;
      ref.id = alarmtest::World::newEntry(10, 0, 1, kNoon + i, &ref.serial);
      list.push_back(ref);
    }
    for (int position : handled)
      QVERIFY(context->markAlarmHandled(list[size_t(position)].id, list[size_t(position)].serial));
    // Both references are copied before the trim, because it removes elements from the deque:
    // positions shift, and the entry at 150 may be the front one afterwards.
    const AlarmEntryRef keptFirst = list[size_t(oldestKept)];
    const AlarmEntryRef retired = firstRetired >= 0 ? list[size_t(firstRetired)] : AlarmEntryRef();
    TrimAlarmRefs(list, context);
    QCOMPARE(int(list.size()), left);
    int stillHandled = 0;
    for (const AlarmEntryRef &ref : list) {
      ALARM_INFO entry{};
      // Asking with the serial as well as the id proves that this very entry survived, not a later
      // one that was given the same id.
      QVERIFY(context->copyAlarmRecord(ref.id, &entry, nullptr, ref.serial));
      stillHandled += entry.handled;
    }
    QCOMPARE(stillHandled, handledLeft);
    QCOMPARE(list.front().id, keptFirst.id);
    // The null targets ask only whether the entry can still be found; for a retired one the lookup
    // has to fail.
    if (firstRetired >= 0)
      QVERIFY(!context->copyAlarmRecord(retired.id, nullptr, nullptr, retired.serial));
  }

  // A click marks the entry its row was made for; once that entry was
  // retired and its id given to a new alarm, the old row marks nothing.
  void clickMarksOnlyTheRowsOwnEntry() {
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    CAppContext *context = CAppContext::instance();
    uint32_t serial = 0;
    const int id = alarmtest::World::newEntry(10, 2, 1, kNoon, &serial);
    dialog.slot_InsertOneAlarmToTalbe(id);
    QCOMPARE(dialog.table()->rowCount(), 1);
    QCOMPARE(dialog.table()->item(0, 0)->foreground().color(), QColor(Qt::red));
    context->releaseAlarmRecord(id);
    uint32_t reusedSerial = 0;
    const int reused = alarmtest::World::newEntry(11, 0, 1, kNoon + 5, &reusedSerial);
    // The rest of the test depends on the freed id being given out again at once, so that is
    // checked before the click.
    QCOMPARE(reused, id);
    dialog.slot_CellClicked(0, 1);
    ALARM_INFO entry{};
    // Without a serial the lookup returns whichever entry holds the id now, here the new alarm of
    // device 11, which the click on the old row must have left unhandled.
    QVERIFY(context->copyAlarmRecord(reused, &entry));
    QCOMPARE(int(entry.handled), 0);
    QCOMPARE(dialog.table()->item(0, 0)->foreground().color(), QColor(Qt::red));

    // The new alarm's row goes in at the top, so the same click at row 0 now hits a row whose
    // serial matches the entry, and the mark takes effect.
    dialog.slot_InsertOneAlarmToTalbe(reused);
    dialog.slot_CellClicked(0, 1);  // the description column marks too
    QVERIFY(context->copyAlarmRecord(reused, &entry));
    QCOMPARE(int(entry.handled), 1);
    QCOMPARE(dialog.table()->item(0, 0)->foreground().color(), QColor(Qt::black));
    QCOMPARE(dialog.table()->item(0, 1)->foreground().color(), QColor(Qt::black));
  }

  void viewsListTheirAlarmTypes() {
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    // One alarm of each type, with the type added to the time, so that a higher type is also a
    // newer entry. In the view of other alarms type 7 therefore comes first, ahead of 4 and 2.
    for (int type : {1, 0, 3, 2, 4, 7, 8})
      dialog.slot_InsertOneAlarmToTalbe(alarmtest::World::newEntry(10, 1, type, kNoon + type));
    QCOMPARE(dialog.table()->rowCount(), 1);  // motion
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kOtherAlarms);
    QCOMPARE(dialog.table()->rowCount(), 3);  // masking, disk full, disconnect
    QVERIFY(dialog.table()->item(0, 1)->text().endsWith(AlarmTypeText(7)));
    // A disconnect concerns the whole device, so its text names no channel.
    QVERIFY(!dialog.table()->item(0, 1)->text().contains(AlarmTr("Alarm.Channel")));
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kAlarmInput);
    QCOMPARE(dialog.table()->rowCount(), 1);
    QCOMPARE(LoggedAlarms(10, 8), 1);  // type 8 is logged, shown nowhere
  }

  void operatorTextWithQuotesRoundTrips() {
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    // Pasted unescaped into an SQL statement, the quotes would end the string literal early and
    // the rest would be read as SQL. The text must come back unchanged both from the live view and
    // from the log search.
    const QString text = QStringLiteral("Door 'north'; \"B\" -- 1=1 ') DROP TABLE adminalarm;");
    const int id = alarmtest::World::newEntry(0, 0, kOperationLogType, kNoon);
    dialog.slot_InsertOneSysInfo(id, text);
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kOperatorInfo);
    QCOMPARE(Column(dialog.table(), 1), QStringList{text});
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kSearch);
    // Kind 1 searches the operation log, kind 0 the alarm log.
    dialog.slot_btnSearchInfo(1);
    dialog.m_timeBeg->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon - 60));
    dialog.m_timeEnd->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon + 60));
    dialog.slot_btnSearchClicked();
    QCOMPARE(Column(dialog.table(), 1), QStringList{text});
    QCOMPARE(LoggedAlarms(10, 1), 0);
  }

  void alarmSearchShowsAtMost200Rows() {
    alarmtest::World world;
    CLogDatabase *log = CDataManager::instance()->logDatabase();
    // The rows go straight into the log, past the dialog, so what the table shows later can only
    // come from the search.
    for (int i = 0; i < 300; ++i) {
      ALARM_INFO entry{};
      entry.devID = 10;
      entry.channel = 3;
      entry.type = 1;
      entry.time = kNoon + i;
      QVERIFY(log->addAlarm(entry));
    }
    CAlarmNoticeWidget dialog;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kSearch);
    dialog.m_cmbDevice->setCurrentIndex(dialog.m_cmbDevice->findData(10));
    // Called by hand because setCurrentIndex emits no change signal when the device is already the
    // current one.
    dialog.slot_cmbDevChange(dialog.m_cmbDevice->currentIndex());
    // The type has to be chosen before the channel: the alarm input list of this device has only 2
    // entries, while motion refills it with 8, and only then does index 3 exist.
    dialog.m_cmbAlarmType->setCurrentIndex(1);
    dialog.m_cmbChannel->setCurrentIndex(3);
    dialog.m_timeBeg->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon - 60));
    dialog.m_timeEnd->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon + 3600));
    dialog.slot_btnSearchClicked();
    // The seam is taken out before the checks, since a failing check returns from the function at
    // once and would leave TipsDlg pointing at a destroyed local.
    TipsDlg::setTestSeam(nullptr);
    QVERIFY(seam.shown.isEmpty());
    // The time range covers all 300 rows, so 200 is the limit at work, and it is applied without a
    // tip.
    QCOMPARE(dialog.table()->rowCount(), 200);
    QVERIFY(dialog.table()->item(0, 1)->text().contains(QStringLiteral("Recorder")));
    // Channels are stored from 0 and shown from 1, so channel 3 reads as 4.
    QVERIFY(dialog.table()->item(0, 1)->text().contains(QStringLiteral("[4].")));
  }

  void searchRefusals_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("device");
    // Seconds from the start of the search to its end; -5 puts the end five seconds before the
    // start.
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("key");
    QTest::newRow("alarm log, start == end")
        << 0 << true << 0 << "Tip.Please make sure the search time is right!";
    QTest::newRow("operation log, start after end")
        << 1 << true << -5 << "Tip.Please make sure the search time is right!";
    // The span of 60 is valid here, so the missing device is the only reason left to refuse.
    QTest::newRow("no device") << 0 << false << 60 << "Tip.Please select one device!";
    QTest::newRow("nothing found") << 0 << true << 60 << "Tip.No log info!";
  }
  void searchRefusals() {
    QFETCH(int, kind);
    QFETCH(bool, device);
    QFETCH(int, span);
    QFETCH(QString, key);
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kSearch);
    dialog.slot_btnSearchInfo(kind);
    // Index -1 clears the combo box's selection.
    if (!device) dialog.m_cmbDevice->setCurrentIndex(-1);
    dialog.m_timeBeg->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon));
    dialog.m_timeEnd->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon + span));
    dialog.slot_btnSearchClicked();
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(seam.shown.size(), 1);
    // The seam records a title and a text for a tip; the text is compared in translated form, so
    // the test holds in whatever language is loaded.
    QCOMPARE(seam.shown.first().second, AlarmTr(key.toLatin1().constData()));
    QCOMPARE(seam.shown.first().first, AlarmTr("System.Prompt"));
    QCOMPARE(dialog.table()->rowCount(), 0);
  }

  // A search the log cannot answer (its file is no database any more) is
  // told as failed, naming the file and the cause, never as nothing found;
  // a user who never logged in, and so has no log tables, has nothing.
  void failedSearchIsToldAsFailed_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("owner");
    QTest::newRow("alarm log, damaged") << 0 << true << "admin";
    QTest::newRow("operator log, damaged") << 1 << true << "admin";
    QTest::newRow("alarm log of a user with no tables") << 0 << false << "guard";
    QTest::newRow("operator log of a user with no tables") << 1 << false << "guard";
  }
  void failedSearchIsToldAsFailed() {
    QFETCH(int, kind);
    QFETCH(bool, damaged);
    QFETCH(QString, owner);
    alarmtest::World world;
    CLogDatabase *log = CDataManager::instance()->logDatabase();
    const QString file = log->fileName();
    CAlarmNoticeWidget dialog;
    if (damaged) {
      // The log lets go of its file before the test overwrites it. The QFile is closed at the end
      // of this block, which flushes its buffer, so the damage is on disk before the search
      // starts.
      log->close();
      QFile damage(file);
      QVERIFY(damage.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QVERIFY(damage.write(QByteArray(4096, 'Z')) == 4096);
    }
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kSearch);
    dialog.slot_btnSearchInfo(kind);
    // A user without log tables may be missing from the list, so the name is added first;
    // otherwise findText would give -1 and no user would be selected.
    if (dialog.m_cmbUser->findText(owner) < 0) dialog.m_cmbUser->addItem(owner);
    dialog.m_cmbUser->setCurrentIndex(dialog.m_cmbUser->findText(owner));
    dialog.m_timeBeg->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon));
    dialog.m_timeEnd->setDateTime(QDateTime::fromSecsSinceEpoch(kNoon + 60));
    dialog.slot_btnSearchClicked();
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(seam.shown.size(), 1);
    const QString told = seam.shown.first().second;
    if (damaged) {
      const QStringList lines = told.split(QLatin1Char('\n'));
      // The tip has three lines: the failure, the file and the cause. The wording of the cause is
      // not fixed, only that there is one.
      QCOMPARE(lines.size(), 3);
      QCOMPARE(lines.at(0), AlarmTr("Tip.Query Failed"));
      QCOMPARE(lines.at(1), file);
      QVERIFY2(!lines.at(2).isEmpty(), "the cause is not told");
    } else {
      QCOMPARE(told, AlarmTr("Tip.No log info!"));
    }
    QCOMPARE(dialog.table()->rowCount(), 0);
  }

  // Another user's log is the administrator's to read; a user whose name
  // differs from the administrator's only in case is not the administrator.
  void onlyTheAdministratorChoosesAUser_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("choice");
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("Admin") << "Admin" << false;
    QTest::newRow("guard") << "guard" << false;
  }
  void onlyTheAdministratorChoosesAUser() {
    QFETCH(QString, user);
    QFETCH(bool, choice);
    alarmtest::World world(user);
    CAlarmNoticeWidget dialog;
    // isHidden tells whether the box itself was hidden. isVisible would be false for all three
    // users, as the dialog is never shown.
    QCOMPARE(dialog.m_cmbUser->isHidden(), !choice);
    QCOMPARE(dialog.m_cmbUser->count() > 0, choice);
    if (choice) QCOMPARE(dialog.m_cmbUser->itemText(0), QStringLiteral("admin"));
  }

  void channelListFollowsTheAlarmKind() {
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kSearch);
    dialog.m_cmbDevice->setCurrentIndex(dialog.m_cmbDevice->findData(10));
    dialog.slot_cmbDevChange(dialog.m_cmbDevice->currentIndex());
    QCOMPARE(dialog.m_cmbChannel->count(), 2);  // alarm input: 2 inputs
    dialog.m_cmbAlarmType->setCurrentIndex(1);  // motion: 8 channels
    QCOMPARE(dialog.m_cmbChannel->count(), 8);
    // Masking is counted by camera channel just as motion is, so the 8 entries stay.
    dialog.m_cmbAlarmType->setCurrentIndex(2);  // masking keeps the list
    QCOMPARE(dialog.m_cmbChannel->count(), 8);
    dialog.m_cmbAlarmType->setCurrentIndex(4);  // disk full: no channel
    QVERIFY(dialog.m_cmbChannel->isHidden());
  }

  void deletedDeviceLeavesTheListAndTheLog() {
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    dialog.slot_InsertOneAlarmToTalbe(alarmtest::World::newEntry(11, 0, 1, kNoon));
    QCOMPARE(LoggedAlarms(11, 1), 1);
    // Taken before the deletion, so the test does not depend on how many devices the world holds.
    const int before = dialog.m_cmbDevice->count();
    dialog.slot_delDevice(11, 2);
    QCOMPARE(dialog.m_cmbDevice->count(), before - 1);
    QCOMPARE(LoggedAlarms(11, 1), 0);
  }

  // The search's date pop-ups title the month with its name alone.
  void calendarTitleShowsTheMonthAlone_data() {
    QTest::addColumn<bool>("end");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("month");
    // Two edits, two languages and two months give eight rows, with the first and last month of
    // the year standing for the rest.
    for (bool end : {false, true})
      for (const char *language : {"English", "Russian"})
        for (int month : {1, 12})
          QTest::addRow("%s, %s, month %d", end ? "end" : "start", language, month)
              << end << QString::fromLatin1(language) << month;
  }
  void calendarTitleShowsTheMonthAlone() {
    QFETCH(bool, end);
    QFETCH(QString, language);
    QFETCH(int, month);
    alarmtest::World world;
    CAlarmNoticeWidget dialog;
    // In the client's style sheet, which the pop-up takes from the dialog.
    const QString style = LoadGlobalStyleSheet(QCoreApplication::applicationDirPath());
    // An empty sheet would leave the pop-up in its default look, and the test would then pass or
    // fail on the wrong layout.
    QVERIFY(!style.isEmpty());
    dialog.setStyleSheet(style);
    dialog.slot_ChangeBtnSelect(CAlarmNoticeWidget::kSearch);
    dialog.show();
    // The click below needs a window that is really on screen, so the test waits until it is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QDateTimeEdit *edit = end ? dialog.m_timeEnd : dialog.m_timeBeg;
    // The pop-up opens from the arrow at the edit's right end.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(edit->width() - 4, edit->height() / 2));
    QCalendarWidget *calendar = edit->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The helper returns a description of what is wrong with the title, or an empty string when it
    // fits; the description becomes the failure message.
    const QString fault =
        widgettest::monthTitleFault(calendar, CInitLanguage::localeForLanguage(language), month);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }
};

// Creates the QApplication that the widgets need. The moc output is included below because
// IdSender and the test class declare Q_OBJECT in a source file, not in a header.
QTEST_MAIN(TstAlarmNoticeWidget)
#include "tst_alarmnoticewidget.moc"
