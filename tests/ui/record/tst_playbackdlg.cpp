// The playback window offscreen with a simulated recorder "Gate" answering
// through the test: the channel check tree, a three-channel search driven
// answer by answer, the result list, a series played by file and moved on
// at the end of its first file, and the rules the page decides by.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <thread>
#include <tuple>

#include "cchanneltree.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "cinitlanguage.h"
#include "clocalrecordsearch.h"
#include "cmytoolbox.h"
#include "cpanegrid.h"
#include "cpicturebutton.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "csearchresultframe.h"
#include "cstylesheet.h"
#include "ctimerline.h"
#include "ctimerslider.h"
#include "handlefixture.h"
#include "playbackreply.h"
#include "recordrules.h"
#include "tipsdlg.h"
#include "widgettestutil.h"

namespace {

constexpr int kQueryOffset = 16;

int32_t At(int day, int h, int m, int s) {
  return int32_t(QDateTime(QDate(2026, 12, day), QTime(h, m, s)).toSecsSinceEpoch());
}

RecordFileInfo File(int device, int channel, int32_t start, int32_t end) {
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  e.deviceId = device;
  e.channel = uint8_t(channel);
  e.startTime = start;
  e.endTime = end;
  e.fileSize = 1000 + (start % 1000);
  std::snprintf(e.fileName, sizeof e.fileName, "gate_%d_%d", channel, start);
  return e;
}

// By-time sessions of channels 0 to count - 1 of `device`, channel i in
// window i, for synchronous play.
QList<Time_Play_Info_t> InStep(int device, int count, int32_t start, int32_t play, int32_t end) {
  QList<Time_Play_Info_t> sessions;
  for (int i = 0; i < count; ++i) {
    Time_Play_Info_t s;
    std::memset(&s, 0, sizeof s);
    s.nDevId = device;
    s.nChannel = i;
    s.nStartTime = start;
    s.nPlayTime = play;
    s.nEndTime = end;
    s.nWndIndex = i;
    sessions << s;
  }
  return sessions;
}

}  // namespace

class TstPlaybackDlg : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void typeCodes_data();
  void typeCodes();
  void captureNames_data();
  void captureNames();
  void deviceNamesKeepTheirPercentSigns_data();
  void deviceNamesKeepTheirPercentSigns();
  void syncLayouts();
  void tenTicksKeepTheFirstEightAndTheTenth();
  void lastDeviceOfAGroupTakesTheEmptyGroupsAlong_data();
  void lastDeviceOfAGroupTakesTheEmptyGroupsAlong();
  void threeChannelSearchRunsAnswerByAnswer();
  void pictureQueriesCarryTheDeviceFlag_data();
  void pictureQueriesCarryTheDeviceFlag();
  void nothingFoundIsToldOnceForTheWholeSearch_data();
  void nothingFoundIsToldOnceForTheWholeSearch();
  void picturesAreListedAndMarkedAtTheirSecond_data();
  void picturesAreListedAndMarkedAtTheirSecond();
  void rowsOfRecordingsOverMidnightCarryTheirDates_data();
  void rowsOfRecordingsOverMidnightCarryTheirDates();
  void newSearchDropsTheOldAnswer();
  void answerOfAnOldSearchDoesNotMoveTheNewOneOn();
  void rowsTwoAndFourPlayAsOneSeriesMovedOnAtItsEnd();
  void devicePictureIsFetchedToAnAbsolutePathAndShownAfter();
  void anotherTabStopsEverythingAndHidesTheWindow();
  void positionReportsWaitTwoSecondsAfterASeek();
  void seekAnswerFollowsTheEngine_data();
  void seekAnswerFollowsTheEngine();
  void syncPanesStayInStepThroughPauseSeekResumeAndFaster();
  void syncPlayEndsWithItsLastPaneAndTheDayStaysOnTheLine();
  void faultOfAPaneInStepStopsThemAllAndNamesItsDevice_data();
  void faultOfAPaneInStepStopsThemAllAndNamesItsDevice();
  void failedPlaybackOfItsOwnIsToldOnceNamingItsDevice_data();
  void failedPlaybackOfItsOwnIsToldOnceNamingItsDevice();
  void dropTellsAPlayingPaneAndARefusedStartOnce();
  void oneFailureOfADeviceIsToldOnceForAllItsPanes_data();
  void oneFailureOfADeviceIsToldOnceForAllItsPanes();
  void faultOfAPaneInStepFromTheReplyThreadIsJudgedOnTheWindowsThread();
  void channelBoxTraceFollowsTheScrollBarAnExpansionAdds();
  void playbackShowsInItsPaneAndTheBarReachesIt_data();
  void playbackShowsInItsPaneAndTheBarReachesIt();
  void splitKeepingInView_data();
  void splitKeepingInView();
  void oneChannelHidesNoOtherPlayback_data();
  void oneChannelHidesNoOtherPlayback();
  void busyChannelIsToldAndLogged_data();
  void busyChannelIsToldAndLogged();
  void channelsInStepHideNoOtherPlayback_data();
  void channelsInStepHideNoOtherPlayback();
  void barReachesThePanesInStepFromARefusedPane_data();
  void barReachesThePanesInStepFromARefusedPane();
  void channelsInStepTakeTheChannelsTheirPanesPlayed_data();
  void channelsInStepTakeTheChannelsTheirPanesPlayed();
  void barOfAnEmptyPaneLeftOutReachesThePanesInStep_data();
  void barOfAnEmptyPaneLeftOutReachesThePanesInStep();
  void barOfAnEmptyPaneGreysWhenPlayInStepEnds_data();
  void barOfAnEmptyPaneGreysWhenPlayInStepEnds();
  void decodePasswordTextOnlyOnAWindowInUse();
  void downloadMarkerReplacesTheGridAndBack();
  void titleBarShowsItsButtonsAtTheRight();
  void longResultListScrollsOnlyDownward();
  void calendarTitleShowsTheMonthAlone_data();
  void calendarTitleShowsTheMonthAlone();
  void promptOfAFaultWaitsForTheOpenBox();

 private:
  // Answers the last posted 402 with `files` (none for an empty answer).
  void answer(const QList<RecordFileInfo> &files, int result = 0);
  void tick(int device, int channel);
  int posted(int code) const { return m_host.of(code).size(); }
  // Answers every posted `code` request as done.
  void acceptPosted(int code);
  void search();
  // Ticks Gate's channels 1 and 2, searches and answers both.
  void searchTwoChannels();
  // Ticks the first `count` channels of `device`, searches and answers
  // each with a recording from 08:00 to 16:00.
  void searchChannels(int device, int count);
  // Starts Gate's `channel` in the active pane: by time from the line's
  // thumb, or its 08:00 recording by file.
  void startInActivePane(bool byTime, int channel = 0);
  // Plays a file of Gate's `channel` in `pane` (made active), answered.
  int playFileIn(int pane, int channel);
  // Adds the device "Porch" (two channels) to the window's tree and shows
  // the window; its id, 0 when it could not be added.
  int showPorch();

  HandleFixture m_f;
  RecordingHost m_host;
  TipsDlg::TestSeam m_tips;
  std::unique_ptr<CPlayBackDlg> m_dlg;
  int m_gate = 0;
  int m_wide = 0;
};

void TstPlaybackDlg::initTestCase() {
  QVERIFY(m_f.start());
  m_gate = m_f.addDevice("Gate", 4, 7);
  m_wide = m_f.addDevice("Wide", 12, 8);
  QVERIFY(m_gate > 0 && m_wide > 0);
  CPlaybackHandle::GetInstance()->SetHost(&m_host);
}

void TstPlaybackDlg::init() {
  for (int i = 0; i < CPlaybackHandle::kWindows; ++i) m_f.context->playbackWndInfo(i)->reset();
  m_f.context->m_activePlaybackWnd = 0;
  m_host.posted.clear();
  m_tips.shown.clear();
  TipsDlg::setTestSeam(&m_tips);
  m_dlg.reset(new CPlayBackDlg(nullptr));
  m_dlg->slot_InsertDev(m_gate, 0);
  m_dlg->slot_InsertDev(m_wide, 0);
  m_dlg->slot_InsertDev(m_wide, 1);  // the local tree's relay: not this tree
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  page->Calendar()->setSelectedDate(QDate(2026, 12, 13));
}

void TstPlaybackDlg::cleanup() {
  // A failed step must not leave synchronous play to the next test.
  CPlaybackHandle::GetInstance()->StopAllWindows();
  m_dlg.reset();
  TipsDlg::setTestSeam(nullptr);
}

void TstPlaybackDlg::typeCodes_data() {
  QTest::addColumn<QList<int>>("steps");  // pairs: 0 combo index / 1 mode, value
  QTest::addColumn<int>("code");
  QTest::newRow("alarm") << QList<int>{0, 3} << 1;
  QTest::newRow("alarm, then pictures") << QList<int>{0, 3, 1, 1} << 11;
  QTest::newRow("alarm, pictures, recordings") << QList<int>{0, 3, 1, 1, 1, 0} << 1;
  QTest::newRow("pictures, then motion") << QList<int>{1, 1, 0, 4} << 12;
  QTest::newRow("pictures twice") << QList<int>{1, 1, 1, 1} << 10;
  QTest::newRow("normal pictures") << QList<int>{0, 1, 1, 1} << 13;
}

void TstPlaybackDlg::typeCodes() {
  QFETCH(QList<int>, steps);
  QFETCH(int, code);
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  for (int i = 0; i + 1 < steps.size(); i += 2) {
    if (steps[i] == 0)
      page->slot_OnChangeType(steps[i + 1]);
    else
      page->slot_btnRecordOrPic(steps[i + 1]);
  }
  QCOMPARE(page->RecordTypeCode(), code);
}

void TstPlaybackDlg::captureNames_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("state");
  QTest::addColumn<int>("window");
  QTest::addColumn<bool>("session");
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("name");
  QTest::newRow("local snapshot") << 1 << 3 << 2 << true << 0
                                  << "WndNo_2CapTime_20240501_102030.jpg";
  QTest::newRow("device snapshot bmp")
      << 1 << 2 << 0 << false << 1 << "Gate_1_0CapTime_20240501_102030.bmp";
  QTest::newRow("device file clip")
      << 2 << 2 << 4 << true << 1 << "0_Net_Gate_1_4_StartTime_20240501_102030.avi";
  QTest::newRow("by-time clip") << 2 << 2 << 4 << false << 1
                                << "Net_Gate_1_4_StartTime_20240501_102030.avi";
  QTest::newRow("by-time clip h264")
      << 2 << 2 << 4 << false << 0 << "Net_Gate_1_4_StartTime_20240501_102030.h264";
  QTest::newRow("local clip") << 2 << 3 << 1 << true << 0
                              << "0_Local_WndNo_1_StartTime_20240501_102030.h264";
  QTest::newRow("unknown kind") << 3 << 2 << 0 << false << 0 << "";
}

void TstPlaybackDlg::captureNames() {
  QFETCH(int, kind);
  QFETCH(int, state);
  QFETCH(int, window);
  QFETCH(bool, session);
  QFETCH(int, format);
  QFETCH(QString, name);
  recordrules::CaptureName c;
  c.kind = kind;
  c.state = state;
  c.window = window;
  c.deviceTitle = QStringLiteral("Gate");
  c.channel = 0;
  c.hasSession = session;
  c.timeText = QStringLiteral("20240501_102030");
  c.format = format;
  QCOMPARE(recordrules::CaptureFileName(c), name);
}

void TstPlaybackDlg::deviceNamesKeepTheirPercentSigns_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("session");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("name");
  const QString time = QStringLiteral("20240501_102030");
  QTest::newRow("snapshot %2") << 1 << false << "Cam%2"
                               << "Cam%2_1_3CapTime_" + time + ".jpg";
  QTest::newRow("snapshot %1") << 1 << false << "%1"
                               << "%1_1_3CapTime_" + time + ".jpg";
  QTest::newRow("snapshot %L1") << 1 << false << "Gate %L1"
                                << "Gate %L1_1_3CapTime_" + time + ".jpg";
  QTest::newRow("snapshot %%") << 1 << false << "100%%"
                               << "100%%_1_3CapTime_" + time + ".jpg";
  QTest::newRow("snapshot separators") << 1 << false << "a/b:c"
                                       << "a_b_c_1_3CapTime_" + time + ".jpg";
  QTest::newRow("file clip %1 %2") << 2 << true << "%1%2"
                                   << "0_Net_%1%2_1_3_StartTime_" + time + ".h264";
  QTest::newRow("time clip %3") << 2 << false << "Cam%3"
                                << "Net_Cam%3_1_3_StartTime_" + time + ".h264";
  QTest::newRow("time clip %L2") << 2 << false << "%L2"
                                 << "Net_%L2_1_3_StartTime_" + time + ".h264";
}

void TstPlaybackDlg::deviceNamesKeepTheirPercentSigns() {
  QFETCH(int, kind);
  QFETCH(bool, session);
  QFETCH(QString, title);
  QFETCH(QString, name);
  recordrules::CaptureName c;
  c.kind = kind;
  c.state = 2;
  c.window = 3;
  c.deviceTitle = title;
  c.channel = 0;
  c.hasSession = session;
  c.timeText = QStringLiteral("20240501_102030");
  QCOMPARE(recordrules::CaptureFileName(c), name);
}

void TstPlaybackDlg::syncLayouts() {
  const QList<int> expected{4, 4, 4, 4, 6, 6, 7, 8, 9};
  for (int count = 1; count <= 9; ++count)
    QCOMPARE(recordrules::SyncLayout(count), expected[count - 1]);
}

void TstPlaybackDlg::tick(int device, int channel) {
  QCheckBox *box = m_dlg->DevRecordSearch()->ChannelBox(device, channel);
  QVERIFY(box);
  box->click();
}

void TstPlaybackDlg::tenTicksKeepTheFirstEightAndTheTenth() {
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  QCOMPARE(page->Tree()->topLevelItemCount(), 1);  // the root group
  for (int c = 0; c < 10; ++c) tick(m_wide, c);
  const QList<CheckedChannel> checked = page->CheckedChannels();
  QCOMPARE(checked.size(), 9);
  for (int i = 0; i < 8; ++i) QCOMPARE(checked[i].channel, i);
  QCOMPARE(checked[8].channel, 9);
  QVERIFY(!page->ChannelBox(m_wide, 8)->isChecked());
  QVERIFY(page->ChannelBox(m_wide, 9)->isChecked());
  // Unticking and ticking again moves a channel to the end.
  tick(m_wide, 2);
  tick(m_wide, 2);
  QCOMPARE(page->CheckedChannels().last().channel, 2);
  QCOMPARE(page->CheckedChannels().size(), 9);
  // A removed device leaves the list with its channels.
  m_dlg->slot_DelGroupDev(m_wide, 1, 1);
  QVERIFY(page->CheckedChannels().isEmpty());
  QVERIFY(!page->ChannelBox(m_wide, 0));
}

// Page 1 is the device search, page 2 the local search (the bits of the
// window's removal mask). "Yard" under the root holds the group "Shed",
// which holds the device "Shed cam"; with a sibling, "Yard" also holds
// "Yard cam".
void TstPlaybackDlg::lastDeviceOfAGroupTakesTheEmptyGroupsAlong_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<bool>("sibling");
  QTest::addColumn<bool>("deleted");  // gone from the catalogue, or only logged out
  QTest::newRow("device search, lone chain") << 1 << false << false;
  QTest::newRow("device search, sibling keeps the outer group") << 1 << true << false;
  QTest::newRow("local search, device deleted") << 2 << false << true;
  QTest::newRow("local search, sibling keeps the outer group") << 2 << true << true;
}

void TstPlaybackDlg::lastDeviceOfAGroupTakesTheEmptyGroupsAlong() {
  QFETCH(int, page);
  QFETCH(bool, sibling);
  QFETCH(bool, deleted);
  const auto addGroup = [this](int parent, const char *name) {
    GROUP_INFO g;
    g.OrgID = parent;
    std::strncpy(g.OrgName, name, sizeof g.OrgName - 1);
    return m_f.dm->addGroup(g);
  };
  const auto addDevice = [this](int group, const char *name) {
    const int id = m_f.addDevice(name, 2, 9);
    DEVICE_INFO *record = m_f.dm->getDevice(id);
    record->OrgID = group;
    ReleaseDevice(record);
    return id;
  };
  const int yard = addGroup(1, "Yard");
  const int shed = addGroup(yard, "Shed");
  QVERIFY(yard > 1 && shed > yard);
  const int shedCam = addDevice(shed, "Shed cam");
  const int yardCam = sibling ? addDevice(yard, "Yard cam") : 0;
  const int toLocal = page == 2 ? 1 : 0;
  for (int device : {shedCam, yardCam})
    if (device) m_dlg->slot_InsertDev(device, toLocal);
  QTreeWidget *tree =
      page == 1 ? m_dlg->DevRecordSearch()->Tree() : m_dlg->LocalRecordSearch()->Tree();
  const auto groupShown = [tree](int group) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, Qt::UserRole + 3).toInt() == 0 &&
          (*it)->data(0, Qt::UserRole + 1).toInt() == group)
        return true;
    return false;
  };
  QVERIFY(groupShown(yard) && groupShown(shed));

  if (deleted) m_f.dm->deleteDevice(shedCam);
  m_dlg->slot_DelGroupDev(shedCam, shed, page);
  QVERIFY(!groupShown(shed));
  QCOMPARE(groupShown(yard), sibling);
  QVERIFY(groupShown(1));  // the root stays
  QCOMPARE(tree->topLevelItemCount(), 1);

  m_dlg.reset();
  for (int device : {shedCam, yardCam})
    if (device) m_f.dm->deleteDevice(device);
  m_f.dm->deleteGroup(shed, true);
  m_f.dm->deleteGroup(yard, true);
}

void TstPlaybackDlg::acceptPosted(int code) {
  for (const ModuleMessage &sent : m_host.of(code)) {
    ModuleMessage request = sent, reply = sent;
    reply.kind = MESSAGE_REPLY;
    reply.result = 0;
    m_dlg->OnPlaybackNotice(&request, &reply);
  }
}

void TstPlaybackDlg::answer(const QList<RecordFileInfo> &files, int result) {
  QList<ModuleMessage> queries = m_host.of(BUS_PLAYBACK_QUERY);
  QVERIFY(!queries.isEmpty());
  ModuleMessage request = queries.last();
  const int id = request.intAt(kQueryOffset);
  if (result == 0) {
    QD_Record_Result_Info r{};
    r.nCount = files.size();
    r.pFiles = files.isEmpty() ? nullptr : new RecordFileInfo[size_t(files.size())];
    for (int i = 0; i < files.size(); ++i) r.pFiles[i] = files[i];
    CPlaybackStore::instance()->putQueryResult(id, &r);
  }
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = result;
  m_dlg->OnPlaybackNotice(&request, &reply);
  QCoreApplication::processEvents();
}

void TstPlaybackDlg::search() {
  m_dlg->DevRecordSearch()->slot_btnSearch();
  QCoreApplication::processEvents();
}

void TstPlaybackDlg::threeChannelSearchRunsAnswerByAnswer() {
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  CSearchResultFrame *list = m_dlg->SearchResult();
  for (int c : {0, 1, 2}) tick(m_gate, c);
  QList<RecordFileInfo> first;
  for (int i = 0; i < 11; ++i) first << File(m_gate, 0, At(13, 8 + i, 0, 0), At(13, 8 + i, 30, 0));
  first << File(m_gate, 0, At(13, 23, 30, 0), At(14, 0, 30, 0));  // across midnight
  QList<RecordFileInfo> third;
  for (int i = 0; i < 5; ++i) third << File(m_gate, 2, At(13, 1 + i, 0, 0), At(13, 1 + i, 10, 0));

  page->SearchButton()->click();
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 1);
  QVERIFY(!page->SearchButton()->isEnabled());
  const ModuleMessage q1 = m_host.of(BUS_PLAYBACK_QUERY).last();
  RecordQueryCond cond;
  QCOMPARE(CPlaybackStore::instance()->getQuery(q1.intAt(kQueryOffset), &cond), 0);
  QCOMPARE(cond.deviceId, m_gate);
  QCOMPARE(cond.channel, 0);
  QCOMPARE(cond.maxEntries, 320);
  QCOMPARE(cond.startTime, At(13, 0, 0, 0));
  QCOMPARE(cond.endTime, At(13, 23, 59, 59));
  QCOMPARE(list->ChannelText(), QStringLiteral("Gate:1"));

  answer(first);
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 2);
  QCOMPARE(list->Table()->rowCount(), 12);
  QCOMPARE(list->Table()->item(0, 1)->text(),
           QStringLiteral("08:00:00---08:30:00(%1)").arg(first[0].fileSize));
  // The day's colours: recorded seconds green, the rest grey.
  QCOMPARE(m_dlg->DayColours()[8 * 3600 + 10], unsigned(qRgb(0, 255, 0)));
  QCOMPARE(m_dlg->DayColours()[7 * 3600], 0x80808080u);
  QCOMPARE(m_dlg->DayColours()[23 * 3600 + 45 * 60], unsigned(qRgb(0, 255, 0)));
  QVERIFY(m_tips.shown.isEmpty());

  // The second channel found nothing: the first channel's result stays
  // shown, and the search, which found something, tells nothing.
  answer({});
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 3);
  QVERIFY(m_tips.shown.isEmpty());
  QCOMPARE(list->Table()->rowCount(), 12);
  QCOMPARE(m_dlg->DayColours()[8 * 3600 + 10], unsigned(qRgb(0, 255, 0)));
  QVERIFY(!page->SearchButton()->isEnabled());

  answer(third);
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 3);
  QVERIFY(m_tips.shown.isEmpty());
  QCOMPARE(list->Table()->rowCount(), 12);
  QVERIFY(page->SearchButton()->isEnabled());
  // The third channel's result is kept for when the operator picks it.
  QVERIFY(CPlaybackStore::instance()->hasRecordFile(m_gate, 2));
  // A click on the text of the third ticked channel shows its result.
  page->slot_OnClickTree(page->CheckedChannels()[2].item, 0);
  QCoreApplication::processEvents();
  QCOMPARE(list->Table()->rowCount(), 5);
  QCOMPARE(list->ChannelText(), QStringLiteral("Gate:3"));
}

// However many channels are ticked, each query asks for pictures as the
// adapters know them (kind 9) and carries its device's flag, by which an
// adapter (Modelbridge) tells a picture search from a file search.
void TstPlaybackDlg::pictureQueriesCarryTheDeviceFlag_data() {
  QTest::addColumn<int>("ticked");
  QTest::addColumn<int>("deviceFlag");
  QTest::addColumn<int>("type");  // combo index of the picture type
  for (int ticked : {1, 2})
    for (int flag : {0, 1})
      for (int type : {0, 1, 4})
        QTest::addRow("%d ticked, device flag %d, type %d", ticked, flag, type)
            << ticked << flag << type;
}

void TstPlaybackDlg::pictureQueriesCarryTheDeviceFlag() {
  QFETCH(int, ticked);
  QFETCH(int, deviceFlag);
  QFETCH(int, type);
  DEVICE_INFO *record = m_f.dm->getDevice(m_gate);
  QVERIFY(record);
  const uint8_t kept = record->DevFlag;
  record->DevFlag = uint8_t(deviceFlag);
  ReleaseDevice(record);
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  page->PictureChoice()->click();
  page->TypeCombo()->setCurrentIndex(type);
  for (int c = 0; c < ticked; ++c) tick(m_gate, c);
  search();
  for (int c = 0; c < ticked; ++c) {
    QCOMPARE(posted(BUS_PLAYBACK_QUERY), c + 1);
    RecordQueryCond cond;
    const int id = m_host.of(BUS_PLAYBACK_QUERY).last().intAt(kQueryOffset);
    QCOMPARE(CPlaybackStore::instance()->getQuery(id, &cond), 0);
    QCOMPARE(int(cond.pictureFlag), 1);
    QCOMPARE(int(cond.deviceFlag), deviceFlag);
    QCOMPARE(cond.recordKind, 9);
    QCOMPARE(cond.channel, c);
    answer({});
  }
  record = m_f.dm->getDevice(m_gate);
  record->DevFlag = kept;
  ReleaseDevice(record);
}

// Each ticked channel's answer in turn: the list shows the first channel
// that found something (and its text), the message "no picture" comes once
// and only when the whole search found nothing, and the list shows the same
// again when the operator asks for it.
void TstPlaybackDlg::nothingFoundIsToldOnceForTheWholeSearch_data() {
  QTest::addColumn<QList<int>>("found");  // entries of each ticked channel
  QTest::addColumn<int>("rows");
  QTest::addColumn<QString>("channel");
  QTest::addColumn<int>("tips");
  QTest::newRow("one channel, 35") << QList<int>{35} << 35 << "Gate:1" << 0;
  QTest::newRow("one channel, none") << QList<int>{0} << 0 << "Gate:1" << 1;
  QTest::newRow("35, then none") << QList<int>{35, 0} << 35 << "Gate:1" << 0;
  QTest::newRow("none, then 35") << QList<int>{0, 35} << 35 << "Gate:2" << 0;
  QTest::newRow("none, 4, 6") << QList<int>{0, 4, 6} << 4 << "Gate:2" << 0;
  QTest::newRow("3, 35") << QList<int>{3, 35} << 3 << "Gate:1" << 0;
  QTest::newRow("none, none") << QList<int>{0, 0} << 0 << "Gate:1" << 1;
  QTest::newRow("none, none, none") << QList<int>{0, 0, 0} << 0 << "Gate:1" << 1;
}

void TstPlaybackDlg::nothingFoundIsToldOnceForTheWholeSearch() {
  QFETCH(QList<int>, found);
  QFETCH(int, rows);
  QFETCH(QString, channel);
  QFETCH(int, tips);
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  CSearchResultFrame *list = m_dlg->SearchResult();
  page->PictureChoice()->click();
  for (int c = 0; c < found.size(); ++c) tick(m_gate, c);
  search();
  for (int c = 0; c < found.size(); ++c) {
    QList<RecordFileInfo> pictures;
    for (int i = 0; i < found[c]; ++i) {
      // A second long, so that the day line shows it: channel c at 08:00 + c hours.
      RecordFileInfo e = File(m_gate, c, At(13, 8 + c, 0, 10 * i), At(13, 8 + c, 0, 10 * i + 1));
      e.pictureFlag = 1;
      pictures << e;
    }
    answer(pictures);
  }
  QCoreApplication::processEvents();
  QVERIFY(page->SearchButton()->isEnabled());
  QCOMPARE(m_tips.shown.size(), tips);
  for (const auto &tip : m_tips.shown) QCOMPARE(tip.second, QStringLiteral("Tip.No Picture"));
  QCOMPARE(list->Table()->rowCount(), rows);
  QCOMPARE(list->ChannelText(), channel);
  // The day line shows the listed channel's pictures, and only those.
  const int listed = channel.section(QLatin1Char(':'), 1).toInt() - 1;
  for (int c = 0; c < found.size(); ++c) {
    const bool coloured = m_dlg->DayColours()[(8 + c) * 3600] != 0x80808080u;
    QCOMPARE(coloured, rows > 0 && c == listed);
  }
  // The Results button shows the list as it is; leaving the device source
  // and coming back asks the search for its result again.
  page->ResultButton()->click();
  QCoreApplication::processEvents();
  QVERIFY(list->isVisible());
  QCOMPARE(list->Table()->rowCount(), rows);
  list->SetQuerySource(1);
  list->SetQuerySource(0);
  QCoreApplication::processEvents();
  QCOMPARE(list->Table()->rowCount(), rows);
  list->hide();
}

// Pictures as the devices report them, each taken at one second (its end
// is its start), then a search for recordings. The list names its column
// after what it lists; a picture row gives the time it was taken, a
// recording row its span and size; the day line marks each picture's
// second and leaves the seconds between them grey.
void TstPlaybackDlg::picturesAreListedAndMarkedAtTheirSecond_data() {
  QTest::addColumn<bool>("pictures");
  QTest::addColumn<QString>("header");  // the language key of the column
  QTest::addColumn<QString>("row");
  QTest::addColumn<QList<int>>("marked");  // seconds after 08:00:00 coloured
  QTest::addColumn<QList<int>>("grey");    // and left grey
  QTest::newRow("pictures") << true << "Playback.Picture File"
                            << "08:00:00" << QList<int>{0, 10, 20} << QList<int>{-1, 1, 5, 11, 21};
  QTest::newRow("recordings after pictures")
      << false << "Playback.File"
      << "08:00:00---08:00:20(20000)" << QList<int>{0, 5, 19} << QList<int>{-1, 20};
}

void TstPlaybackDlg::picturesAreListedAndMarkedAtTheirSecond() {
  QFETCH(bool, pictures);
  QFETCH(QString, header);
  QFETCH(QString, row);
  QFETCH(QList<int>, marked);
  QFETCH(QList<int>, grey);
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  CSearchResultFrame *list = m_dlg->SearchResult();
  auto *column = list->findChild<QLabel *>("m_headerFile");
  QVERIFY(column);
  // Three pictures 10 s apart, or one recording of 20 s, from 08:00:00.
  const auto found = [this](bool picture) {
    QList<RecordFileInfo> entries;
    for (int i = 0; i < (picture ? 3 : 1); ++i) {
      const int32_t t = At(13, 8, 0, 10 * i);
      RecordFileInfo e = File(m_gate, 0, t, picture ? t : t + 20);
      e.pictureFlag = picture ? 1 : 0;
      e.recordType = picture ? 9 : 0;
      e.fileSize = 20000 + i;
      entries << e;
    }
    return entries;
  };
  tick(m_gate, 0);
  if (!pictures) {
    // The operator searched pictures first.
    page->PictureChoice()->click();
    search();
    answer(found(true));
    page->findChild<QRadioButton *>("m_radioRecord")->click();
  } else {
    page->PictureChoice()->click();
  }
  search();
  answer(found(pictures));
  QCOMPARE(column->text(), CInitLanguage::GetInstance()->GetString(header));
  QVERIFY(column->text() != CInitLanguage::GetInstance()->GetString(
                                pictures ? "Playback.File" : "Playback.Picture File"));
  QCOMPARE(list->Table()->item(0, 1)->text(), row);
  const int eight = 8 * 3600;
  for (int s : marked) QCOMPARE(m_dlg->DayColours()[eight + s], unsigned(qRgb(0, 255, 0)));
  for (int s : grey) QCOMPARE(m_dlg->DayColours()[eight + s], 0x80808080u);
}

// A search of the 13th lists a recording by its times; one that runs into
// another day gives both times with their dates (the year is in the query
// condition), so that it does not seem to end before it starts. The row's
// text fits its column.
void TstPlaybackDlg::rowsOfRecordingsOverMidnightCarryTheirDates_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<QString>("row");
  QTest::newRow("within the day") << At(13, 8, 0, 0) << At(13, 8, 30, 0)
                                  << "08:00:00---08:30:00(230400000)";
  QTest::newRow("to the day's last second")
      << At(13, 23, 0, 0) << At(13, 23, 59, 59) << "23:00:00---23:59:59(230400000)";
  QTest::newRow("into the next day")
      << At(13, 23, 30, 0) << At(14, 0, 40, 0) << "12.13 23:30:00---12.14 00:40:00(230400000)";
  QTest::newRow("to midnight") << At(13, 23, 0, 0) << At(14, 0, 0, 0)
                               << "12.13 23:00:00---12.14 00:00:00(230400000)";
  QTest::newRow("from the day before")
      << At(12, 23, 30, 0) << At(13, 0, 40, 0) << "12.12 23:30:00---12.13 00:40:00(230400000)";
}

void TstPlaybackDlg::rowsOfRecordingsOverMidnightCarryTheirDates() {
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(QString, row);
  CSearchResultFrame *list = m_dlg->SearchResult();
  tick(m_gate, 0);
  search();
  RecordFileInfo e = File(m_gate, 0, start, end);
  e.fileSize = 230400000;
  answer({e});
  QCOMPARE(list->Table()->rowCount(), 1);
  QTableWidgetItem *item = list->Table()->item(0, 1);
  QCOMPARE(item->text(), row);
  // In the client's font, which its style sheet sets.
  const QString style = LoadGlobalStyleSheet(QCoreApplication::applicationDirPath());
  QVERIFY(!style.isEmpty());
  list->setStyleSheet(style);
  list->show();
  QVERIFY(QTest::qWaitForWindowExposed(list));
  QCoreApplication::processEvents();
  const int needed = list->Table()->fontMetrics().horizontalAdvance(row);
  const int width = list->Table()->visualItemRect(item).width();
  QVERIFY2(width > needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
  list->hide();
  list->setStyleSheet(QString());
}

void TstPlaybackDlg::newSearchDropsTheOldAnswer() {
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  for (int c : {0, 1}) tick(m_gate, c);
  search();
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 1);
  const ModuleMessage old = m_host.of(BUS_PLAYBACK_QUERY).last();
  search();  // before the old answer
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 2);
  ModuleMessage request = old, reply = old;
  reply.kind = MESSAGE_REPLY;
  reply.result = 0;
  m_dlg->OnPlaybackNotice(&request, &reply);
  QCoreApplication::processEvents();
  // Dropped: no further query, no message, the button enabled again.
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 2);
  QVERIFY(m_tips.shown.isEmpty());
  QVERIFY(page->SearchButton()->isEnabled());
  // The new search goes on with its own answers.
  answer({File(m_gate, 0, At(13, 9, 0, 0), At(13, 9, 10, 0))});
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 3);
  QCOMPARE(m_dlg->SearchResult()->Table()->rowCount(), 1);
}

// A device picture chosen in the result list is fetched into the operator's
// folder by an absolute path, and its session asks to be shown when done.
void TstPlaybackDlg::devicePictureIsFetchedToAnAbsolutePathAndShownAfter() {
  Series_Play_Info_t series;
  series.nDevId = m_gate;
  series.nChannel = 1;
  series.bPicture = true;
  series.bShowOnly = true;
  series.fileList.push_back(File(m_gate, 1, At(13, 9, 0, 0), At(13, 9, 0, 0)));
  m_dlg->slot_StartFilePlayback(series);
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 1);
  QCOMPARE(starts[0].intAt(20), 2);  // a download by file
  const QString target = QString::fromLocal8Bit(reinterpret_cast<const char *>(&starts[0]) + 56);
  QVERIFY2(QFileInfo(target).isAbsolute(), qPrintable(target));
  QCOMPARE(target, QDir(m_f.dm->userFolder()).absoluteFilePath(QStringLiteral("tmp.jpg")));
  Series_Play_Info_t stored;
  QVERIFY(CPlaybackStore::instance()->copyFileSession(starts[0].intAt(kQueryOffset), &stored));
  QVERIFY(stored.bOpenAfterDownload);
}

// The answer was found current, then a new search started before the
// window moved on: the move on sees the new search and leaves it alone.
void TstPlaybackDlg::answerOfAnOldSearchDoesNotMoveTheNewOneOn() {
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  for (int c : {0, 1}) tick(m_gate, c);
  search();
  const int old = m_host.of(BUS_PLAYBACK_QUERY).last().intAt(kQueryOffset);
  search();
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 2);
  const int fresh = page->CurrentQueryId();
  QVERIFY(fresh != old);
  const bool movedOn = page->NextChannelQuery(old, 0).current;
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 2);
  QCOMPARE(page->CurrentQueryId(), fresh);
  QVERIFY(!movedOn);
  // The new search's first channel is answered and shown, then goes on.
  answer({File(m_gate, 0, At(13, 9, 0, 0), At(13, 9, 10, 0))});
  QCOMPARE(m_dlg->SearchResult()->Table()->rowCount(), 1);
  QCOMPARE(posted(BUS_PLAYBACK_QUERY), 3);
  QVERIFY(page->NextChannelQuery(page->CurrentQueryId(), 0).current);
}

void TstPlaybackDlg::rowsTwoAndFourPlayAsOneSeriesMovedOnAtItsEnd() {
  tick(m_gate, 0);
  search();
  QList<RecordFileInfo> files;
  for (int i = 0; i < 6; ++i) files << File(m_gate, 0, At(13, 8 + i, 0, 0), At(13, 8 + i, 5, 0));
  answer(files);
  CSearchResultFrame *list = m_dlg->SearchResult();
  QCOMPARE(list->Table()->rowCount(), 6);
  // The list holds copies: the store's answer going does not touch its rows.
  m_dlg->DevRecordSearch()->RemoveQueryResults();
  list->Table()->item(1, 0)->setCheckState(Qt::Checked);
  list->Table()->item(3, 0)->setCheckState(Qt::Checked);
  m_dlg->SearchResult()->show();
  list->PlayAllButton()->click();
  QVERIFY(!list->isVisible());
  QCOMPARE(posted(BUS_PLAYBACK_START), 1);
  const int id = m_host.of(BUS_PLAYBACK_START).last().intAt(16);
  Series_Play_Info_t session;
  QVERIFY(CPlaybackStore::instance()->copyFileSession(id, &session));
  QCOMPARE(int(session.fileList.size()), 2);
  QCOMPARE(session.fileList[0].startTime, files[1].startTime);
  QCOMPARE(session.fileList[1].startTime, files[3].startTime);
  QCOMPARE(session.nWndIndex, 0);
  QCOMPARE(session.nCurIndex, 0);
  QVERIFY(session.widgetToken != 0);

  ModuleMessage end;
  ClearModuleMessage(&end);
  end.code = UI_PLAYBACK_EVENT;
  end.kind = MESSAGE_NOTICE;
  end.setIntAt(16, 3);
  end.setIntAt(20, 0);
  end.setIntAt(40, id);
  end.setIntAt(44, 10000);
  m_dlg->OnPlaybackMessage(&end);
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 1);
  QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).last().intAt(40), 0);  // not for good
  QCOMPARE(posted(BUS_PLAYBACK_START), 2);
  QVERIFY(CPlaybackStore::instance()->copyFileSession(id, &session));
  QCOMPARE(session.nCurIndex, 1);
  QCOMPARE(m_f.context->playbackWndInfo(0)->tStart, files[3].startTime);
  // The end of the second file ends the series for good.
  m_dlg->OnPlaybackMessage(&end);
  QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).last().intAt(40), 1);
  QCOMPARE(posted(BUS_PLAYBACK_START), 2);
}

void TstPlaybackDlg::anotherTabStopsEverythingAndHidesTheWindow() {
  QSignalSpy pages(m_dlg.get(), &CPlayBackDlg::sig_changeMainPage);
  m_dlg->ShowPlaybackDlg(QRect(0, 0, 1046, 1000), false);
  tick(m_gate, 0);
  search();
  answer({File(m_gate, 0, At(13, 9, 0, 0), At(13, 10, 0, 0))});
  short h = 9, m = 30, s = 0;
  m_dlg->Panegrid()->SetTimerSliderPose(h, m, s);
  m_dlg->slot_StartTimePlayback();
  QCOMPARE(posted(BUS_PLAYBACK_START), 1);
  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 2);
  m_dlg->slot_btnClicked(1);  // Playback itself: nothing
  QVERIFY(m_dlg->isVisible());
  QCOMPARE(pages.count(), 0);
  m_dlg->slot_btnClicked(0);
  QVERIFY(!m_dlg->isVisible());
  QCOMPARE(pages.count(), 1);
  QCOMPARE(pages.first().first().toInt(), 0);
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 1);
  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
}

void TstPlaybackDlg::downloadMarkerReplacesTheGridAndBack() {
  m_dlg->ShowPlaybackDlg(QRect(0, 0, 1046, 1000), false);
  m_dlg->ToolBox()->setCurrentItem(2);
  QVERIFY(!m_dlg->Panegrid()->isVisible());
  m_dlg->ToolBox()->setCurrentItem(0);
  QVERIFY(m_dlg->Panegrid()->isVisible());
}

// The window's own title bar: its three buttons in the skin's sizes, in
// view at the top-right corner.
void TstPlaybackDlg::titleBarShowsItsButtonsAtTheRight() {
  m_dlg->ShowPlaybackDlg(QRect(0, 0, 1046, 1000), false);
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
  auto *close = m_dlg->findChild<CPictureButton *>(QStringLiteral("closeBtn"));
  auto *max = m_dlg->findChild<CPictureButton *>(QStringLiteral("maxBtn"));
  QVERIFY(close && max);
  const QSize single(m_f.context->m_sysButtonSingleWidth, m_f.context->m_sysButtonSingleHeight);
  QVERIFY(single.width() > 0 && single.height() > 0);
  for (CPictureButton *b : {close, max}) {
    QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
    QCOMPARE(b->size(), single);
    const QRect shown(b->mapTo(m_dlg.get(), QPoint(0, 0)), b->size());
    QVERIFY2(m_dlg->rect().contains(shown), qPrintable(b->objectName()));
    QVERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(b->objectName()));
  }
  // The close picture (a light cross) shows over the dark strip.
  const QImage shown = close->grab().toImage();
  QVERIFY(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)).lightness() > 150);
  const QPoint closeAt = close->mapTo(m_dlg.get(), QPoint(close->width(), 0));
  QVERIFY2(m_dlg->width() - closeAt.x() < 8, qPrintable(QString::number(closeAt.x())));
}

// A list longer than its view gets the table's vertical scroll bar; the
// columns still fit across, so no horizontal bar shows under them.
void TstPlaybackDlg::longResultListScrollsOnlyDownward() {
  CSearchResultFrame *list = m_dlg->SearchResult();
  tick(m_gate, 0);
  search();
  QList<RecordFileInfo> files;
  for (int i = 0; i < 24; ++i) files << File(m_gate, 0, At(13, i, 0, 0), At(13, i, 59, 59));
  answer(files);
  QCOMPARE(list->Table()->rowCount(), 24);
  list->show();
  QVERIFY(QTest::qWaitForWindowExposed(list));
  QTRY_VERIFY(list->Table()->verticalScrollBar()->isVisible());
  auto *area = list->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
  QVERIFY(area);
  QCoreApplication::processEvents();
  QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
  for (QScrollBar *bar : {area->horizontalScrollBar(), list->Table()->horizontalScrollBar()})
    QVERIFY(!bar->isVisible());
}

namespace {
ModuleMessage Position(int session, int kind, int value) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = UI_PLAYBACK_EVENT;
  m.kind = MESSAGE_NOTICE;
  m.setIntAt(16, 3);
  m.setIntAt(20, kind);
  m.setIntAt(40, session);
  m.setIntAt(44, value);
  return m;
}

constexpr int kFails = 0;
constexpr int kLeaves = 10;
constexpr int kDeleted = 20;
constexpr int kStops = 30;
constexpr int kCloses = 40;
constexpr int kEnds = 50;
constexpr int kRefused = 60;  // the engine refuses the pane's start
constexpr int kOffline = 70;  // the device's login is lost (before its drop is told)
constexpr int kLater = 80;    // a minute passes
constexpr int kSeekRefused = 90;  // the engine refuses the restart of the pane's seek

// Notice 7 telling that the playback `session` failed.
ModuleMessage Fault(int session, int kind) {
  ModuleMessage m = Position(session, kind, 0);
  m.setIntAt(16, 7);
  return m;
}
}  // namespace

void TstPlaybackDlg::positionReportsWaitTwoSecondsAfterASeek() {
  CManualClock clock(At(13, 12, 0, 0) * qint64(1000));
  m_dlg->SetClock(&clock);
  QSignalSpy poses(m_dlg.get(), &CPlayBackDlg::sig_wndPose);
  Series_Play_Info_t series;
  series.nDevId = m_gate;
  series.fileList.push_back(File(m_gate, 0, At(13, 9, 0, 0), At(13, 9, 10, 0)));
  m_dlg->slot_StartFilePlayback(series);
  const int id = m_host.of(BUS_PLAYBACK_START).last().intAt(16);
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(0);
  wnd->tSeek = int32_t(clock.steadySeconds());  // a seek just now
  // A time sync steps the wall clock back: the two seconds still pass.
  clock.stepWall(-3600 * 1000LL);
  ModuleMessage report = Position(id, 0, 500);
  m_dlg->OnPlaybackMessage(&report);
  QCOMPARE(poses.count(), 0);
  clock.advance(2000);
  m_dlg->OnPlaybackMessage(&report);
  QCOMPARE(poses.count(), 0);
  clock.advance(1000);
  m_dlg->OnPlaybackMessage(&report);
  QCOMPARE(poses.count(), 1);
  QCOMPARE(poses.first().at(1).toULongLong(), 500ull);
  QCOMPARE(wnd->tSeek, 0);
  // A report of a playback the window no longer carries is ignored.
  ModuleMessage other = Position(id + 1000, 0, 600);
  m_dlg->OnPlaybackMessage(&other);
  QCOMPARE(poses.count(), 1);
  m_dlg->SetClock(nullptr);
}

void TstPlaybackDlg::seekAnswerFollowsTheEngine_data() {
  QTest::addColumn<int>("result");
  QTest::addColumn<bool>("carried");  // the window still carries the sought playback
  QTest::addColumn<int>("state");
  QTest::addColumn<int>("speed");
  QTest::addColumn<int>("status");
  QTest::addColumn<int>("stops");  // stop requests posted
  QTest::newRow("seek done") << 0 << true << 2 << 1024 << 1 << 0;
  // A restart-seek stops the channel first: a failed one leaves it stopped.
  QTest::newRow("seek failed") << -1 << true << 0 << 1024 << 0 << 1;
  QTest::newRow("done, window taken since") << 0 << false << 2 << 2048 << 2 << 0;
  QTest::newRow("failed, window taken since") << -1 << false << 2 << 2048 << 2 << 0;
}

void TstPlaybackDlg::seekAnswerFollowsTheEngine() {
  QFETCH(int, result);
  QFETCH(bool, carried);
  QFETCH(int, state);
  QFETCH(int, speed);
  QFETCH(int, status);
  QFETCH(int, stops);
  constexpr int kWnd = 3;
  Time_Play_Info_t session;
  std::memset(&session, 0, sizeof session);
  session.nDevId = m_gate;
  session.nStartTime = At(13, 0, 0, 0);
  session.nPlayTime = At(13, 8, 0, 0);
  session.nEndTime = At(13, 23, 59, 59);
  session.nWndIndex = kWnd;
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  QVERIFY(handle->StartTimePlayback(&session));
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWnd);
  const int sought = session.nReqId;
  {
    CPlayWndInfo::Guard guard(wnd);
    wnd->nSpeed = 2048;
    wnd->nPlayStatus = 2;
    wnd->bStartPending = true;
    if (!carried) wnd->nPlayID = sought + 1000;
  }
  m_host.posted.clear();
  ModuleMessage request;
  ClearModuleMessage(&request);
  request.code = BUS_PLAYBACK_SEEK;
  request.setIntAt(16, sought);
  request.setIntAt(20, CPlaybackHandle::kPlayTime);
  request.setIntAt(28, -1);
  request.setIntAt(48, kWnd);
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = result;
  m_dlg->OnPlaybackNotice(&request, &reply);
  QCOMPARE(wnd->nState, state);
  QCOMPARE(wnd->nSpeed, speed);
  QCOMPARE(wnd->nPlayStatus, status);
  QCOMPARE(wnd->bStartPending, carried ? false : true);
  QCOMPARE(posted(BUS_PLAYBACK_STOP), stops);
  if (stops) QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).last().intAt(16), sought);
  // Pane 0 is never touched by another pane's answer.
  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
  handle->StopAllWindows();
}

// Nine channels in step: every pane is paused, the time line is sought
// (one seek per pane, answered each), then play and faster are pressed.
// After each step every pane agrees.
void TstPlaybackDlg::syncPanesStayInStepThroughPauseSeekResumeAndFaster() {
  constexpr int kPanes = CPlaybackHandle::kWindows;
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  handle->StartTimePlaybackAll(
      InStep(m_wide, kPanes, At(13, 0, 0, 0), At(13, 8, 3, 0), At(13, 23, 59, 59)));
  QVERIFY(handle->SyncMode());
  int ids[kPanes];
  for (int i = 0; i < kPanes; ++i) {
    ids[i] = m_f.context->playbackWndInfo(i)->nPlayID;
    QVERIFY(ids[i] != 0);
  }
  auto states = [this] {
    QList<int> out;
    for (int i = 0; i < kPanes; ++i) out << m_f.context->playbackWndInfo(i)->nPlayStatus;
    return out;
  };
  auto speeds = [this] {
    QList<int> out;
    for (int i = 0; i < kPanes; ++i) out << m_f.context->playbackWndInfo(i)->nSpeed;
    return out;
  };
  auto all = [](int value) { return QVector<int>(kPanes, value).toList(); };

  m_dlg->slot_BtnClicked(0, BTN_PLAY_PAUSE);
  QCOMPARE(states(), all(2));

  m_host.posted.clear();
  m_dlg->slot_SeekTimePlayback(0);
  const QList<ModuleMessage> seeks = m_host.of(BUS_PLAYBACK_SEEK);
  QCOMPARE(seeks.size(), kPanes);
  acceptPosted(BUS_PLAYBACK_SEEK);
  // The engine restarted every channel: all play at normal speed.
  QCOMPARE(states(), all(1));
  QCOMPARE(speeds(), all(1024));
  // Each seek named the pane that carries it.
  for (const ModuleMessage &seek : seeks) {
    const int wnd = seek.intAt(48);
    QVERIFY(wnd >= 0 && wnd < kPanes);
    QCOMPARE(seek.intAt(16), ids[wnd]);
    QCOMPARE(seek.intAt(28), -1);
  }

  m_dlg->slot_BtnClicked(4, BTN_PLAY_PAUSE);
  QCOMPARE(states(), all(2));
  m_dlg->slot_BtnClicked(4, BTN_PLAY_PAUSE);
  QCOMPARE(states(), all(1));
  for (const ModuleMessage &pause : m_host.of(BUS_PLAYBACK_PAUSE).mid(0, kPanes))
    QCOMPARE(pause.intAt(40), 1);

  // Faster goes to every pane (a pane still marked paused is skipped).
  m_host.posted.clear();
  m_dlg->slot_BtnClicked(2, BTN_FAST);
  QSet<int> faster;
  for (const ModuleMessage &speed : m_host.of(BUS_PLAYBACK_SPEED)) faster.insert(speed.intAt(16));
  QCOMPARE(faster.size(), kPanes);
  for (int id : ids) QVERIFY(faster.contains(id));
  handle->StopAllWindows();
}

void TstPlaybackDlg::decodePasswordTextOnlyOnAWindowInUse() {
  QSignalSpy texts(m_dlg.get(), &CPlayBackDlg::sig_SetWndMessage);
  m_f.context->playbackWndInfo(4)->nState = 2;
  m_dlg->SetPlaybackWndMessage(4, QStringLiteral("wrong password"));
  m_dlg->SetPlaybackWndMessage(5, QStringLiteral("wrong password"));
  QCOMPARE(texts.count(), 2);
  QCOMPARE(texts[0].at(1).toString(), QStringLiteral("wrong password"));
  QCOMPARE(texts[1].at(1).toString(), QString());
}

// Two channels in step reach the end of their range one after the other:
// synchronous play ends with the last, so a double click on the line
// starts anew, and the freed active pane keeps the searched day on it.
void TstPlaybackDlg::syncPlayEndsWithItsLastPaneAndTheDayStaysOnTheLine() {
  tick(m_gate, 0);
  search();
  answer({File(m_gate, 0, At(13, 8, 0, 0), At(13, 9, 0, 0))});
  QCoreApplication::processEvents();
  // The day line (its widget carries the name the skin addresses).
  auto *dayLine = static_cast<CTimerSlider *>(m_dlg->findChild<QWidget *>("m_dayWidget"));
  QVERIFY(dayLine);
  const int atHalfPastEight = 8 * 3600 + 1800;
  const QRgb recorded = dayLine->Bar()->Colors()[atHalfPastEight];
  QVERIFY(recorded != 0x80808080u);

  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  handle->StartTimePlaybackAll(
      InStep(m_gate, 2, At(13, 8, 0, 0), At(13, 8, 30, 0), At(13, 9, 0, 0)));
  QVERIFY(handle->SyncMode());
  const int first = m_f.context->playbackWndInfo(0)->nPlayID;
  const int second = m_f.context->playbackWndInfo(1)->nPlayID;
  m_host.posted.clear();
  ModuleMessage end = Position(first, CPlaybackHandle::kPlayTime, At(13, 9, 0, 0));
  m_dlg->OnPlaybackMessage(&end);
  QVERIFY(handle->SyncMode());
  end = Position(second, CPlaybackHandle::kPlayTime, At(13, 9, 0, 0));
  m_dlg->OnPlaybackMessage(&end);
  QVERIFY(!handle->SyncMode());
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 2);
  acceptPosted(BUS_PLAYBACK_STOP);
  QCoreApplication::processEvents();
  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
  QCOMPARE(dayLine->Bar()->Colors()[atHalfPastEight], recorded);
}

namespace {
QStringList g_traced;
void KeepRecordTraces(QtMsgType, const QMessageLogContext &context, const QString &text) {
  if (context.category && QByteArray(context.category) == "zorv.ui.record") g_traced << text;
}
QLoggingCategory::CategoryFilter g_otherFilter = nullptr;
// The window's debug traces on, whatever the environment's rules say.
void RecordDebugOn(QLoggingCategory *category) {
  if (g_otherFilter) g_otherFilter(category);
  if (qstrcmp(category->categoryName(), "zorv.ui.record") == 0)
    category->setEnabled(QtDebugMsg, true);
}
// The window's debug traces kept in g_traced while it lives.
struct RecordTraces {
  RecordTraces() : previous(qInstallMessageHandler(KeepRecordTraces)) {
    g_traced.clear();
    g_otherFilter = QLoggingCategory::installFilter(RecordDebugOn);
  }
  ~RecordTraces() {
    QLoggingCategory::installFilter(g_otherFilter);
    qInstallMessageHandler(previous);
  }
  QtMessageHandler previous;
};
}  // namespace

void TstPlaybackDlg::faultOfAPaneInStepStopsThemAllAndNamesItsDevice_data() {
  // What befalls the panes, in order: kFails + pane, the playback of the
  // pane fails; kLeaves + pane, the pane's device drops out of the tree.
  QTest::addColumn<QList<int>>("events");
  QTest::addColumn<QString>("told");
  QTest::newRow("Wide's pane fails") << QList<int>{kFails + 1} << "Wide";
  QTest::newRow("Gate's pane fails") << QList<int>{kFails + 0} << "Gate";
  QTest::newRow("both fail, Wide's first") << QList<int>{kFails + 1, kFails + 0} << "Wide";
  QTest::newRow("Wide drops, then fails") << QList<int>{kLeaves + 1, kFails + 1} << "Wide";
  QTest::newRow("Wide fails, then drops") << QList<int>{kFails + 1, kLeaves + 1} << "Wide";
  QTest::newRow("Gate drops") << QList<int>{kLeaves + 0} << "Gate";
  // Wide's start, still on its way when Wide drops, is refused.
  QTest::newRow("Wide's start refused, then Wide drops")
      << QList<int>{kRefused + 1, kLeaves + 1} << "Wide";
  QTest::newRow("Wide drops, then its start refused")
      << QList<int>{kLeaves + 1, kRefused + 1} << "Wide";
  // The drop stops the panes; the refusal of Wide's start, on its way
  // before that stop, comes after the tell.
  QTest::newRow("Wide offline and dropped, then its start refused")
      << QList<int>{kOffline + 1, kLeaves + 1, kRefused + 1} << "Wide";
}

// Gate and Wide play in step and one device's playback fails (its device
// dropped, or it sent nothing), or the device drops out of the tree: the
// healthy pane stops too, as when a device leaves the tree, and the
// operator is told once whose fault it was, whichever way came first.
void TstPlaybackDlg::faultOfAPaneInStepStopsThemAllAndNamesItsDevice() {
  QFETCH(QList<int>, events);
  QFETCH(QString, told);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  QList<Time_Play_Info_t> sessions =
      InStep(m_gate, 1, At(13, 8, 0, 0), At(13, 8, 30, 0), At(13, 9, 0, 0)) +
      InStep(m_wide, 1, At(13, 8, 0, 0), At(13, 8, 30, 0), At(13, 9, 0, 0));
  sessions[1].nWndIndex = 1;
  handle->StartTimePlaybackAll(sessions);
  QVERIFY(handle->SyncMode());
  const int ids[] = {m_f.context->playbackWndInfo(0)->nPlayID,
                     m_f.context->playbackWndInfo(1)->nPlayID};
  const int devices[] = {m_gate, m_wide};
  QVERIFY(ids[0] != 0 && ids[1] != 0);
  QMap<int, ModuleMessage> refused;
  int stops = 2;
  for (const ModuleMessage &start : m_host.of(BUS_PLAYBACK_START)) {
    const int pane = start.intAt(CPlaybackHandle::kSessionOffset) == ids[0] ? 0 : 1;
    if (!events.contains(kRefused + pane)) {
      AnswerPosted(m_dlg.get(), start);
      continue;
    }
    refused[pane] = start;
    // Refused before anything stopped it, its pane has nothing to stop.
    if (events.indexOf(kRefused + pane) == 0) --stops;
  }
  m_host.posted.clear();
  m_tips.shown.clear();
  for (int event : events) {
    if (event >= kOffline) {
      m_f.dm->setLoginState(devices[event - kOffline], 1);
      continue;
    }
    if (event >= kRefused) {
      AnswerPosted(m_dlg.get(), refused[event - kRefused], -1);
      continue;
    }
    if (event >= kLeaves) {
      m_dlg->slot_DelGroupDev(devices[event - kLeaves], 1, 1);
      continue;
    }
    ModuleMessage fault = Fault(ids[event - kFails], CPlaybackHandle::kPlayTime);
    m_dlg->OnPlaybackMessage(&fault);
    // The reply thread's fault is judged on the window's thread.
    for (int hop = 0; hop < 2; ++hop) QCoreApplication::processEvents();
  }
  QVERIFY(!handle->SyncMode());
  QCOMPARE(posted(BUS_PLAYBACK_STOP), stops);
  acceptPosted(BUS_PLAYBACK_STOP);
  QCoreApplication::processEvents();
  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
  QCOMPARE(m_f.context->playbackWndInfo(1)->nState, 0);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().first, QStringLiteral("System.Prompt"));
  QCOMPARE(m_tips.shown.first().second,
           CInitLanguage::GetInstance()->GetString(QStringLiteral(
               "Tip.The panes playing in step were stopped, as the playback of this device "
               "failed:")) +
               QLatin1Char('\n') + told);
}

void TstPlaybackDlg::failedPlaybackOfItsOwnIsToldOnceNamingItsDevice_data() {
  // What befalls the pane, in order.
  QTest::addColumn<bool>("byTime");
  QTest::addColumn<QList<int>>("events");
  QTest::addColumn<bool>("told");
  for (bool byTime : {false, true}) {
    const QByteArray kind = byTime ? "time: " : "file: ";
    const auto row = [&kind](const char *name) -> QTestData & {
      return QTest::newRow(kind + name);
    };
    row("fault once") << byTime << QList<int>{kFails} << true;
    row("fault twice") << byTime << QList<int>{kFails, kFails} << true;
    row("drop, then fault") << byTime << QList<int>{kLeaves, kFails} << true;
    row("fault, then drop") << byTime << QList<int>{kFails, kLeaves} << true;
    row("device deleted, then fault") << byTime << QList<int>{kDeleted, kFails} << false;
    row("stopped by the operator, then fault") << byTime << QList<int>{kStops, kFails} << false;
    row("window closed, then fault") << byTime << QList<int>{kCloses, kFails} << false;
  }
  QTest::newRow("time: its end, then fault") << true << QList<int>{kEnds, kFails} << false;
  // The start still on its way when the device drops: the engine refuses
  // it, and that refusal may free the pane before the drop reaches the
  // window, or after.
  for (bool byTime : {false, true}) {
    const QByteArray kind = byTime ? "time: " : "file: ";
    const auto row = [&kind](const char *name) -> QTestData & {
      return QTest::newRow(kind + name);
    };
    row("start refused, then drop") << byTime << QList<int>{kRefused, kLeaves} << true;
    row("offline, start refused, then drop")
        << byTime << QList<int>{kOffline, kRefused, kLeaves} << true;
    row("drop, then start refused") << byTime << QList<int>{kLeaves, kRefused} << true;
    row("offline, drop, then start refused")
        << byTime << QList<int>{kOffline, kLeaves, kRefused} << true;
    row("start refused, device stays") << byTime << QList<int>{kRefused} << false;
    row("start refused, drop a minute later")
        << byTime << QList<int>{kRefused, kLater, kLeaves} << false;
    row("start refused, device deleted") << byTime << QList<int>{kRefused, kDeleted} << false;
    row("seek refused, then drop") << byTime << QList<int>{kSeekRefused, kLeaves} << true;
    row("seek refused, device stays") << byTime << QList<int>{kSeekRefused} << false;
  }
}

// A pane's own playback (by time, or a series of two files) fails, its
// device lost or sending nothing, or the device drops out of the tree: the
// pane is freed, a series goes on to no next file, and the operator is told
// once which device's playback failed, whichever came first. Nothing is told
// for a device the operator deleted, nor after a stop, the end or a close.
void TstPlaybackDlg::failedPlaybackOfItsOwnIsToldOnceNamingItsDevice() {
  QFETCH(bool, byTime);
  QFETCH(QList<int>, events);
  QFETCH(bool, told);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  const int porch = showPorch();
  QVERIFY(porch > 0);
  const int32_t start = At(13, 8, 0, 0), end = At(13, 9, 0, 0);
  if (byTime) {
    Time_Play_Info_t session = InStep(porch, 1, start, start, end).first();
    QVERIFY(handle->StartTimePlayback(&session));
  } else {
    Series_Play_Info_t series;
    series.nDevId = porch;
    series.nWndIndex = 0;
    series.fileList.push_back(File(porch, 0, start, start + 1800));
    series.fileList.push_back(File(porch, 0, start + 1800, end));
    QVERIFY(handle->StartFilePlayback(&series));
  }
  CPlayWndInfo *pane = m_f.context->playbackWndInfo(0);
  const int id = pane->nPlayID;
  const int kind = byTime ? CPlaybackHandle::kPlayTime : CPlaybackHandle::kPlayFile;
  QVERIFY(id != 0 && !handle->SyncMode());
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 1);
  // A start to be refused is still on its way.
  if (!events.contains(kRefused)) acceptPosted(BUS_PLAYBACK_START);
  QCoreApplication::processEvents();
  m_host.posted.clear();
  m_tips.shown.clear();
  CManualClock clock(qint64(start) * 1000);
  m_dlg->SetClock(&clock);
  // Each stop of the pane's playback is posted once; a refused start
  // frees the pane with nothing to stop.
  int stops = 0;
  bool carried = true;
  for (int event : events) {
    ModuleMessage notice = Fault(id, kind);
    if (event == kRefused) {
      AnswerPosted(m_dlg.get(), starts.first(), -1);
      carried = false;
    } else if (event != kOffline && event != kLater && carried) {
      ++stops;
      carried = false;
    }
    if (event == kSeekRefused) {
      QVERIFY(handle->SeekWindow(0, 500));
      AnswerPosted(m_dlg.get(), m_host.of(BUS_PLAYBACK_SEEK).last(), -1);
    } else if (event == kOffline) {
      m_f.dm->setLoginState(porch, 1);
    } else if (event == kLater) {
      clock.advance(60 * 1000);
    } else if (event == kDeleted) {
      m_f.dm->deleteDevice(porch);
      m_dlg->slot_DelGroupDev(porch, 1, 3);
    } else if (event == kLeaves) {
      m_dlg->slot_DelGroupDev(porch, 1, 1);
    } else if (event == kStops) {
      m_dlg->slot_BtnClicked(0, BTN_STOP);
    } else if (event == kCloses) {
      QVERIFY(QMetaObject::invokeMethod(m_dlg.get(), "on_closeBtn_clicked"));
    } else if (event == kEnds) {
      notice = Position(id, kind, end);
    }
    if (event == kFails || event == kEnds) m_dlg->OnPlaybackMessage(&notice);
    // The reply thread's stop is queued to the window, and its prompt after.
    for (int hop = 0; hop < 2; ++hop) QCoreApplication::processEvents();
  }
  m_dlg->SetClock(nullptr);
  QCOMPARE(pane->nState, 0);
  QCOMPARE(posted(BUS_PLAYBACK_STOP), stops);
  QCOMPARE(posted(BUS_PLAYBACK_START), 0);
  const QString said = m_tips.shown.isEmpty() ? QString() : m_tips.shown.first().second;
  QVERIFY2(m_tips.shown.size() == (told ? 1 : 0),
           qPrintable(QStringLiteral("%1 prompt(s): %2").arg(m_tips.shown.size()).arg(said)));
  if (told) {
    QCOMPARE(m_tips.shown.first().first, QStringLiteral("System.Prompt"));
    QCOMPARE(said, CInitLanguage::GetInstance()->GetString(
                       QStringLiteral("Tip.The playback of this device failed:")) +
                       QStringLiteral("\nPorch"));
  }
  m_dlg.reset();
  m_f.dm->deleteDevice(porch);
}

int TstPlaybackDlg::showPorch() {
  const int porch = m_f.addDevice("Porch", 2, 9);
  if (porch <= 0) return 0;
  m_dlg->slot_InsertDev(porch, 0);
  m_dlg->show();
  return porch;
}

// Two panes of one device: one plays, the other's start is refused as the
// device drops. The drop stops the playing pane and tells it; the refused
// start that came with the same drop is not told a second time.
void TstPlaybackDlg::dropTellsAPlayingPaneAndARefusedStartOnce() {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  const int porch = showPorch();
  QVERIFY(porch > 0);
  const int32_t start = At(13, 8, 0, 0), end = At(13, 9, 0, 0);
  Time_Play_Info_t first = InStep(porch, 1, start, start, end).first();
  QVERIFY(handle->StartTimePlayback(&first));
  acceptPosted(BUS_PLAYBACK_START);
  m_host.posted.clear();
  Time_Play_Info_t second = InStep(porch, 2, start, start, end).first();
  second.nWndIndex = 1;
  QVERIFY(handle->StartTimePlayback(&second));
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 1);
  QVERIFY(!handle->SyncMode());
  m_host.posted.clear();
  m_tips.shown.clear();
  AnswerPosted(m_dlg.get(), starts.first(), -1);
  QCOMPARE(m_f.context->playbackWndInfo(1)->nState, 0);
  m_f.dm->setLoginState(porch, 1);
  m_dlg->slot_DelGroupDev(porch, 1, 1);
  for (int hop = 0; hop < 3; ++hop) QCoreApplication::processEvents();
  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
  const QString said = m_tips.shown.isEmpty() ? QString() : m_tips.shown.last().second;
  QVERIFY2(m_tips.shown.size() == 1,
           qPrintable(QStringLiteral("%1 prompt(s): %2").arg(m_tips.shown.size()).arg(said)));
  QCOMPARE(said, CInitLanguage::GetInstance()->GetString(
                     QStringLiteral("Tip.The playback of this device failed:")) +
                     QStringLiteral("\nPorch"));
  m_dlg.reset();
  m_f.dm->deleteDevice(porch);
}

namespace {
constexpr int kRestarts = 100;  // the pane plays anew (a later, separate playback)
// The pane is asked to play anew, and the engine refuses that start.
constexpr int kRestartRefused = 110;
}  // namespace

void TstPlaybackDlg::oneFailureOfADeviceIsToldOnceForAllItsPanes_data() {
  // What befalls Porch's two panes (0 and 1, each playing on its own), in
  // order: kFails + pane, the pane's playback fails; kLeaves, Porch drops out
  // of the tree; kRefused + pane, the pane's start, still on its way, is
  // refused; kOffline, Porch's login is lost; kRestarts + pane, the pane
  // plays anew.
  QTest::addColumn<QList<int>>("events");
  QTest::addColumn<int>("told");
  QTest::newRow("drop") << QList<int>{kLeaves} << 1;
  QTest::newRow("both fail") << QList<int>{kFails + 0, kFails + 1} << 1;
  QTest::newRow("one fails, then drop") << QList<int>{kFails + 1, kLeaves} << 1;
  QTest::newRow("drop, then both fail") << QList<int>{kLeaves, kFails + 0, kFails + 1} << 1;
  QTest::newRow("pane 0's start refused, offline, drop")
      << QList<int>{kRefused + 0, kOffline, kLeaves} << 1;
  QTest::newRow("offline, pane 0's start refused") << QList<int>{kOffline, kRefused + 0} << 1;
  QTest::newRow("one fails, plays anew and fails again")
      << QList<int>{kFails + 0, kRestarts + 0, kFails + 0} << 2;
  // A start asked for after the failure was told, and refused as the
  // device is lost, is a failure of its own.
  QTest::newRow("one fails, offline, asked anew and refused")
      << QList<int>{kFails + 0, kOffline, kRestartRefused + 0} << 2;
}

// One fault or drop of a device is told once, however many of its panes it
// stops, whichever way reached the window first; a later playback that
// fails again is a failure of its own, told again.
void TstPlaybackDlg::oneFailureOfADeviceIsToldOnceForAllItsPanes() {
  QFETCH(QList<int>, events);
  QFETCH(int, told);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  const int porch = showPorch();
  QVERIFY(porch > 0);
  const int32_t start = At(13, 8, 0, 0), end = At(13, 9, 0, 0);
  QList<ModuleMessage> starts;
  bool refuseNext = false;  // the next start is left for the test to refuse
  const auto play = [&](int pane) {
    Time_Play_Info_t session = InStep(porch, 1, start, start, end).first();
    session.nChannel = pane;
    session.nWndIndex = pane;
    m_host.posted.clear();
    QVERIFY(handle->StartTimePlayback(&session));
    starts = m_host.of(BUS_PLAYBACK_START);
    QCOMPARE(starts.size(), 1);
    if (!events.contains(kRefused + pane) && !refuseNext) acceptPosted(BUS_PLAYBACK_START);
  };
  QMap<int, ModuleMessage> onTheirWay;
  for (int pane : {0, 1}) {
    play(pane);
    if (QTest::currentTestFailed()) return;
    onTheirWay[pane] = starts.first();
  }
  QVERIFY(!handle->SyncMode());
  QCoreApplication::processEvents();
  m_host.posted.clear();
  m_tips.shown.clear();
  CManualClock clock(qint64(start) * 1000);
  m_dlg->SetClock(&clock);
  for (int event : events) {
    if (event >= kRestartRefused) {
      const int pane = event - kRestartRefused;
      refuseNext = true;
      play(pane);
      refuseNext = false;
      if (QTest::currentTestFailed()) break;
      AnswerPosted(m_dlg.get(), starts.first(), -1);
    } else if (event >= kRestarts) {
      play(event - kRestarts);
      if (QTest::currentTestFailed()) break;
    } else if (event >= kOffline) {
      m_f.dm->setLoginState(porch, 1);
    } else if (event >= kRefused) {
      AnswerPosted(m_dlg.get(), onTheirWay[event - kRefused], -1);
    } else if (event >= kLeaves) {
      m_dlg->slot_DelGroupDev(porch, 1, 1);
    } else {
      const int pane = event - kFails;
      ModuleMessage fault =
          Fault(m_f.context->playbackWndInfo(pane)->nPlayID, CPlaybackHandle::kPlayTime);
      m_dlg->OnPlaybackMessage(&fault);
    }
    // The reply thread's stop is queued to the window, and its prompt after.
    for (int hop = 0; hop < 3; ++hop) QCoreApplication::processEvents();
  }
  m_dlg->SetClock(nullptr);
  const QString said = m_tips.shown.isEmpty() ? QString() : m_tips.shown.last().second;
  QVERIFY2(m_tips.shown.size() == told,
           qPrintable(QStringLiteral("%1 prompt(s): %2").arg(m_tips.shown.size()).arg(said)));
  for (const auto &shown : qAsConst(m_tips.shown))
    QCOMPARE(shown.second, CInitLanguage::GetInstance()->GetString(
                               QStringLiteral("Tip.The playback of this device failed:")) +
                               QStringLiteral("\nPorch"));
  m_dlg.reset();
  m_f.dm->deleteDevice(porch);
}

namespace {
QThread *g_toldOn = nullptr;  // the thread that logged the group's stop
QtMessageHandler g_before = nullptr;
void NoteToldThread(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (text.contains(QLatin1String("the panes in step were stopped"))) g_toldOn = QThread::currentThread();
  g_before(type, context, text);
}
}  // namespace

// The fault of a pane in step comes on the reply thread: the panes stop,
// and what the window tells (and notes as told) is done on its own thread.
void TstPlaybackDlg::faultOfAPaneInStepFromTheReplyThreadIsJudgedOnTheWindowsThread() {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  QList<Time_Play_Info_t> sessions =
      InStep(m_gate, 1, At(13, 8, 0, 0), At(13, 8, 30, 0), At(13, 9, 0, 0)) +
      InStep(m_wide, 1, At(13, 8, 0, 0), At(13, 8, 30, 0), At(13, 9, 0, 0));
  sessions[1].nWndIndex = 1;
  handle->StartTimePlaybackAll(sessions);
  acceptPosted(BUS_PLAYBACK_START);
  QVERIFY(handle->SyncMode());
  m_host.posted.clear();
  m_tips.shown.clear();
  ModuleMessage fault = Fault(m_f.context->playbackWndInfo(1)->nPlayID, CPlaybackHandle::kPlayTime);
  g_toldOn = nullptr;
  g_before = qInstallMessageHandler(NoteToldThread);
  std::thread replyThread([this, &fault] { m_dlg->OnPlaybackMessage(&fault); });
  replyThread.join();
  for (int hop = 0; hop < 3; ++hop) QCoreApplication::processEvents();
  qInstallMessageHandler(g_before);
  QVERIFY(!handle->SyncMode());
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 2);
  QCOMPARE(m_tips.shown.size(), 1);
  QVERIFY2(m_tips.shown.first().second.endsWith(QStringLiteral("\nWide")),
           qPrintable(m_tips.shown.first().second));
  QVERIFY2(g_toldOn == QThread::currentThread(), "the stop was told on the reply thread");
}

// The checks click the channel boxes where the window's trace puts them.
// Expanding a device whose channels overflow the tree brings the scroll bar
// after the rows are laid out, and the boxes move left by its width: the
// last trace shows them where they end up.
void TstPlaybackDlg::channelBoxTraceFollowsTheScrollBarAnExpansionAdds() {
  RecordTraces traces;
  m_dlg->ShowPlaybackDlg(QRect(0, 0, 1046, 1000), false);
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
  QTreeWidget *tree = m_dlg->DevRecordSearch()->Tree();
  QTreeWidgetItem *wide = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (CChannelTree::KindOf(*it) == 1 && CChannelTree::IdOf(*it) == m_wide) wide = *it;
  QVERIFY(wide);
  QTRY_VERIFY(!g_traced.isEmpty());
  QVERIFY(!tree->verticalScrollBar()->isVisible());
  wide->setExpanded(true);
  QCheckBox *box = m_dlg->DevRecordSearch()->ChannelBox(m_wide, 0);
  QVERIFY(box);
  QTRY_VERIFY(tree->verticalScrollBar()->isVisible());
  const auto traced = [this] {
    const QRegularExpression at(
        QStringLiteral("channel box %1 0 at (-?\\d+) (-?\\d+)").arg(m_wide));
    QPoint point;
    for (const QString &line : qAsConst(g_traced)) {
      const QRegularExpressionMatch m = at.match(line);
      if (m.hasMatch()) point = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return point;
  };
  const auto actual = [box] {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->mapToGlobal(
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
  };
  QTRY_COMPARE(traced(), actual());
}

// The operator activates a pane (turning pages to reach it), looks at a
// page, and starts a playback by time (the grid goes to one pane a page) or
// by file; the grid may then go to four or eight panes a page (the bar's
// buttons for it, which the window keeps hidden). The pane that plays is the
// one shown and the active one: its position moves the bar, and the bar's
// pause and stop reach its playback.
void TstPlaybackDlg::splitKeepingInView_data() {
  QTest::addColumn<int>("wanted");
  QTest::addColumn<int>("current");
  QTest::addColumn<int>("active");
  QTest::addColumn<QList<int>>("inUse");
  QTest::addColumn<int>("split");
  QTest::newRow("one pane, nothing else plays") << 1 << 9 << 0 << QList<int>{0} << 1;
  QTest::newRow("one pane for pane 7, nothing else plays") << 1 << 9 << 6 << QList<int>{6} << 1;
  QTest::newRow("one pane would hide pane 4: four stay") << 1 << 4 << 0 << QList<int>{0, 3} << 4;
  QTest::newRow("one pane would hide pane 6: nine stay") << 1 << 9 << 0 << QList<int>{0, 5} << 9;
  QTest::newRow("four on the second page would hide pane 1: nine")
      << 1 << 4 << 5 << QList<int>{0, 5} << 9;
  QTest::newRow("at one a page pane 2 plays: nine") << 1 << 1 << 0 << QList<int>{0, 1} << 9;
  QTest::newRow("four hold panes 1 to 4") << 4 << 9 << 0 << QList<int>{0, 1, 2, 3} << 4;
  QTest::newRow("four never show pane 9") << 4 << 4 << 0 << QList<int>{0, 8} << 9;
  QTest::newRow("nothing plays") << 1 << 9 << 2 << QList<int>{} << 1;
}

void TstPlaybackDlg::splitKeepingInView() {
  QFETCH(int, wanted);
  QFETCH(int, current);
  QFETCH(int, active);
  QFETCH(QList<int>, inUse);
  QFETCH(int, split);
  unsigned bits = 0;
  for (int pane : inUse) bits |= 1u << pane;
  QCOMPARE(recordrules::SplitKeepingInView(wanted, current, active, bits), split);
}

void TstPlaybackDlg::startInActivePane(bool byTime, int channel) {
  m_host.posted.clear();
  if (byTime) {
    m_dlg->slot_StartTimePlayback();
    return;
  }
  Series_Play_Info_t series;
  series.nDevId = m_gate;
  series.nChannel = channel;
  series.fileList.push_back(File(m_gate, channel, At(13, 8, 0, 0), At(13, 9, 0, 0)));
  m_dlg->slot_StartFilePlayback(series);
}

int TstPlaybackDlg::playFileIn(int pane, int channel) {
  m_dlg->Panegrid()->SetActiveWnd(pane);
  startInActivePane(false, channel);
  if (posted(BUS_PLAYBACK_START) != 1) return 0;
  const ModuleMessage start = m_host.of(BUS_PLAYBACK_START).last();
  AnswerPosted(m_dlg.get(), start);
  return start.intAt(16);
}

void TstPlaybackDlg::oneChannelHidesNoOtherPlayback_data() {
  QTest::addColumn<int>("split");  // panes a page before
  QTest::addColumn<int>("other");  // the pane that plays a file, -1 none
  QTest::addColumn<int>("pane");   // the pane the channel is played in by time
  QTest::addColumn<int>("after");  // panes a page after
  QTest::newRow("pane 1 at four while pane 4 plays: four stay") << 4 << 3 << 0 << 4;
  QTest::newRow("pane 1 at nine while pane 6 plays: nine stay") << 9 << 5 << 0 << 9;
  QTest::newRow("pane 3 at four while pane 1 plays: four stay") << 4 << 0 << 2 << 4;
  QTest::newRow("pane 1 at four, no other playback: one") << 4 << -1 << 0 << 1;
}

// A start by time in one pane takes the whole grid only when that hides no
// other pane's playback: a hidden one could neither be seen nor stopped.
void TstPlaybackDlg::oneChannelHidesNoOtherPlayback() {
  QFETCH(int, split);
  QFETCH(int, other);
  QFETCH(int, pane);
  QFETCH(int, after);
  CPanegrid *grid = m_dlg->Panegrid();
  grid->SetShowWndNo(split);
  const int otherId = other >= 0 ? playFileIn(other, 1) : 0;
  QVERIFY(other < 0 || otherId != 0);
  grid->SetActiveWnd(pane);
  tick(m_gate, 0);
  search();
  answer({File(m_gate, 0, At(13, 8, 0, 0), At(13, 16, 0, 0))});
  m_host.posted.clear();
  m_dlg->slot_StartTimePlayback();
  QCoreApplication::processEvents();

  QCOMPARE(posted(BUS_PLAYBACK_START), 1);
  QCOMPARE(grid->GetWndsPerPage(), after);
  QCOMPARE(grid->GetCurrentWnd(), pane);
  QVERIFY(static_cast<QWidget *>(grid->GetHWND(pane))->parentWidget()->isVisibleTo(grid));
  if (other < 0) return;
  // The other playback goes on in sight, and the bar stops it there.
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 0);
  QCOMPARE(m_f.context->playbackWndInfo(other)->nPlayID, otherId);
  QVERIFY(static_cast<QWidget *>(grid->GetHWND(other))->parentWidget()->isVisibleTo(grid));
  grid->SetActiveWnd(other);
  m_dlg->findChild<QAbstractButton *>("m_stopBtn")->click();
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 1);
  QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).last().intAt(16), otherId);
  QCOMPARE(m_f.context->playbackWndInfo(other)->nState, 0);
}

void TstPlaybackDlg::busyChannelIsToldAndLogged_data() {
  QTest::addColumn<int>("holderKind");
  QTest::addColumn<int>("holderWindow");
  QTest::addColumn<bool>("byTime");  // the refused start
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("log");
  QTest::newRow("by time while pane 4 plays the channel")
      << int(CPlaybackHandle::kPlayFile) << 3 << true << "Tip.The channel is playing in window 4!"
      << "time playback in window 0 refused: its channel plays in window 3";
  QTest::newRow("by file while pane 7 plays the channel by time")
      << int(CPlaybackHandle::kPlayTime) << 6 << false << "Tip.The channel is playing in window 7!"
      << "file playback in window 0 refused: its channel plays in window 6";
  QTest::newRow("by time while the channel is downloaded")
      << int(CPlaybackHandle::kDownloadTime) << -1 << true << "Tip.The channel is being downloaded!"
      << "time playback in window 0 refused: its channel is being downloaded";
}

// The engine refuses a start on a device channel that already plays or
// downloads; the operator is told why the pane stays empty.
void TstPlaybackDlg::busyChannelIsToldAndLogged() {
  QFETCH(int, holderKind);
  QFETCH(int, holderWindow);
  QFETCH(bool, byTime);
  QFETCH(QString, text);
  QFETCH(QString, log);
  tick(m_gate, 0);
  search();
  answer({File(m_gate, 0, At(13, 8, 0, 0), At(13, 16, 0, 0))});
  m_dlg->Panegrid()->SetActiveWnd(0);
  startInActivePane(byTime);
  QCOMPARE(posted(BUS_PLAYBACK_START), 1);
  m_tips.shown.clear();
  ModuleMessage start = m_host.of(BUS_PLAYBACK_START).last();
  ModuleMessage refused = start;
  refused.kind = MESSAGE_REPLY;
  refused.result = -10;
  refused.setIntAt(44, holderKind);
  refused.setIntAt(48, holderWindow);
  refused.setIntAt(52, 4242);
  QTest::ignoreMessage(QtInfoMsg, qPrintable(log));
  m_dlg->OnPlaybackNotice(&start, &refused);
  QCoreApplication::processEvents();

  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
  // The line still shows the searched day, to pick another time from.
  auto *dayLine = static_cast<CTimerSlider *>(m_dlg->findChild<QWidget *>("m_dayWidget"));
  QVERIFY(dayLine->isVisibleTo(m_dlg->Panegrid()));
  QVERIFY(dayLine->Bar()->Colors()[12 * 3600] != 0x80808080u);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().first, QStringLiteral("System.Prompt"));
  QCOMPARE(m_tips.shown.first().second, text);
}

void TstPlaybackDlg::searchTwoChannels() {
  tick(m_gate, 0);
  tick(m_gate, 1);
  search();
  answer({File(m_gate, 0, At(13, 8, 0, 0), At(13, 16, 0, 0))});
  answer({File(m_gate, 1, At(13, 8, 0, 0), At(13, 16, 0, 0))});
}

void TstPlaybackDlg::channelsInStepHideNoOtherPlayback_data() {
  QTest::addColumn<int>("split");    // panes a page before
  QTest::addColumn<int>("looking");  // the pane selected, its page shown
  QTest::addColumn<int>("other");    // the pane that plays a file, -1 none
  QTest::addColumn<int>("after");    // panes a page after
  QTest::newRow("at nine while pane 9 plays: nine stay") << 9 << 0 << 8 << 9;
  QTest::newRow("at nine while pane 4 plays: four") << 9 << 0 << 3 << 4;
  QTest::newRow("at nine, pane 2 selected, pane 7 plays: nine stay") << 9 << 1 << 6 << 9;
  QTest::newRow("at four, second page shown: the first page of four") << 4 << 5 << -1 << 4;
  QTest::newRow("at four, pane 5 selected, pane 6 plays: nine") << 4 << 4 << 5 << 9;
  QTest::newRow("at one a page, pane 4 shown, pane 3 plays: four") << 1 << 3 << 2 << 4;
  QTest::newRow("at one a page, pane 6 shown: four, pane 1 selected") << 1 << 5 << -1 << 4;
}

// Two channels played in step take the first panes; the grid shows them
// and keeps in sight any other pane that plays.
void TstPlaybackDlg::channelsInStepHideNoOtherPlayback() {
  QFETCH(int, split);
  QFETCH(int, looking);
  QFETCH(int, other);
  QFETCH(int, after);
  CPanegrid *grid = m_dlg->Panegrid();
  grid->SetShowWndNo(split);
  const int otherId = other >= 0 ? playFileIn(other, 2) : 0;
  QVERIFY(other < 0 || otherId != 0);
  while (grid->GetCurrentPage() < looking / split) grid->OnNextPage();
  while (grid->GetCurrentPage() > looking / split) grid->OnPreviePage();
  grid->SetActiveWnd(looking);
  searchTwoChannels();
  m_host.posted.clear();
  m_dlg->slot_StartTimePlayback();
  QCoreApplication::processEvents();

  QCOMPARE(posted(BUS_PLAYBACK_START), 2);
  QVERIFY(CPlaybackHandle::GetInstance()->SyncMode());
  QCOMPARE(grid->GetWndsPerPage(), after);
  // The selected pane stays selected when it shows beside the two.
  const int active = looking < after ? looking : 0;
  QCOMPARE(grid->GetCurrentWnd(), active);
  QCOMPARE(int(m_f.context->m_activePlaybackWnd), active);
  QList<int> playing{0, 1};
  if (other >= 0) playing << other;
  for (int pane : playing)
    QVERIFY2(static_cast<QWidget *>(grid->GetHWND(pane))->parentWidget()->isVisibleTo(grid),
             qPrintable(QStringLiteral("pane %1 is out of sight").arg(pane + 1)));
  if (other < 0) return;
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 0);
  QCOMPARE(m_f.context->playbackWndInfo(other)->nPlayID, otherId);
}

void TstPlaybackDlg::barReachesThePanesInStepFromARefusedPane_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("code");  // the request each pane gets
  QTest::newRow("pause") << "m_playBtn" << int(BUS_PLAYBACK_PAUSE);
  QTest::newRow("stop") << "m_stopBtn" << int(BUS_PLAYBACK_STOP);
  QTest::newRow("faster") << "m_quickBtn" << int(BUS_PLAYBACK_SPEED);
  QTest::newRow("slower") << "m_slowBtn" << int(BUS_PLAYBACK_SPEED);
}

// At nine panes pane 9 plays channel 1 by file; channels 1 and 2 are
// started in step from pane 1. The engine refuses channel 1 in pane 1: the
// operator is told of pane 9, which stays in sight, and with the empty
// pane 1 selected the bar still pauses, stops and speeds up what plays.
void TstPlaybackDlg::barReachesThePanesInStepFromARefusedPane() {
  QFETCH(QString, button);
  QFETCH(int, code);
  CPanegrid *grid = m_dlg->Panegrid();
  grid->SetShowWndNo(9);
  const int fileId = playFileIn(8, 0);
  QVERIFY(fileId != 0);
  searchTwoChannels();
  grid->SetActiveWnd(0);
  m_host.posted.clear();
  m_dlg->slot_StartTimePlayback();
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 2);
  QCOMPARE(m_f.context->playbackWndInfo(0)->nPlayID, starts[0].intAt(16));
  ModuleMessage request = starts[0], reply = starts[0];
  reply.kind = MESSAGE_REPLY;
  reply.result = -10;
  reply.setIntAt(44, int(CPlaybackHandle::kPlayFile));
  reply.setIntAt(48, 8);
  reply.setIntAt(52, fileId);
  m_tips.shown.clear();
  m_dlg->OnPlaybackNotice(&request, &reply);
  request = starts[1];
  reply = starts[1];
  reply.kind = MESSAGE_REPLY;
  reply.result = 0;
  m_dlg->OnPlaybackNotice(&request, &reply);
  QCoreApplication::processEvents();
  const int stepId = starts[1].intAt(16);

  QCOMPARE(m_f.context->playbackWndInfo(0)->nState, 0);
  QCOMPARE(m_f.context->playbackWndInfo(1)->nPlayID, stepId);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().second, QStringLiteral("Tip.The channel is playing in window 9!"));
  QCOMPARE(grid->GetCurrentWnd(), 0);
  // Nothing of pane 1's own: neither a clip nor a snapshot is offered.
  QVERIFY(!m_dlg->findChild<QAbstractButton *>("m_saveBtn")->isEnabled());
  QVERIFY(!m_dlg->findChild<QAbstractButton *>("m_screenshotBtn")->isEnabled());
  auto *pressed = m_dlg->findChild<QAbstractButton *>(button);
  QVERIFY(pressed->isEnabled());
  m_host.posted.clear();
  pressed->click();
  QSet<int> reached;
  for (const ModuleMessage &sent : m_host.of(code)) reached.insert(sent.intAt(16));
  QCOMPARE(reached, (QSet<int>{stepId, fileId}));
  if (code == BUS_PLAYBACK_STOP) {
    QVERIFY(!CPlaybackHandle::GetInstance()->SyncMode());
    QVERIFY(!pressed->isEnabled());
  }
  // The pane the refusal names is on screen.
  QVERIFY(static_cast<QWidget *>(grid->GetHWND(8))->parentWidget()->isVisibleTo(grid));
}

void TstPlaybackDlg::searchChannels(int device, int count) {
  for (int c = 0; c < count; ++c) tick(device, c);
  search();
  for (int c = 0; c < count; ++c) answer({File(device, c, At(13, 8, 0, 0), At(13, 16, 0, 0))});
}

void TstPlaybackDlg::channelsInStepTakeTheChannelsTheirPanesPlayed_data() {
  QTest::addColumn<int>("holder");    // the pane that plays a channel by file
  QTest::addColumn<int>("channel");   // the channel it plays
  QTest::addColumn<int>("selected");  // the pane selected for the start
  QTest::addColumn<bool>("freed");    // the start stops the holder first
  QTest::newRow("pane 3 plays channel 1, which goes to pane 1") << 2 << 0 << 3 << true;
  QTest::newRow("pane 3 plays channel 3, which it gets again") << 2 << 2 << 3 << true;
  QTest::newRow("pane 4 plays channel 1, left alone") << 3 << 0 << 0 << false;
}

// At four panes a pane plays a channel by file; three channels are
// started in step, in panes 1 to 3. A pane of the start is stopped before
// any channel starts, so that the engine, which refuses a channel that
// still plays, has its channel free; a pane left alone plays on.
void TstPlaybackDlg::channelsInStepTakeTheChannelsTheirPanesPlayed() {
  QFETCH(int, holder);
  QFETCH(int, channel);
  QFETCH(int, selected);
  QFETCH(bool, freed);
  CPanegrid *grid = m_dlg->Panegrid();
  grid->SetShowWndNo(4);
  const int fileId = playFileIn(holder, channel);
  QVERIFY(fileId != 0);
  searchChannels(m_gate, 3);
  grid->SetActiveWnd(selected);
  m_host.posted.clear();
  m_tips.shown.clear();
  m_dlg->slot_StartTimePlayback();
  QCoreApplication::processEvents();

  QList<int> codes;
  for (const ModuleMessage &body : qAsConst(m_host.posted))
    if (body.code == BUS_PLAYBACK_STOP || body.code == BUS_PLAYBACK_START) codes << body.code;
  QList<int> expected;
  if (freed) expected << BUS_PLAYBACK_STOP;
  expected << BUS_PLAYBACK_START << BUS_PLAYBACK_START << BUS_PLAYBACK_START;
  QCOMPARE(codes, expected);
  if (freed) QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).first().intAt(16), fileId);
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  for (int pane = 0; pane < 3; ++pane) {
    ModuleMessage request = starts[pane], reply = starts[pane];
    reply.kind = MESSAGE_REPLY;
    reply.result = 0;
    m_dlg->OnPlaybackNotice(&request, &reply);
  }
  QCoreApplication::processEvents();
  for (int pane = 0; pane < 3; ++pane) {
    const CPlayWndInfo *wnd = m_f.context->playbackWndInfo(pane);
    QCOMPARE(wnd->nPlayID, starts[pane].intAt(16));
    QCOMPARE(wnd->nChannel, pane);
    QVERIFY(wnd->bStarted);
  }
  if (!freed) QCOMPARE(m_f.context->playbackWndInfo(holder)->nPlayID, fileId);
  QVERIFY(m_tips.shown.isEmpty());
  QVERIFY(CPlaybackHandle::GetInstance()->SyncMode());
}

void TstPlaybackDlg::barOfAnEmptyPaneLeftOutReachesThePanesInStep_data() {
  QTest::addColumn<int>("split");     // panes a page
  QTest::addColumn<int>("selected");  // the empty pane selected
  QTest::addColumn<int>("count");     // channels started in step
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("code");  // the request each pane in step gets
  const QList<std::tuple<QString, QString, int>> buttons{
      {"pause", "m_playBtn", BUS_PLAYBACK_PAUSE},
      {"stop", "m_stopBtn", BUS_PLAYBACK_STOP},
      {"faster", "m_quickBtn", BUS_PLAYBACK_SPEED},
      {"slower", "m_slowBtn", BUS_PLAYBACK_SPEED}};
  for (const auto &b : buttons)
    QTest::addRow("pane 4 of four, three channels: %s", qPrintable(std::get<0>(b)))
        << 4 << 3 << 3 << std::get<1>(b) << std::get<2>(b);
  QTest::newRow("pane 3 of four, two channels: stop")
      << 4 << 2 << 2 << "m_stopBtn" << int(BUS_PLAYBACK_STOP);
  QTest::newRow("pane 6, five channels laid out six a page: pause")
      << 9 << 5 << 5 << "m_playBtn" << int(BUS_PLAYBACK_PAUSE);
}

// Nothing plays; an empty pane is selected and channels are started in
// step in the panes before it. The pane stays selected, and at once (the
// engine has not answered yet) its bar pauses, stops and speeds up the
// panes in step; clip and snapshot, which need a picture of its own, stay
// grey.
void TstPlaybackDlg::barOfAnEmptyPaneLeftOutReachesThePanesInStep() {
  QFETCH(int, split);
  QFETCH(int, selected);
  QFETCH(int, count);
  QFETCH(QString, button);
  QFETCH(int, code);
  CPanegrid *grid = m_dlg->Panegrid();
  grid->SetShowWndNo(split);
  searchChannels(m_wide, count);
  grid->SetActiveWnd(selected);
  QVERIFY(!m_dlg->findChild<QAbstractButton *>(button)->isEnabled());
  short h = 8, m = 3, s = 0, h2 = 0, m2 = 0, s2 = 0;
  grid->SetTimerSliderPose(h, m, s);  // where the operator double-clicks
  m_host.posted.clear();
  m_dlg->slot_StartTimePlayback();
  QCoreApplication::processEvents();
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), count);
  QSet<int> inStep;
  for (const ModuleMessage &start : starts) inStep.insert(start.intAt(16));

  QCOMPARE(grid->GetCurrentWnd(), selected);
  QCOMPARE(int(m_f.context->m_activePlaybackWnd), selected);
  QCOMPARE(m_f.context->playbackWndInfo(selected)->nState, 0);
  for (const char *name : {"m_playBtn", "m_stopBtn", "m_quickBtn", "m_slowBtn"})
    QVERIFY2(m_dlg->findChild<QAbstractButton *>(name)->isEnabled(), name);
  QVERIFY(!m_dlg->findChild<QAbstractButton *>("m_saveBtn")->isEnabled());
  QVERIFY(!m_dlg->findChild<QAbstractButton *>("m_screenshotBtn")->isEnabled());
  // The line keeps the searched day and its thumb the time chosen.
  auto *dayLine = static_cast<CTimerSlider *>(m_dlg->findChild<QWidget *>("m_dayWidget"));
  QVERIFY(dayLine->Bar()->Colors()[12 * 3600] != 0x80808080u);
  h = m = s = 0;
  grid->GetSelectedTime(h, m, s, h2, m2, s2);
  QCOMPARE(QTime(h, m, s), QTime(8, 3, 0));
  auto *pressed = m_dlg->findChild<QAbstractButton *>(button);
  m_host.posted.clear();
  pressed->click();
  QSet<int> reached;
  for (const ModuleMessage &sent : m_host.of(code)) reached.insert(sent.intAt(16));
  QCOMPARE(reached, inStep);
  if (code == BUS_PLAYBACK_STOP) {
    QVERIFY(!CPlaybackHandle::GetInstance()->SyncMode());
    QVERIFY(!pressed->isEnabled());
  }
}

void TstPlaybackDlg::barOfAnEmptyPaneGreysWhenPlayInStepEnds_data() {
  QTest::addColumn<QString>("end");
  QTest::newRow("the panes reach the end of their range") << "range";
  QTest::newRow("a double click on the line from the empty pane") << "line";
}

// Two channels play in step with the empty pane 4 selected: once play in
// step ends (not by the bar's stop), the bar over the empty pane goes grey
// again, as it is without play in step.
void TstPlaybackDlg::barOfAnEmptyPaneGreysWhenPlayInStepEnds() {
  QFETCH(QString, end);
  CPanegrid *grid = m_dlg->Panegrid();
  grid->SetShowWndNo(4);
  searchChannels(m_gate, 2);
  grid->SetActiveWnd(3);
  m_host.posted.clear();
  m_dlg->slot_StartTimePlayback();
  QCoreApplication::processEvents();
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 2);
  // Pane 1 selected, and pane 4 again.
  grid->SetActiveWnd(0);
  grid->SetActiveWnd(3);
  QVERIFY(m_dlg->findChild<QAbstractButton *>("m_stopBtn")->isEnabled());
  m_host.posted.clear();
  if (end == "range") {
    for (const ModuleMessage &start : starts) {
      Time_Play_Info_t session;
      QVERIFY(CPlaybackStore::instance()->copyTimeSession(start.intAt(16), &session));
      ModuleMessage last = Position(session.nReqId, CPlaybackHandle::kPlayTime, session.nEndTime);
      m_dlg->OnPlaybackMessage(&last);
    }
  } else {
    m_dlg->slot_StartTimePlayback();
  }
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 2);
  acceptPosted(BUS_PLAYBACK_STOP);
  QCoreApplication::processEvents();
  QVERIFY(!CPlaybackHandle::GetInstance()->SyncMode());
  QCOMPARE(grid->GetCurrentWnd(), 3);
  for (const char *name : {"m_playBtn", "m_stopBtn", "m_quickBtn", "m_slowBtn"})
    QVERIFY2(!m_dlg->findChild<QAbstractButton *>(name)->isEnabled(), name);
}

void TstPlaybackDlg::playbackShowsInItsPaneAndTheBarReachesIt_data() {
  QTest::addColumn<bool>("byTime");
  QTest::addColumn<int>("split");    // panes a page before the start
  QTest::addColumn<int>("pane");     // the pane activated
  QTest::addColumn<int>("looking");  // the page shown when the playback starts
  QTest::addColumn<int>("then");     // panes a page chosen on the bar after it (0 none)
  QTest::newRow("by time, pane 5 of nine") << true << 9 << 5 << 0 << 0;
  QTest::newRow("by time, pane 0 of nine") << true << 9 << 0 << 0 << 0;
  QTest::newRow("by time, pane 3 at one a page, pane 6 shown") << true << 1 << 3 << 6 << 0;
  QTest::newRow("by file, pane 2 at four a page, second page shown") << false << 4 << 2 << 1 << 0;
  QTest::newRow("by file, pane 6 at four a page, first page shown") << false << 4 << 6 << 0 << 0;
  QTest::newRow("by time, pane 5 of nine, then four") << true << 9 << 5 << 0 << 4;
  QTest::newRow("by time, pane 5 of nine, then eight") << true << 9 << 5 << 0 << 8;
  QTest::newRow("by time, pane 7 of nine, then four") << true << 9 << 7 << 0 << 4;
  QTest::newRow("by time, pane 2 of nine, then four") << true << 9 << 2 << 0 << 4;
  QTest::newRow("by time, pane 3 at one a page, then eight") << true << 1 << 3 << 6 << 8;
  QTest::newRow("by file, pane 6 at four a page, then eight") << false << 4 << 6 << 1 << 8;
}

void TstPlaybackDlg::playbackShowsInItsPaneAndTheBarReachesIt() {
  QFETCH(bool, byTime);
  QFETCH(int, split);
  QFETCH(int, pane);
  QFETCH(int, looking);
  QFETCH(int, then);
  CPanegrid *grid = m_dlg->Panegrid();
  const auto turnTo = [grid](int page) {
    while (grid->GetCurrentPage() < page) grid->OnNextPage();
    while (grid->GetCurrentPage() > page) grid->OnPreviePage();
  };
  grid->SetShowWndNo(split);
  turnTo(pane / split);
  grid->SetActiveWnd(pane);
  turnTo(looking);
  QCOMPARE(int(m_f.context->m_activePlaybackWnd), pane);
  tick(m_gate, 0);
  search();
  answer({File(m_gate, 0, At(13, 8, 0, 0), At(13, 16, 0, 0))});
  const int atNoon = 12 * 3600;
  QSignalSpy poses(m_dlg.get(), &CPlayBackDlg::sig_wndPose);
  startInActivePane(byTime);
  if (byTime) QCOMPARE(grid->GetWndsPerPage(), 1);
  QCOMPARE(posted(BUS_PLAYBACK_START), 1);
  ModuleMessage start = m_host.of(BUS_PLAYBACK_START).last();
  const int id = start.intAt(16);
  ModuleMessage started = start;
  started.kind = MESSAGE_REPLY;
  started.result = 0;
  m_dlg->OnPlaybackNotice(&start, &started);
  QCoreApplication::processEvents();
  if (then != 0) {
    // The pane keeps the activation throughout (a pane that gives it up
    // gives up its sound).
    QSignalSpy activations(grid, &CPanegrid::sig_activeWnd);
    m_dlg->findChild<QAbstractButton *>(then == 4 ? "m_btn4" : "m_btn8")->click();
    QCOMPARE(grid->GetWndsPerPage(), then);
    for (const QList<QVariant> &activation : activations) QCOMPARE(activation.at(0).toInt(), pane);
  }

  QCOMPARE(m_f.context->playbackWndInfo(pane)->nPlayID, id);
  QCOMPARE(grid->GetCurrentPage(), pane / grid->GetWndsPerPage());
  QVERIFY(static_cast<QWidget *>(grid->GetHWND(pane))->parentWidget()->isVisibleTo(grid));
  QCOMPARE(grid->GetCurrentWnd(), pane);
  QCOMPARE(int(m_f.context->m_activePlaybackWnd), pane);
  if (byTime) {
    // The line shows the channel's day, not grey.
    auto *dayLine = static_cast<CTimerSlider *>(m_dlg->findChild<QWidget *>("m_dayWidget"));
    QVERIFY(dayLine->Bar()->Colors()[atNoon] != 0x80808080u);
  }
  ModuleMessage report =
      Position(id, byTime ? CPlaybackHandle::kPlayTime : CPlaybackHandle::kPlayFile,
               byTime ? At(13, 12, 0, 5) : 500);
  m_dlg->OnPlaybackMessage(&report);
  QCOMPARE(poses.count(), 1);
  QCOMPARE(poses.first().at(0).toInt(), pane);

  m_dlg->findChild<QAbstractButton *>("m_playBtn")->click();
  QCOMPARE(posted(BUS_PLAYBACK_PAUSE), 1);
  QCOMPARE(m_host.of(BUS_PLAYBACK_PAUSE).last().intAt(16), id);
  QCOMPARE(m_f.context->playbackWndInfo(pane)->nPlayStatus, 2);
  m_dlg->findChild<QAbstractButton *>("m_stopBtn")->click();
  QCOMPARE(posted(BUS_PLAYBACK_STOP), 1);
  QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).last().intAt(16), id);
  QCOMPARE(m_host.of(BUS_PLAYBACK_STOP).last().intAt(48), pane);
  QCOMPARE(m_f.context->playbackWndInfo(pane)->nState, 0);
}

// Both search pages' calendars title the month with its name and nothing
// beside it, in the languages the client maps to a locale.
void TstPlaybackDlg::calendarTitleShowsTheMonthAlone_data() {
  QTest::addColumn<bool>("local");
  QTest::addColumn<QString>("language");
  QTest::addColumn<int>("month");
  for (bool local : {false, true})
    for (const char *language : {"English", "FRANCAIS", "Russian", "Chinese"})
      for (int month : {1, 5, 12})
        QTest::addRow("%s, %s, month %d", local ? "local search" : "device search", language,
                      month)
            << local << QString::fromLatin1(language) << month;
}

void TstPlaybackDlg::calendarTitleShowsTheMonthAlone() {
  QFETCH(bool, local);
  QFETCH(QString, language);
  QFETCH(int, month);
  QCalendarWidget *calendar = local ? m_dlg->LocalRecordSearch()->Calendar()
                                    : m_dlg->DevRecordSearch()->Calendar();
  // In the client's font, which its style sheet sets.
  m_dlg->setStyleSheet(LoadGlobalStyleSheet(QCoreApplication::applicationDirPath()));
  m_dlg->ShowPlaybackDlg(QRect(0, 0, 1046, 1000), false);
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
  m_dlg->ToolBox()->setCurrentItem(local ? 1 : 0);  // the page in view
  QTRY_VERIFY(calendar->isVisible());
  const QString fault =
      widgettest::monthTitleFault(calendar, CInitLanguage::localeForLanguage(language), month);
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
  QToolButton *title = widgettest::monthTitle(calendar);
  // A click on the title still drops the menu of months.
  QWidget *dropped = nullptr;
  QTimer::singleShot(0, title, [&dropped] {
    dropped = QApplication::activePopupWidget();
    if (dropped) dropped->close();
  });
  QTest::mouseClick(title, Qt::LeftButton);
  QCOMPARE(dropped, static_cast<QWidget *>(title->menu()));
}
void TstPlaybackDlg::promptOfAFaultWaitsForTheOpenBox() {
  // A fault's prompt that came inside the open box's loop would have to be
  // answered before that box could be.
  QDialog open;
  open.setWindowModality(Qt::ApplicationModal);
  open.show();
  emit m_dlg->sig_Messagebox(QStringLiteral("System.Prompt"), QStringLiteral("Tip.Query Failed"));
  QCoreApplication::processEvents();
  QVERIFY2(m_tips.shown.isEmpty(), "the prompt was shown over a box still open");
  open.hide();
  QCoreApplication::processEvents();
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().second, QStringLiteral("Tip.Query Failed"));
}

QTEST_MAIN(TstPlaybackDlg)
#include "tst_playbackdlg.moc"
