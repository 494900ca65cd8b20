// The live display area offscreen: the window menu per device maker, the
// region selection drawn with the mouse, the pane swap, the reconnect
// timer and the snapshot name on an injected clock.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cdevicetreehandlers.h"
#include "cdevicetreewidget.h"
#include "cdisplaywidget.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "coretestsupport.h"
#include "cpanegrid.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "livetestworld.h"
#include "modulemessage.h"
#include "qmylabel.h"

// Drives a real CDisplayWidget against a test catalogue and checks what it shows and what it
// posts. Window records in CAppContext and device data in CDataManager are set directly, so no
// stream is ever opened; requests end in RecordingHost, where the tests read them by code and
// offset. Answers from the module are played by the tests, either as notices to CRealPlayHandle or
// as flags in the data manager. init() gives each test row cleared window records and a new
// widget, but the data manager, its settings and the manual clock carry over from one test to the
// next.
Q_DECLARE_METATYPE(QList<int>)

namespace {

constexpr const char *kCatalogue = "../../core/datastore/admin_data.xml";
constexpr int kGate = 6;  // "Gate", maker 1, 4 channels
constexpr int kLift = 7;  // maker 2

// Delivers the event at once through sendEvent, so its effects can be checked on the next line.
// held is the button state after the event: a press passes the left button and a release passes
// none. A move has no causing button, which is why button is NoButton there.
void Mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Keeps every body the display area and the live-video handle post.
class RecordingHost : public CHandleHost {
 public:
  // Stores a copy, so a test can read a message after the call that posted it has returned.
  // Nothing is passed on and no answer comes back.
  int PostModuleMessage(void *body) override {
    posted << *static_cast<ModuleMessage *>(body);
    return 0;
  }
  QList<ModuleMessage> posted;
};

}  // namespace

class TstDisplayWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void windowMenuPerMaker_data();
  void windowMenuPerMaker();
  void rightToLeftBandZoomsOutAndReleaseClearsTheRectangle();
  void swapRefusesAlarmWindows();
  void reconnectShowsConnectingTextThenReopensOnce_data();
  void reconnectShowsConnectingTextThenReopensOnce();
  void paneWhoseOpenFailedAsItsDeviceWasLostReopensOnItsReturn_data();
  void paneWhoseOpenFailedAsItsDeviceWasLostReopensOnItsReturn();
  void snapshotNameFollowsTheInjectedClock_data();
  void snapshotNameFollowsTheInjectedClock();
  void savedVideoGroupHangsUnderTheRootAndIsShownOnce();
  void recordButtonShowsAndTogglesWhatRuns();

 private:
  void makeLive(int window, int device, int channel, int stream = 2);
  QList<ModuleMessage> posted(int code) const;

  QTemporaryDir m_tree;
  std::unique_ptr<livetest::World> m_world;
  // Declared before m_display, which holds a pointer to it: members are destroyed in reverse
  // order, so the clock outlives the widget.
  CManualClock m_clock{0};
  std::unique_ptr<CDisplayWidget> m_display;
  RecordingHost m_host;
  // A short name for the host's own list, not a copy; it has to come after m_host, to which it is
  // bound.
  QList<ModuleMessage> &m_posted = m_host.posted;
};

void TstDisplayWidget::initTestCase() {
  QVERIFY(coretest::loadEnglish(m_tree));
  m_world = std::make_unique<livetest::World>(kCatalogue);
  CDataManager *dm = CDataManager::instance();
  dm->systemConfig().Storage.PicturePath = m_tree.path() + "/pictures";
  dm->systemConfig().Storage.PicBMP = 0;
  // The live-video handle is a singleton, so its requests have to be led to the recorder
  // separately. cleanupTestCase() releases it before the world and the recorder go away.
  CRealPlayHandle::GetInstance()->SetHost(&m_host);
}

void TstDisplayWidget::cleanupTestCase() {
  CRealPlayHandle::ReleaseInstance();
  m_world.reset();
}

void TstDisplayWidget::init() {
  m_posted.clear();
  // The records belong to the application context and outlive the widget, so a window left live by
  // one test would be live in the next. They are cleared before the new widget is built and can
  // look at them.
  for (int i = 0; i < CDisplayWidget::kWndCount; ++i)
    CAppContext::instance()->liveWndInfo(i)->reset();
  m_display = std::make_unique<CDisplayWidget>(nullptr, &m_clock);
  m_display->resize(800, 600);
  m_display->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_display.get()));
}

void TstDisplayWidget::cleanup() { m_display.reset(); }

// Writes the record as if a live picture were running in the window, without an open being posted.
// The Guard is held until all fields are set. Stream 2 is the default; tests that care about the
// stream pass 1.
void TstDisplayWidget::makeLive(int window, int device, int channel, int stream) {
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  CPlayWndInfo::Guard guard(record);
  record->nState = 1;
  record->nPlayStatus = 1;
  record->nOpenType = 1;
  record->lDevID = device;
  record->nChannel = channel;
  record->nStreamType = stream;
}

// Returns the messages of one code in the order they were posted, so first() and last() are the
// oldest and the newest.
QList<ModuleMessage> TstDisplayWidget::posted(int code) const {
  QList<ModuleMessage> out;
  for (const ModuleMessage &m : m_posted)
    if (m.code == code) out << m;
  return out;
}

void TstDisplayWidget::windowMenuPerMaker_data() {
  QTest::addColumn<int>("fac");
  QTest::addColumn<bool>("live");
  QTest::addColumn<QList<int>>("values");
  using L = QList<int>;
  QTest::newRow("empty window") << 1 << false << L{5};
  QTest::newRow("maker 1") << 1 << true << L{2, 3, 6, 4, 5};
  QTest::newRow("maker 12: no PTZ simulation") << 12 << true << L{3, 6, 4, 5};
  QTest::newRow("maker 4: no region zoom") << 4 << true << L{2, 6, 4, 5};
  QTest::newRow("maker 9: no region zoom") << 9 << true << L{2, 6, 4, 5};
}

void TstDisplayWidget::windowMenuPerMaker() {
  QFETCH(int, fac);
  QFETCH(bool, live);
  QFETCH(QList<int>, values);
  DEVICE_INFO *gate = CDataManager::instance()->getDevice(kGate);
  // The maker is changed on the shared device itself. It is put back and the device released
  // before the first check, because a failing check leaves the function at once and would pass the
  // wrong maker on to later tests.
  const int oldFac = gate->DevFac;
  gate->DevFac = fac;
  if (live) makeLive(3, kGate, 0);
  std::unique_ptr<QMenu> menu(m_display->BuildWindowMenu(3));
  gate->DevFac = oldFac;
  ReleaseDevice(gate);
  QVERIFY(menu);
  QList<int> got;
  const QList<QAction *> actions = menu->actions();
  // Actions without data are skipped, as toInt() would turn them into 0. That is why the lists
  // here lack the 0 and -1 found in the lists of the menu rules test.
  for (QAction *a : actions)
    if (a->data().isValid()) got << a->data().toInt();
  QCOMPARE(got, values);
  // The first action names the window by its number counted from 1: window 3 ends in ":4".
  QVERIFY(actions.first()->text().endsWith(QStringLiteral(":4")));
}

void TstDisplayWidget::rightToLeftBandZoomsOutAndReleaseClearsTheRectangle() {
  makeLive(0, kGate, 1, 2);
  CAppContext::instance()->m_activeLiveWnd = 0;
  m_display->Grid()->SetActiveWnd(0);
  std::unique_ptr<QMenu> menu(m_display->BuildWindowMenu(0));
  QAction *zoom = nullptr;
  for (QAction *a : menu->actions())
    if (a->data().toInt() == 3) zoom = a;
  QVERIFY(zoom);
  // Entry 3 only arms the selection by setting nFunction to 2; the region itself comes from the
  // mouse events that follow.
  m_display->slot_OnMenuTriggered(zoom);
  QCOMPARE(CAppContext::instance()->liveWndInfo(0)->nFunction, 2);

  auto *label = static_cast<QWidget *>(m_display->Grid()->GetHWND(0));
  // The drag starts at x 90, so the pane has to be wider than that for the points to lie inside
  // it.
  QVERIFY(label && label->width() > 100);
  Mouse(label, QEvent::MouseMove, QPoint(90, 20), Qt::NoButton);
  Mouse(label, QEvent::MouseButtonPress, QPoint(90, 20), Qt::LeftButton);
  Mouse(label, QEvent::MouseMove, QPoint(30, 60), Qt::LeftButton);
  Mouse(label, QEvent::MouseButtonRelease, QPoint(30, 60), Qt::NoButton);

  const QList<ModuleMessage> zooms = posted(171);
  // Two moves, a press and a release must end in a single zoom request, with the corners in
  // drawing order: the press point at 56 and 60, the release point at 312 and 316. As x falls from
  // 90 to 30, the flag at 24 is 0.
  QCOMPARE(zooms.size(), 1);
  const ModuleMessage &z = zooms.first();
  QCOMPARE(z.kind, int(MESSAGE_NOTICE));
  QCOMPARE(z.intAt(24), 0);  // drawn right to left: back to the whole picture
  QCOMPARE(z.intAt(16), 1);
  QCOMPARE(z.intAt(20), 2);
  QCOMPARE(z.intAt(40), kGate);
  QCOMPARE(z.intAt(48), 0);
  QVERIFY(z.intAt(32) != 0);  // the pane's token
  QCOMPARE(QPoint(z.intAt(56), z.intAt(60)), QPoint(90, 20));
  QCOMPARE(QPoint(z.intAt(312), z.intAt(316)), QPoint(30, 60));
  // The drawn rectangle is posted under its own code. The last of these messages has all four
  // coordinates at 0, which takes the rectangle off the picture again.
  const QList<ModuleMessage> rects = posted(170);
  QVERIFY(!rects.isEmpty());
  const ModuleMessage &last = rects.last();
  for (int offset : {56, 60, 312, 316}) QCOMPARE(last.intAt(size_t(offset)), 0);
  QCOMPARE(last.intAt(40), kGate);
}

void TstDisplayWidget::swapRefusesAlarmWindows() {
  makeLive(0, kGate, 0);
  ChannelStateValues state;
  state.Values[0] = 1;
  CDataManager::instance()->setChannelState(CDataManager::channelKey(kGate, 0), state);
  m_display->slot_ExchangeDisplay(0, 5);
  QCOMPARE(posted(156).size(), 1);
  const ModuleMessage swap = posted(156).first();
  // The layout depends on the code: here offset 16 carries the device and 40 and 44 the two
  // windows, while in the zoom message the device is at 40 and the channel at 16.
  QCOMPARE(swap.intAt(16), kGate);
  QCOMPARE(swap.intAt(40), 0);
  QCOMPARE(swap.intAt(44), 5);
  // A window of the alarm pop-up kind never swaps.
  CAppContext::instance()->liveWndInfo(5)->nOpenType = 2;
  m_posted.clear();
  m_display->slot_ExchangeDisplay(0, 5);
  QVERIFY(posted(156).isEmpty());
}

void TstDisplayWidget::reconnectShowsConnectingTextThenReopensOnce_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<bool>("stateStored");
  // The rows use different channels on purpose. The first stores a state for channel 3 that stays
  // in the data manager, and the second needs a channel that has none.
  QTest::newRow("lost, reopen marked") << 3 << true;
  QTest::newRow("restored at start, never opened") << 1 << false;
}
void TstDisplayWidget::reconnectShowsConnectingTextThenReopensOnce() {
  QFETCH(int, channel);
  QFETCH(bool, stateStored);
  CDataManager *dm = CDataManager::instance();
  makeLive(2, kLift, channel, 1);
  CAppContext::instance()->liveWndInfo(2)->bReopen = true;
  ChannelStateValues state;
  // Confirms the starting point: without a stored state, only bReopen in the window record tells
  // that the pane is to be opened again.
  QVERIFY(!dm->getChannelState(CDataManager::channelKey(kLift, channel), state));
  if (stateStored) {
    state.Values[3] = 1;  // reopen wanted
    dm->setChannelState(CDataManager::channelKey(kLift, channel), state);
  }
  dm->setLoginState(kLift, 0);
  m_display->slot_startReconnectTimer();
  QVERIFY(m_display->IsReconnectTimerActive());
  auto *label = static_cast<QMyLabel *>(m_display->Grid()->GetHWND(2));
  const QString connecting = CInitLanguage::GetInstance()->GetString("Tip.Connecting device now");
  // Ticks are made by calling the timer's slot, and the test runs no event loop in between, so the
  // count is exact: the text must be missing for kConnectingTicks - 1 ticks and appear on the next
  // one.
  for (int tick = 1; tick < CDisplayWidget::kConnectingTicks; ++tick) {
    m_display->slot_TimerOut();
    QVERIFY2(label->Message() != connecting, qPrintable(QString::number(tick)));
  }
  m_display->slot_TimerOut();
  QCOMPARE(label->Message(), connecting);
  QVERIFY(posted(161).isEmpty());

  // Two ticks after the login, but only one open: the recorder never answers, and the second tick
  // must not ask again while the first request is pending.
  dm->setLoginState(kLift, 2);
  m_display->slot_TimerOut();
  m_display->slot_TimerOut();
  const QList<ModuleMessage> opens = posted(161);
  QCOMPARE(opens.size(), 1);
  QCOMPARE(opens.first().intAt(16), channel);
  QCOMPARE(opens.first().intAt(20), 1);
  QCOMPARE(opens.first().intAt(40), kLift);
  QCOMPARE(opens.first().intAt(48), 2);
  // The pane's tick count starts again from 0 once it is reopened, so another loss would go
  // through the full wait before the text is shown.
  QCOMPARE(m_display->TickCount(2), 0);
  // No marked window left: the timer stops.
  CAppContext::instance()->liveWndInfo(2)->bReopen = false;
  m_display->slot_TimerOut();
  QVERIFY(!m_display->IsReconnectTimerActive());
}

// An open that fails as its device is lost (garbage answers, then the
// drop) is told in the pane; its pane waits for the device as a playing one
// does and is opened again once the device is back, whether the loss was
// told before the failure or after it. A failure with the device staying
// online frees the pane, which is not opened again.
void TstDisplayWidget::paneWhoseOpenFailedAsItsDeviceWasLostReopensOnItsReturn_data() {
  QTest::addColumn<bool>("lost");
  QTest::addColumn<bool>("lossFirst");
  QTest::newRow("failed open, then the loss") << true << false;
  QTest::newRow("the loss, then a failed open") << true << true;
  // lossFirst has no effect in this row, since neither branch calls loss() when lost is false.
  QTest::newRow("failed open, the device online") << false << false;
}
void TstDisplayWidget::paneWhoseOpenFailedAsItsDeviceWasLostReopensOnItsReturn() {
  QFETCH(bool, lost);
  QFETCH(bool, lossFirst);
  const int window = 4, channel = 2;
  CDataManager *dm = CDataManager::instance();
  CRealPlayHandle *handle = CRealPlayHandle::GetInstance();
  const QString key = CDataManager::channelKey(kLift, channel);
  dm->setLoginState(kLift, 2);
  // What the open leaves before its answer: the pane taken, the open unanswered.
  makeLive(window, kLift, channel, 1);
  ChannelStateValues state = FreshChannelStateValues();
  // Slot 3 is the reopen mark that the reconnect test sets to 1. It starts at 0 here, so a later
  // reopening can only come from the failure and the loss.
  state.Values[3] = 0;
  dm->setChannelState(key, state);
  // Sets the login state and the channel states first and sends the notice last, so the handle
  // already finds the device offline when it is told.
  auto loss = [&] {
    dm->setLoginState(kLift, 3);
    dm->setDeviceChannelStates(kLift, FreshChannelStateValues());
    ModuleMessage notice;
    ClearModuleMessage(&notice);
    notice.code = UI_DEVICE_STATE;
    notice.kind = MESSAGE_NOTICE;
    notice.setIntAt(kDeviceIdOffset, kLift);
    notice.setIntAt(44, 55);  // the lost session's handle
    handle->OnNotice(&notice);
  };
  // An answer to the open of this window: -1 stands where a stream number would be, and 28 carries
  // the window, unlike the open request, which has it at 48.
  auto failure = [&] {
    ModuleMessage notice;
    ClearModuleMessage(&notice);
    notice.code = UI_OPEN_RESULT;
    notice.kind = MESSAGE_NOTICE;
    notice.setIntAt(kDeviceIdOffset, kLift);
    notice.setIntAt(16, channel);
    notice.setIntAt(20, -1);
    notice.setIntAt(28, window);
    notice.setIntAt(44, CRealPlayHandle::kLiveWnd);
    handle->OnNotice(&notice);
  };
  if (lost && lossFirst) loss();
  failure();
  if (lost && !lossFirst) loss();
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  // The failure alone frees the pane (nState 0). With a loss on either side of it, the pane stays
  // taken and is marked for reopening.
  QCOMPARE(record->nState, lost ? 1 : 0);
  QCOMPARE(record->bReopen, lost);

  dm->setLoginState(kLift, 2);
  m_posted.clear();
  // One tick with the device logged in again is enough to post the open, with the old channel,
  // stream and window.
  m_display->slot_TimerOut();
  const QList<ModuleMessage> opens = posted(BUS_LIVE_OPEN);
  QCOMPARE(opens.size(), lost ? 1 : 0);
  if (lost) {
    QCOMPARE(opens.first().intAt(kDeviceIdOffset), kLift);
    QCOMPARE(opens.first().intAt(16), channel);
    QCOMPARE(opens.first().intAt(20), 1);
    QCOMPARE(opens.first().intAt(48), window);
    QCOMPARE(record->title(), dm->channelTitle(kLift, channel));
  }
  if (!lost) {
    // Another open asked of the pane since: a later loss leaves it alone.
    handle->OpenVideo(kGate, 0, 1, window, CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    // The device lost is kLift, but the pane has been asked to show kGate since. The old failure
    // must not mark it or bring the former channel back.
    loss();
    QVERIFY(!record->bReopen);
    QVERIFY(!record->isShowing(kLift, channel));
  }
  // Login states are not reset by init(), so kLift is logged out again for the tests that follow.
  dm->setLoginState(kLift, 0);
}

// The picture format is the one set on the settings page.
void TstDisplayWidget::snapshotNameFollowsTheInjectedClock_data() {
  QTest::addColumn<int>("setting");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("JPEG") << 0 << ".jpg";
  QTest::newRow("BMP") << 1 << ".bmp";
}

void TstDisplayWidget::snapshotNameFollowsTheInjectedClock() {
  QFETCH(int, setting);
  QFETCH(QString, suffix);
  SYSTEM_CONFIG settings = CDataManager::instance()->settingsSnapshot();
  settings.Storage.PicBMP = setting;
  CDataManager::instance()->replaceSettings(settings);
  makeLive(1, kGate, 0);
  const QDateTime when(QDate(2024, 1, 31), QTime(23, 59, 59));
  // The clock moves by differences, so the target time is reached from wherever it stands. The
  // first row advances from 0; in the second the difference is 0, because the clock kept its time.
  m_clock.advance(when.toMSecsSinceEpoch() - m_clock.nowMs());
  int format = -1;
  const QString name = m_display->captureFileName(1, &format);
  QVERIFY2(name.endsWith("/Gate_Channel_1-20240131_235959" + suffix), qPrintable(name));
  QVERIFY(name.startsWith(m_tree.path() + "/pictures/"));
  // initTestCase() only sets this path and does not create the folder, so it has to exist by the
  // time a name has been handed out.
  QVERIFY(QDir(m_tree.path() + "/pictures").exists());
  QCOMPARE(format, setting);
  // A window that shows nothing has no snapshot name.
  QVERIFY(m_display->captureFileName(9, &format).isEmpty());
}

// "Save as video group" files the group under the catalogue's root (id 1
// here), the tree shows it at once, a channel saved twice is shown once,
// and the group is read back at the next start.
void TstDisplayWidget::savedVideoGroupHangsUnderTheRootAndIsShownOnce() {
  CDataManager *dm = CDataManager::instance();
  // Without this setting the window menu has no entry 7, and the search for it below would fail.
  dm->systemConfig().videogroup = true;
  CDeviceTreeWidget tree;
  CDeviceTreeHandlers handlers(&tree, CDeviceTreeHandlers::Calls());
  connect(m_display.get(), &CDisplayWidget::sig_addVideoGroup, &handlers,
          &CDeviceTreeHandlers::slot_AddVideoGroup);
  // The signal carries a Video_Channel, and QSignalSpy can store an argument only if its type is
  // registered.
  qRegisterMetaType<Video_Channel>("Video_Channel");
  QSignalSpy added(m_display.get(), &CDisplayWidget::sig_addVideoGroup);
  // Replaces the name dialog, which would wait for a user. It offers the name to the taker and
  // passes the verdict back as its own result.
  m_display->SetGroupNameDialog([](QString *name, const GroupNameTaker &take) {
    *name = QStringLiteral("Stairs");
    return take(*name);
  });
  makeLive(4, kGate, 1);
  CAppContext::instance()->m_activeLiveWnd = 4;
  // The second round saves the same channel under the same name. The signal count of 1 below shows
  // that it adds nothing.
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<QMenu> menu(m_display->BuildWindowMenu(4));
    QVERIFY(menu);
    QAction *save = nullptr;
    for (QAction *a : menu->actions())
      if (a->data().toInt() == 7) save = a;
    QVERIFY(save);
    m_display->slot_OnMenuTriggered(save);
  }
  QCOMPARE(added.count(), 1);
  GROUP_INFO group;
  qstrncpy(group.OrgName, "Stairs", sizeof group.OrgName);
  group.OrgType = 1;
  // The lookup goes by name and type and fills in the ID, which the checks below use.
  QVERIFY(dm->findVideoGroupByName(group));
  QCOMPARE(dm->getGroup(group.ID, group), 0);
  QCOMPARE(group.OrgID, dm->rootGroupId());
  const QStringList lines = tree.dump().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Node type 4 is the group and 5 an entry in it. The entry line reads device, channel and group
  // ID, so for kGate it starts with "[5:6:1:".
  QCOMPARE(lines.filter(QStringLiteral("Stairs [4:")).size(), 1);
  QCOMPARE(lines.filter(QStringLiteral("[5:%1:1:%2]").arg(kGate).arg(group.ID)).size(), 1);

  // The next start reads the group and its entry back.
  const QString folder = dm->userFolder();
  CDataManager::destroyInstance();
  dm = CDataManager::instance();
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(folder);
  dm->loadAll();
  GROUP_INFO again;
  QCOMPARE(dm->getGroup(group.ID, again), 0);
  QCOMPARE(again.OrgID, group.OrgID);
  int id = group.ID;
  QList<Video_Channel> entries;
  bool found = false;
  // Walks the groups one at a time: id is passed in and comes back as the group whose entries were
  // read, and 0 means there was one. The walk stops at the saved group, which must hold exactly
  // one entry.
  for (int more = dm->getGroupChannels(id, entries); more == 0 && !found;
       more = dm->nextGroupChannels(id, entries))
    found = id == group.ID && entries.size() == 1 && entries[0].DevID == kGate &&
            entries[0].Channel == 1;
  QVERIFY(found);
}

// The bar's record button shows whether a recording runs in any live
// window, whichever pane is selected; pressed while one runs, it stops
// what runs and starts nothing; pressed while none runs, it starts every
// live window.
void TstDisplayWidget::recordButtonShowsAndTogglesWhatRuns() {
  CDataManager *dm = CDataManager::instance();
  const QString folder = m_tree.path() + "/records";
  QVERIFY(QDir().mkpath(folder));
  dm->systemConfig().Storage.HandleRecordPath = folder;
  const QString gate1 = CDataManager::channelKey(kGate, 1);
  // Recording flags live in the data manager, which init() leaves alone, so both channels are set
  // to "not recording" first.
  dm->setRecordingFlag(gate1, 0);
  dm->setRecordingFlag(CDataManager::channelKey(kGate, 0), 0);
  makeLive(0, kGate, 0);
  makeLive(3, kGate, 1);
  m_display->Grid()->SetActiveWnd(0);
  m_display->refreshWndStatus(CAppContext::instance()->liveWndInfo(0));
  QToolButton *button = nullptr;
  // The button is found by its translated text, so the lookup depends on the English texts loaded
  // in initTestCase().
  for (QToolButton *b : m_display->findChildren<QToolButton *>())
    if (b->text() == CInitLanguage::GetInstance()->GetString("Panegrid.AllRecord")) button = b;
  QVERIFY(button);
  QVERIFY(button->isCheckable());
  QVERIFY(!button->isChecked());

  button->click();
  QCOMPARE(posted(BUS_LIVE_START_RECORD).size(), 2);
  // Nothing runs before the module says so.
  QVERIFY(!button->isChecked());
  // The module started window 3 only; each answer is told to the display.
  dm->setRecordingFlag(gate1, 1);
  m_display->ShowRecordingState();
  QVERIFY(button->isChecked());
  // Another pane selected: still shown, it is what runs.
  m_display->refreshWndStatus(CAppContext::instance()->liveWndInfo(0));
  QVERIFY(button->isChecked());

  m_posted.clear();
  button->click();
  QCOMPARE(posted(BUS_LIVE_START_RECORD).size(), 0);
  const QList<ModuleMessage> stops = posted(BUS_LIVE_STOP_RECORD);
  QCOMPARE(stops.size(), 1);
  // Channel 1 is the one in window 3, although window 0 is the active pane: what runs is stopped,
  // not what is selected.
  QCOMPARE(stops.first().intAt(16), 1);
  // Still shown while it runs, until the module has stopped it.
  QVERIFY(button->isChecked());
  dm->setRecordingFlag(gate1, 0);
  m_display->ShowRecordingState();
  QVERIFY(!button->isChecked());
}

// Unlike the two rule tests, this one needs an application object, because it creates widgets and
// sends them events.
QTEST_MAIN(TstDisplayWidget)
#include "tst_displaywidget.moc"
