// The live handle and the scheme runner end to end on a real (virtual) X
// display: the staged catalogue and adapters, the simulated devices, the
// router with its modules, the dispatch of replies and notices, and a
// Panegrid grid whose panes show what the devices send.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "chandlehost.h"
#include "cinboxwaker.h"
#include "clogicmdl.h"
#include "cpanegrid.h"
#include "cprocessmonitorproject.h"
#include "crealplayhandle.h"
#include "csdkmanager.h"
#include "cuidispatch.h"
#include "cuimodulelink.h"
#include "engineappcontext.h"
#include "loginworld.h"
#include "netbridgeharness.h"
#include "newplayer.h"

namespace {

constexpr int kWaitMs = 30000;  // upper bound only
// The last of the grid's four panes (0 to 3), so a picture that wrongly went to the first pane
// would show: the open test also checks that pane 0 stays one colour.
constexpr int kPane = 3;

// Posts through the router's link and remembers what it posted.
class LinkHost : public CHandleHost {
 public:
  CUiModuleLink *link = nullptr;
  int PostModuleMessage(void *body) override {
    {
      // The lock covers only the copy and is gone before the link is called, so a post that leads
      // back into this host cannot block on it. The message is kept by value, as it stood before
      // the link saw it.
      QMutexLocker lock(&m_lock);
      m_posted << *static_cast<ModuleMessage *>(body);
    }
    // Without a link the message is only recorded; the result is 0 either way.
    if (link) link->PostModuleMessage(body);
    return 0;
  }
  // Hands out a copy taken under the lock, so a test can walk the list while another thread goes
  // on posting.
  QList<ModuleMessage> posted() {
    QMutexLocker lock(&m_lock);
    return m_posted;
  }

 private:
  QMutex m_lock;
  QList<ModuleMessage> m_posted;
};

// Swallows what the dispatcher reports to its host; these tests look at the panes and the posted
// messages instead. Translate hands keys back untranslated.
class QuietDispatchHost : public CUiDispatchHost {
 public:
  void EmitInsertOperateInfo(ModuleMessage) override {}
  void EmitInsertAlarmInfo(ModuleMessage) override {}
  void EmitSetWndMessage(int, int, const QString &) override {}
  void EmitSetAudioVoice(int) override {}
  void SaveDevice(int) override {}
  QString Translate(const QString &key) override { return key; }
};

// The pane as the X server shows it.
QImage PaneOnScreen(QWidget *pane) {
  // Grabbing window 0 takes the whole screen, so the pane is cut out by its global position. This
  // sees what is really displayed, including pixels drawn into the pane's native window without
  // Qt.
  const QPoint origin = pane->mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, origin.x(), origin.y(), pane->width(), pane->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Compares every third pixel in both directions with the top left one; a 7 by 7 image is read at
// columns and rows 0, 3 and 6. A null image counts as one colour, so a failed grab keeps a wait
// for pictures waiting.
bool Uniform(const QImage &image) {
  if (image.isNull()) return true;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != first) return false;
  return true;
}

}  // namespace

// The tests run in the order they are declared and build on each other: the first leaves pane 3
// playing, the second reopens the same channel there, the third closes it, and the runner then
// starts with no stream open. Keep that order when adding one.
class TstHandlesLive : public QObject {
  Q_OBJECT
  LoginWorld m_world;
  int m_device = 0;
  CAppContext *m_context = nullptr;
  std::unique_ptr<CUiModuleLink> m_link;
  LinkHost m_host;
  QuietDispatchHost m_dispatchHost;
  std::unique_ptr<CUiDispatcher> m_dispatcher;
  CInboxWaker m_waker;
  // Written by the test thread and read by the pump thread, hence atomic. Setting it is not enough
  // to end a sleeping pump; m_waker must be woken afterwards.
  std::atomic<bool> m_pumpStop{false};
  std::thread m_pump;
  std::unique_ptr<CPanegrid> m_grid;
  CRealPlayHandle m_handle;

  QWidget *Pane(int i) { return static_cast<QWidget *>(m_grid->GetHWND(i)); }
  void Screenshot(const QString &name) {
    QDir().mkpath(QStringLiteral(ZORV_SCREENSHOT_DIR));
    QGuiApplication::primaryScreen()
        ->grabWindow(m_grid->winId())
        .save(QStringLiteral(ZORV_SCREENSHOT_DIR "/handles_%1.png").arg(name));
  }
  // Pictures arrive: the pane is not one colour and changes.
  void ExpectPictures(int pane) {
    // The expression is evaluated again on each try, so each try grabs a fresh image. A failed
    // check returns from this helper only; the calling test carries on, already marked as failed.
    QTRY_VERIFY_WITH_TIMEOUT(!Uniform(PaneOnScreen(Pane(pane))), kWaitMs);
    const QImage first = PaneOnScreen(Pane(pane));
    QTRY_VERIFY_WITH_TIMEOUT(PaneOnScreen(Pane(pane)) != first, kWaitMs);
  }

 private slots:
  void initTestCase() {
    // The engine's modules bind the program's own catalogue: the staged one.
    const QString sdk = QCoreApplication::applicationDirPath() + "/SDK";
    // An SDK folder or link left by an earlier run is kept, since QFile::link does not replace an
    // existing name.
    if (!QFileInfo::exists(sdk)) QVERIFY(QFile::link(QStringLiteral(ZORV_RUN_DIR "/bin/SDK"), sdk));

    simdev::World world = SmallWorld();
    world.devices.push_back(NetbridgeDef("cam"));
    QString error;
    QVERIFY2(m_world.start(world, &error), qPrintable(error));
    m_device = m_world.addDevice("cam", kConnectIp);
    QVERIFY(m_device > 0);

    NewPlayer::GetInstance();
    CSdkManager *sdkManager = CSdkManager::GetInstance();
    sdkManager->SetRelaySettingsProvider([] { return RelayServerSettings(); });
    sdkManager->LoadAll();
    QVERIFY(sdkManager->GetNetSdk(kNetbridgeFac));
    QVERIFY(CDecodeChannelPool::GetInstance()->Create(CDecodeChannelPool::kMaxChannels));

    m_context = CAppContext::instance();
    InstallEngineRouterHooks(m_context);
    m_link = MakeAppContextLink(m_context);
    QVERIFY(m_link);
    m_host.link = m_link.get();
    m_handle.SetHost(&m_host);
    m_dispatcher = std::make_unique<CUiDispatcher>(m_context, &m_dispatchHost);
    // Closes the loop: the handle posts its requests through m_host and the link, and the
    // dispatcher brings the replies and notices back to the same handle.
    CRealPlayHandle *handle = &m_handle;
    m_dispatcher->EditHandlers([handle](CUiHandlers &h) {
      h.realPlayResponse = [handle](ModuleMessage *request, ModuleMessage *reply) {
        handle->OnResponse(request, reply);
      };
      h.realPlayNotice = [handle](ModuleMessage *notice) { handle->OnNotice(notice); };
    });
    // Started only after the handlers are set, so no reply can be dispatched while they are
    // missing.
    m_pump = std::thread([this] { m_dispatcher->RunPump(&m_waker, m_pumpStop); });

    CPanegrid::SetLanguageFile(QStringLiteral(ZORV_RUN_DIR "/Language/English.ini"));
    m_grid = std::make_unique<CPanegrid>(nullptr, WND_TYPE_MONITOR, 4);
    m_grid->resize(720, 560);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_grid->SetShowWndNo(4);
    // Ties each pane to the record of the same number that liveWndInfo(i) returns later. Asking
    // for winId() also gives the pane a native window if it had none.
    for (int i = 0; i < 4; ++i) m_context->bindLiveWnd(Pane(i), Pane(i)->winId(), i);
    m_handle.SetLiveGrid(m_grid.get());
  }

  void cleanupTestCase() {
    // The flag goes first, then the wake, then the join. Woken before the flag was set, the pump
    // could find nothing to do and sleep again, and the join would hang.
    m_pumpStop = true;
    m_waker.Wake();
    if (m_pump.joinable()) m_pump.join();
    m_link->ReleaseRouter();
    m_context->releaseLogicModule();
    m_link.reset();
    CDecodeChannelPool::ReleaseInstance();
    // Delivers events still queued for this thread while the grid exists.
    QCoreApplication::processEvents();
    m_grid.reset();
  }

  void openOnLoggedOutDeviceParksLogsInAndShowsPictures() {
    QCOMPARE(CDataManager::instance()->getLoginState(m_device), 0);
    m_handle.OpenVideo(m_device, 0, CRealPlayHandle::kMainStream, kPane, CRealPlayHandle::kLiveWnd,
                       0, 0, 0, 0, 0);
    // Parked: a login request carries the park number; the pane's record
    // waits for the login.
    const QList<ModuleMessage> posted = m_host.posted();
    // The login request is the only message so far; the open itself has not been posted.
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted[0].code, int(BUS_LOGIN_DEVICE));
    QVERIFY(posted[0].intAt(kParkNumberOffset) > 0);
    QCOMPARE(posted[0].intAt(kDeviceIdOffset), m_device);

    // The login reply re-runs the open; pictures reach pane 3 only.
    QTRY_COMPARE_WITH_TIMEOUT(CDataManager::instance()->getLoginState(m_device), 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_context->liveWndInfo(kPane)->isShowing(m_device, 0), kWaitMs);
    ExpectPictures(kPane);
    QVERIFY(Uniform(PaneOnScreen(Pane(0))));
    QTRY_VERIFY_WITH_TIMEOUT(!m_context->liveWndInfo(kPane)->title().isEmpty(), kWaitMs);
    Screenshot(QStringLiteral("pane3"));
    // Checked at the device's end as well; the closing test waits for this count to fall to 0.
    QVERIFY(m_world.device("cam").streamCount() > 0);
  }

  void reopeningWhatThePaneShowsKeepsItsPictures() {
    const int before = m_host.posted().size();
    m_handle.OpenVideo(m_device, 0, CRealPlayHandle::kMainStream, kPane, CRealPlayHandle::kLiveWnd,
                       0, 0, 0, 0, 0);
    // Same device, channel, stream and pane: nothing new is posted, and the running stream goes on
    // feeding the pane.
    QCOMPARE(m_host.posted().size(), before);
    QCOMPARE(m_context->liveWndInfo(kPane)->nState, 1);
    ExpectPictures(kPane);
  }

  void closingStopsTheDeviceStream() {
    m_handle.CloseVideo(kPane, CRealPlayHandle::kLiveWnd);
    // The record is cleared by the time CloseVideo returns, whereas the device notices later, so
    // only the stream count is polled.
    QCOMPARE(m_context->liveWndInfo(kPane)->nState, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_world.device("cam").streamCount(), 0, kWaitMs);
  }

  void runnerShowsTwoChannelsInTurn() {
    // Time moves only when the test advances it, so the stays of 20 and 30 seconds cost no real
    // waiting.
    CManualClock clock(1700000000000LL);
    CProjectCommandHandler commands(&m_handle, &clock);
    XMLTask task(1, "tour", 1);
    QCOMPARE(task.InitWindows(1), 0);
    XMLWindow *window = task.GetWindow(0);
    QVERIFY(window);
    window->AddChannel(m_device, 1, CRealPlayHandle::kMainStream, 20, 0);
    window->AddChannel(m_device, 2, CRealPlayHandle::kMainStream, 30, 0);
    CProcessMonitorProject *runner = commands.Project();
    runner->SetScheme(&task, true);
    QVERIFY(runner->Start());
    // The runner must already be waiting on the clock before time is moved, or the advance could
    // pass before its stay had begun.
    QVERIFY(clock.waitForWaiters(1));
    CPlayWndInfo *record = m_context->liveWndInfo(0);
    QTRY_VERIFY_WITH_TIMEOUT(record->isShowing(m_device, 1), kWaitMs);
    QCOMPARE(record->nOpenType, int(CRealPlayHandle::kSchemeWnd));
    ExpectPictures(0);
    Screenshot(QStringLiteral("tour_first"));

    // Not yet: the first channel stays 20 s.
    QVERIFY(clock.advanceAndSettle(19000));
    QVERIFY(record->isShowing(m_device, 1));
    // 19000 + 1000 ms makes the full 20 s of the first stay, so channel 2 takes over.
    QVERIFY(clock.advanceAndSettle(1000));
    QTRY_VERIFY_WITH_TIMEOUT(record->isShowing(m_device, 2), kWaitMs);
    ExpectPictures(0);
    Screenshot(QStringLiteral("tour_second"));
    // After another 30 s, 50 s in all, the list is at its end and starts over with channel 1.
    QVERIFY(clock.advanceAndSettle(30000));
    QTRY_VERIFY_WITH_TIMEOUT(record->isShowing(m_device, 1), kWaitMs);

    // Stopping closes what the runner opened.
    QVERIFY(runner->Stop());
    QCOMPARE(record->nState, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_world.device("cam").streamCount(), 0, kWaitMs);
  }
};

QTEST_MAIN(TstHandlesLive)
#include "tst_handles_live.moc"
