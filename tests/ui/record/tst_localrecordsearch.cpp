// The local record search in the playback window, offscreen, over a record
// index made by the test: a missing file's row is dropped from the index,
// wrong conditions are refused, a missing "TimeRecord" table is made, and a
// listed clip played from the result list moves the pane's slider through
// the real player stand-in and decode channels.
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>

#include "cappcontext.h"
#include "clocalrecordsearch.h"
#include "cpanegrid.h"
#include "cpicturebutton.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaywndinfo.h"
#include "crecordindextypes.h"
#include "csearchresultframe.h"
#include "cstorageinfodb.h"
#include "deviceinfo.h"
#include "liveworld.h"
#include "netbridgeharness.h"
#include "testmedia.h"
#include "tipsdlg.h"

namespace {

// The tests share one simulated world, one record index and one playback window, built in
// initTestCase and released in cleanupTestCase; init resets the tips, the date and the time range
// before each test. Qt Test runs the slots in declaration order, and the order counts: the first
// search of manual recordings deletes a row from the shared index, so the five-row test must come
// before the other searches. Results are read from the page's signals, from the tips kept by the
// test seam, and from row counts taken straight from the database file.
constexpr int kWaitMs = 20000;  // upper bound only
constexpr int kSliderMs = 2000;
constexpr int kRows = 5;

// Local time of the current day in epoch seconds, so the rows fall on the date that init selects
// in the calendar.
int32_t Today(int h, int m) {
  return int32_t(QDateTime(QDate::currentDate(), QTime(h, m, 0)).toSecsSinceEpoch());
}

// Returns -1 when the file cannot be opened or the table does not exist, and 0 for a table that
// exists but is empty; the "TimeRecord" test relies on that difference.
int RowCount(const QString &db, const QString &table) {
  int n = -1;
  {
    // The connection and its query live in an inner block because Qt wants no handle to a
    // connection left when removeDatabase is called.
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    c.setDatabaseName(db);
    if (c.open()) {
      QSqlQuery q(c);
      if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next())
        n = q.value(0).toInt();
    }
    c.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("peek"));
  return n;
}

}  // namespace

class TstLocalRecordSearch : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void positionValues_data();
  void positionValues();
  void opensOnManualRecordingsAndSwitchesTypes();
  void fiveRowsOneFileMissingListsFourAndDropsTheRow();
  void beginEqualToEndIsRefused();
  void groupItemIsRefused();
  void missingTimeRecordTableIsMadeAndSearchedEmpty();
  void failedSearchIsToldAsFailed();
  void playingAListedClipMovesTheSlider();

 private:
  CLocalRecordSearchWidget *page() const { return m_dlg->LocalRecordSearch(); }
  void chooseChannel();

  // Members are destroyed in reverse order, so the world and the directory outlast the index and
  // the window that use them.
  LiveWorld m_w;
  QTemporaryDir m_dir;
  std::unique_ptr<CStorageInfoDb> m_index;
  std::unique_ptr<CPlayBackDlg> m_dlg;
  TipsDlg::TestSeam m_tips;
  int m_device = -1;
  QString m_clip;
};

void TstLocalRecordSearch::initTestCase() {
  simdev::World world = SmallWorld();
  world.devices.push_back(NetbridgeDef("nb"));
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_device = m_w.login().addDevice("nb", kConnectIp, kNetbridgeFac);
  QVERIFY(m_device > 0);
  CPlaybackHandle::GetInstance()->SetDecodePool(m_w.pool());

  testmedia::ClipParams clip;
  clip.width = 320;
  clip.height = 240;
  clip.frames = 500;
  clip.gop = 25;
  m_clip = m_dir.filePath(QStringLiteral("clip.avi"));
  QVERIFY(testmedia::writeAviFile(m_clip.toStdString(), testmedia::encodeClip(clip), clip.width,
                                  clip.height, clip.fps));
  m_index = std::make_unique<CStorageInfoDb>(m_dir.path(), CStorageInfoDb::Hooks{});
  for (int i = 0; i < kRows; ++i) {
    // Row 0 is the playable clip, rows 1 to 3 get empty files, and row 4 names a file that is
    // never created.
    const QString path = i == 0 ? m_clip : m_dir.filePath(QStringLiteral("rec%1.h264").arg(i));
    if (i > 0 && i < kRows - 1) {  // the last one is gone from the disk
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    RecordFileInfo e;
    // Zeroing also leaves the channel at 0, the one chooseChannel selects.
    std::memset(&e, 0, sizeof e);
    e.deviceId = m_device;
    e.localFlag = 1;
    e.recordType = recordindex::kManualRecordType;
    // Each row lasts five minutes and starts ten minutes after the one before: row 0 runs from
    // 10:00 to 10:05, row 4 from 10:40 to 10:45.
    e.startTime = Today(10, 10 * i);
    e.endTime = Today(10, 10 * i + 5);
    e.fileSize = 100 + i;
    const QByteArray utf8 = path.toUtf8();
    recordindex::SetEntryPath(e, utf8.constData(), size_t(utf8.size()));
    QVERIFY(m_index->AddRecord(e));
  }
  m_dlg.reset(new CPlayBackDlg(nullptr));
  // The page is handed a plain pointer, so the index has to live until the window is gone.
  page()->SetIndex(m_index.get());
  page()->SetDecodePool(m_w.pool());
  m_dlg->resize(1046, 772);
  m_dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

// Playback stops while the window and decode pool still exist. The window then goes before the
// index it searches, and the seam and pool pointers are cleared because they point into this test
// object, which the singletons may outlive.
void TstLocalRecordSearch::cleanupTestCase() {
  CPlaybackHandle::GetInstance()->StopAllWindows();
  m_dlg.reset();
  TipsDlg::setTestSeam(nullptr);
  CPlaybackHandle::GetInstance()->SetDecodePool(nullptr);
  m_index.reset();
}

// The range covers the whole day, so all rows lie inside it. The type combo is not reset here; a
// test that changes it has to set it back to index 1.
void TstLocalRecordSearch::init() {
  m_tips.shown.clear();
  TipsDlg::setTestSeam(&m_tips);
  page()->Calendar()->setSelectedDate(QDate::currentDate());
  page()->BeginEdit()->setTime(QTime(0, 0, 0));
  page()->EndEdit()->setTime(QTime(23, 59, 59));
}

void TstLocalRecordSearch::chooseChannel() {
  QTreeWidgetItem *item = page()->ChannelItem(m_device, 0);
  QVERIFY(item);
  page()->Tree()->setCurrentItem(item);
}

void TstLocalRecordSearch::positionValues_data() {
  QTest::addColumn<float>("p");
  QTest::addColumn<int>("value");
  QTest::newRow("half") << 0.5f << 500;
  QTest::newRow("end") << 1.0f << 1000;
  // Positions map to thousandths: 1.0004 gives 1000.4, which still counts as 1000, while 1.002
  // gives 1002 and is expected to fall to 0 instead of being held at 1000.
  QTest::newRow("just past the end") << 1.0004f << 1000;
  QTest::newRow("past the end") << 1.002f << 0;
  QTest::newRow("negative") << -0.25f << 0;
}

void TstLocalRecordSearch::positionValues() {
  QFETCH(float, p);
  QFETCH(int, value);
  QCOMPARE(int(CLocalRecordSearchWidget::PositionValue(p)), value);
}

void TstLocalRecordSearch::opensOnManualRecordingsAndSwitchesTypes() {
  QCOMPARE(page()->TypeCombo()->currentIndex(), 1);
  QCOMPARE(page()->RecordType(), 4);
  page()->slot_btnRecordOrPic(1);
  QCOMPARE(page()->TypeCombo()->count(), 3);
  QCOMPARE(page()->RecordType(), 14);
  // Going back to recordings selects the first type, 3, and not the type 4 shown before, hence the
  // explicit return to index 1 below.
  page()->slot_btnRecordOrPic(0);
  QCOMPARE(page()->TypeCombo()->count(), 4);
  QCOMPARE(page()->RecordType(), 3);
  page()->TypeCombo()->setCurrentIndex(1);
  QCOMPARE(page()->RecordType(), 4);
}

void TstLocalRecordSearch::fiveRowsOneFileMissingListsFourAndDropsTheRow() {
  const QString db = m_dir.filePath(QStringLiteral("StoryageInfo.db"));
  // All five rows must still be there, which proves that the drop seen later comes from this
  // search.
  QCOMPARE(RowCount(db, QStringLiteral("ManualRecord")), kRows);
  chooseChannel();
  QSignalSpy inserted(page(), &CLocalRecordSearchWidget::sig_InsertRecords);
  QSignalSpy searched(page(), &CLocalRecordSearchWidget::sig_Searched);
  page()->SearchButton()->click();
  QCOMPARE(inserted.size(), 1);
  QCOMPARE(inserted[0][0].value<RecordList>().size(), kRows - 1);
  QCOMPARE(searched.size(), 1);
  QCOMPARE(searched[0][3].toInt(), 1);
  QCOMPARE(m_tips.shown.size(), 0);
  QCOMPARE(page()->LastQuery().recordKind, 4);
  QCOMPARE(page()->LastQuery().localFlag, 1);
  QCOMPARE(RowCount(db, QStringLiteral("ManualRecord")), kRows - 1);
  // The result list shows them as local records, without Download links.
  CSearchResultFrame *list = m_dlg->SearchResult();
  QCOMPARE(list->Table()->rowCount(), kRows - 1);
  QCOMPARE(list->CurrentSource(), 1);
  // Column 2 holds the row's action cell; for a local record its download button is null.
  auto *cell = qobject_cast<COpratingCell *>(list->Table()->cellWidget(0, 2));
  QVERIFY(cell && !cell->DownloadButton());
}

void TstLocalRecordSearch::beginEqualToEndIsRefused() {
  chooseChannel();
  // Row 0 starts at exactly 10:00, so the refusal comes from the empty range and not from a lack
  // of recordings. The old result is still cleared.
  page()->BeginEdit()->setTime(QTime(10, 0, 0));
  page()->EndEdit()->setTime(QTime(10, 0, 0));
  QSignalSpy cleared(page(), &CLocalRecordSearchWidget::sig_ClearResult);
  QSignalSpy inserted(page(), &CLocalRecordSearchWidget::sig_InsertRecords);
  page()->slot_btnSearch();
  QCOMPARE(cleared.size(), 1);
  QCOMPARE(inserted.size(), 0);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown[0].second, QStringLiteral("Tip.The set time is error!"));
}

void TstLocalRecordSearch::groupItemIsRefused() {
  page()->Tree()->setCurrentItem(page()->Tree()->topLevelItem(0));
  QSignalSpy searched(page(), &CLocalRecordSearchWidget::sig_Searched);
  page()->slot_btnSearch();
  QCOMPARE(searched.size(), 0);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown[0].second, QStringLiteral("Tip.Please select one channel to search!"));
}

void TstLocalRecordSearch::missingTimeRecordTableIsMadeAndSearchedEmpty() {
  const QString db = m_dir.filePath(QStringLiteral("StoryageInfo.db"));
  // -1 here means the table is absent; the 0 after the search shows that it was created without
  // rows.
  QCOMPARE(RowCount(db, QStringLiteral("TimeRecord")), -1);
  chooseChannel();
  page()->TypeCombo()->setCurrentIndex(0);  // timed recordings
  QCOMPARE(page()->RecordType(), 3);
  QSignalSpy searched(page(), &CLocalRecordSearchWidget::sig_Searched);
  page()->slot_btnSearch();
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown[0].second, QStringLiteral("Tip.There is no record!"));
  QCOMPARE(searched.size(), 1);
  QCOMPARE(RowCount(db, QStringLiteral("TimeRecord")), 0);
  page()->TypeCombo()->setCurrentIndex(1);
}

// An index the search cannot read (its file is no database any more) is
// told as a failed search naming the file, not as nothing recorded.
void TstLocalRecordSearch::failedSearchIsToldAsFailed() {
  // A directory of its own keeps the damage away from the index the other tests share.
  QTemporaryDir dir;
  CStorageInfoDb damaged(dir.path(), CStorageInfoDb::Hooks{});
  // Closed first, so that the file is overwritten with no connection open and the search has to
  // open it again.
  damaged.CloseDatabase();
  const QString file = damaged.FileName();
  {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A block of one repeated letter has no SQLite header, so queries on it fail.
    QVERIFY(f.write(QByteArray(4096, 'Z')) == 4096);
  }
  page()->SetIndex(&damaged);
  chooseChannel();
  QSignalSpy listed(page(), &CLocalRecordSearchWidget::sig_InsertRecords);
  page()->slot_btnSearch();
  // Put back before the checks: a failed QCOMPARE returns at once, and the page would keep a
  // pointer to the destroyed local index.
  page()->SetIndex(m_index.get());
  QCOMPARE(listed.size(), 0);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown[0].second, QStringLiteral("Tip.Query Failed\n") + file);
}

void TstLocalRecordSearch::playingAListedClipMovesTheSlider() {
  chooseChannel();
  page()->slot_btnSearch();
  CSearchResultFrame *list = m_dlg->SearchResult();
  QVERIFY(list->Table()->rowCount() > 0);
  // Row 0 has to be the real clip, since the other listed files are empty and would give no
  // position to follow.
  QCOMPARE(QString::fromUtf8(recordindex::EntryPath(*list->Entry(0))), m_clip);
  m_dlg->Panegrid()->SetActiveWnd(0);
  list->slot_btnPlay(0);
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(0);
  // State 3 marks local playback, as opposed to 2 for a device's; the wait allows for a start that
  // finishes later.
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 3, kWaitMs);
  auto *bar = m_dlg->findChild<QWidget *>(QStringLiteral("m_fileTypeWidget"));
  QVERIFY(bar);
  auto *slider = bar->findChild<QSlider *>();
  QVERIFY(slider);
  // Any value above 0 is enough, as the slider's exact place depends on timing.
  QTRY_VERIFY_WITH_TIMEOUT(slider->value() > 0, kSliderMs);
}

QTEST_MAIN(TstLocalRecordSearch)
#include "tst_localrecordsearch.moc"
