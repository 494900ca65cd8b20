// The playback handle against the playback module, the simulator, the real
// adapters and the player stand-in: a playback by time started through the
// handle moves its time line, and its stop frees the window and the device;
// channels started in step play the channels their own panes played.
#include <QtTest>
#include <atomic>

#include "cappcontext.h"
#include "chandlehost.h"
#include "cplaybackhandle.h"
#include "cplaybackmdl.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "liveworld.h"
#include "netbridgeharness.h"

namespace {

constexpr int32_t kDay = 1797120000;  // 2026-12-13 00:00:00 UTC
constexpr int32_t kStart = kDay + 10 * 3600;
constexpr int32_t kSeconds = 600;
constexpr int kWindow = 2;
constexpr int kWaitMs = 20000;  // upper bound only

// Hands each request to the module and its reply to the handle, as the
// main window's post and dispatch thread do.
class ModuleHost : public CHandleHost {
 public:
  LiveWorld *world = nullptr;
  CProcessBase *module = nullptr;
  CPlaybackHandle *handle = nullptr;
  QList<int> results;  // reply results in posting order (99: none came)
  QList<ModuleMessage> startReplies;  // the replies to starts, in posting order

  int PostModuleMessage(void *body) override {
    auto *request = static_cast<ModuleMessage *>(body);
    request->id = ++m_nextId;
    request->source = MODULE_UI;
    request->destination = MODULE_PLAYBACK;
    ModuleMessage copy = *request;
    module->Post(&copy);
    ModuleMessage reply;
    const int id = request->id, code = request->code;
    const bool answered = world->login().sink().take(
        [id, code](const ModuleMessage &r) {
          return r.kind == MESSAGE_REPLY && r.id == id && r.code == code;
        },
        &reply, kWaitMs);
    results << (answered ? reply.result : 99);
    if (answered && code == BUS_PLAYBACK_START) startReplies << reply;
    if (answered) handle->OnResponse(request, &reply);
    return 0;
  }

 private:
  std::atomic<int> m_nextId{1000};
};

}  // namespace

class TstPlaybackHandleSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void timePlaybackMovesItsTimeline();
  void startInStepPlaysTheChannelsItsOwnPanesPlayed_data();
  void startInStepPlaysTheChannelsItsOwnPanesPlayed();

 private:
  // The next position notice of `session`; false when none came.
  bool position(int session, int *value, int timeoutMs);
  // A by-time session of the recorded span of `channel` in `window`, shown
  // in `pane`.
  Time_Play_Info_t timeSession(int channel, int window, const LiveWorld::Pane &pane) const;

  LiveWorld m_w;
  std::unique_ptr<CPlayBackMdl> m_module;
  CPlaybackHandle m_handle;
  ModuleHost m_host;
  int m_device = -1;
};

void TstPlaybackHandleSim::initTestCase() {
  simdev::World world = SmallWorld();
  simdev::DeviceDef nb = NetbridgeDef("nb");
  for (int channel = 0; channel < 3; ++channel)
    nb.records.push_back({channel, kStart, kStart + kSeconds, 1});
  world.devices.push_back(nb);
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_device = m_w.addLoggedIn("nb", kNetbridgeFac);
  QVERIFY(m_device > 0);
  m_module = std::make_unique<CPlayBackMdl>(&m_w.login().sink(), m_w.services(),
                                            CPlaybackStore::instance());
  m_module->Start(QThread::InheritPriority);
  m_host.world = &m_w;
  m_host.module = m_module.get();
  m_host.handle = &m_handle;
  m_handle.SetHost(&m_host);
  m_handle.SetDecodePool(m_w.pool());
}

void TstPlaybackHandleSim::cleanupTestCase() {
  m_handle.StopAllWindows();
  m_module->Stop();
  m_module.reset();
}

bool TstPlaybackHandleSim::position(int session, int *value, int timeoutMs) {
  ModuleMessage m;
  const bool found = m_w.login().sink().take(
      [session](const ModuleMessage &n) {
        return n.code == UI_PLAYBACK_EVENT && n.kind == MESSAGE_NOTICE && n.intAt(40) == session &&
               n.intAt(16) == PLAYBACK_EVENT_POSITION;
      },
      &m, timeoutMs);
  if (found) *value = m.intAt(44);
  return found;
}

Time_Play_Info_t TstPlaybackHandleSim::timeSession(int channel, int window,
                                                   const LiveWorld::Pane &pane) const {
  Time_Play_Info_t s;
  std::memset(&s, 0, sizeof s);
  s.nStartTime = kStart;
  s.nPlayTime = kStart;
  s.nEndTime = kStart + kSeconds;
  s.nDevId = m_device;
  s.nChannel = channel;
  s.nWndIndex = window;
  s.widgetToken = pane.token;
  return s;
}

void TstPlaybackHandleSim::timePlaybackMovesItsTimeline() {
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kWindow);
  LiveWorld::Pane &pane = m_w.newPane();
  Time_Play_Info_t session = timeSession(0, kWindow, pane);
  QVERIFY(m_handle.StartTimePlayback(&session));
  QCOMPARE(m_host.results.value(0, 99), 0);
  const int id = session.nReqId;
  QCOMPARE(wnd->nPlayID, id);
  QCOMPARE(wnd->nState, 2);
  QVERIFY(wnd->bStarted);
  QVERIFY(!wnd->bStartPending);
  QCOMPARE(m_handle.TimePlaybackCount(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(pane.sink->Swaps() > 0, kWaitMs);

  // The clock moves a second at a time: the reported times stay inside the
  // span and move forward.
  QList<int> times;
  QElapsedTimer timer;
  timer.start();
  while (times.size() < 3 && timer.elapsed() < 60000) {
    m_w.clock().advance(1000);
    int value = 0;
    while (position(id, &value, 200)) {
      QVERIFY2(value >= kStart && value <= kStart + kSeconds, qPrintable(QString::number(value)));
      if (times.isEmpty() || value > times.last()) times << value;
    }
  }
  QVERIFY2(times.size() >= 3, qPrintable(QString::number(times.size())));

  // Pause through the handle: the module answers and the window says so.
  QVERIFY(m_handle.PauseWindow(kWindow));
  QCOMPARE(m_host.results.last(), 0);
  QCOMPARE(wnd->nPlayStatus, 2);
  QVERIFY(m_handle.PauseWindow(kWindow));
  QCOMPARE(m_host.results.last(), 0);
  QCOMPARE(wnd->nPlayStatus, 1);

  // The window's decode channel: volume steps read back as set, a stored
  // 0 as 1; sound is refused while a talk runs.
  QVERIFY(m_handle.SetWindowVolume(kWindow, 0));
  QCOMPARE(m_handle.GetWindowVolume(kWindow), 1);
  QVERIFY(m_handle.SetWindowVolume(kWindow, 10));
  QCOMPARE(m_handle.GetWindowVolume(kWindow), 10);
  CAppContext::instance()->m_talkDevice = m_device;
  QVERIFY(!m_handle.SetWindowSound(kWindow, true));
  QVERIFY(!wnd->bSound);
  CAppContext::instance()->m_talkDevice = 0;

  QVERIFY(m_handle.StopTimePlayback(id));
  QCOMPARE(m_host.results.last(), 0);
  QCOMPARE(wnd->nState, 0);
  QCOMPARE(m_handle.TimePlaybackCount(), 0);
  QVERIFY(CPlaybackStore::instance()->getTimeSession(id) == nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("nb").playbackCount(), 0, kWaitMs);
  // The id is no longer the window's: a second stop is refused.
  QVERIFY(!m_handle.StopTimePlayback(id));
}

// Channel 1 plays by time in one pane; channels 1 to 3 are then started in
// step in panes 1 to 3 of the engine's own answer. A channel only a pane
// of the start played plays in the start; one that a pane left alone
// plays is refused, and the refusal names that pane, which plays on.
void TstPlaybackHandleSim::startInStepPlaysTheChannelsItsOwnPanesPlayed_data() {
  QTest::addColumn<int>("holder");   // the pane that plays channel 1 first
  QTest::addColumn<int>("refused");  // the window of the start refused, -1 none
  QTest::newRow("pane 3 plays channel 1, the start takes it") << 2 << -1;
  QTest::newRow("pane 1 plays channel 1, the start takes it") << 0 << -1;
  QTest::newRow("pane 4 plays channel 1, the start leaves it alone") << 3 << 0;
}

void TstPlaybackHandleSim::startInStepPlaysTheChannelsItsOwnPanesPlayed() {
  QFETCH(int, holder);
  QFETCH(int, refused);
  auto session = [this](int channel, int window) {
    return timeSession(channel, window, m_w.newPane());
  };
  Time_Play_Info_t first = session(0, holder);
  QVERIFY(m_handle.StartTimePlayback(&first));
  QCOMPARE(m_host.startReplies.last().result, 0);
  QList<Time_Play_Info_t> step;
  for (int channel = 0; channel < 3; ++channel) step << session(channel, channel);
  m_host.startReplies.clear();
  m_handle.StartTimePlaybackAll(step);

  QCOMPARE(m_host.startReplies.size(), 3);
  for (int window = 0; window < 3; ++window) {
    const ModuleMessage &reply = m_host.startReplies[window];
    const CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(window);
    if (window == refused) {
      QCOMPARE(reply.result, int(CPlayBackMdl::kChannelBusy));
      QCOMPARE(reply.intAt(CPlayBackMdl::kHolderWindowOffset), holder);
      QCOMPARE(wnd->nState, 0);
    } else {
      QVERIFY2(reply.result == 0,
               qPrintable(QStringLiteral("window %1 refused, holder %2")
                              .arg(window)
                              .arg(reply.intAt(CPlayBackMdl::kHolderWindowOffset))));
      QCOMPARE(wnd->nState, 2);
      QCOMPARE(wnd->nChannel, window);
      QVERIFY(wnd->bStarted);
    }
  }
  const CPlayWndInfo *kept = CAppContext::instance()->playbackWndInfo(holder);
  if (refused >= 0) QCOMPARE(kept->nPlayID, first.nReqId);
  // The device serves one playback a channel: three, whoever holds channel 1.
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("nb").playbackCount(), 3, kWaitMs);
  m_handle.StopAllWindows();
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("nb").playbackCount(), 0, kWaitMs);
}

QTEST_GUILESS_MAIN(TstPlaybackHandleSim)
#include "tst_playbackhandle_sim.moc"
