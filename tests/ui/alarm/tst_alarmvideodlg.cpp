// The alarm-video pop-up: what it posts for a linkage (open, renew with a
// picture, replace, preset, TV-wall link, parked open for a device that is
// not logged in), its expiry on a hand-driven clock, the sound, the panes
// of a device lost during an alarm, and the window records changed on the
// GUI thread only.
#include <QtTest>
#include <thread>

#include "alarmlinkkind.h"
#include "alarmtestworld.h"
#include "calarmvideodlg.h"
#include "chandlehost.h"
#include "cpanegrid.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "ialarmsound.h"
#include "qmylabel.h"

namespace {

constexpr int64_t kStart = 1780315200;

struct FakeSound : IAlarmSound {
  QStringList played;
  void Play(const QString &path) override { played << path; }
};

struct Posted {
  QList<ModuleMessage> bodies;
  QList<QList<int>> walls;
  QList<int> codes() const {
    QList<int> c;
    for (const ModuleMessage &m : bodies) c << m.code;
    return c;
  }
};

AlarmLinkTarget Target(int device, int channel, int pane, int stay = 10) {
  AlarmLinkTarget t;
  t.DevID = device;
  t.Channel = int16_t(channel);
  t.window = int16_t(pane);
  t.stayTime = stay;
  t.Stream = 1;
  t.DecoderChanner = -1;
  return t;
}

CPlayWndInfo *Pane(int pane) { return CAppContext::instance()->alarmWndInfo(pane); }

// Hands the handle's pane changes for the pop-up's grid to the pop-up on
// the GUI thread, as the main window's signals do, and keeps the codes it
// posts.
struct PopupHost : CHandleHost {
  explicit PopupHost(CAlarmVideoDlg *dlg) : dlg(dlg) {}
  int PostModuleMessage(void *body) override {
    codes << static_cast<ModuleMessage *>(body)->code;
    return 0;
  }
  void EmitResetWnd(int window, int grid) override {
    if (grid == 1) QMetaObject::invokeMethod(dlg, [=] { dlg->slot_resetWnd(window); });
  }
  void EmitSetWndMessage(int window, int grid, const QString &text) override {
    QMetaObject::invokeMethod(dlg, [=] { dlg->slot_SetMessage(window, grid, text); });
  }
  void EmitSetWndTitle(int window, int grid, const QString &text) override {
    QMetaObject::invokeMethod(dlg, [=] { dlg->slot_SetWindTitle(window, grid, text); });
  }
  CAlarmVideoDlg *dlg;
  QList<int> codes;
};

}  // namespace

class TstAlarmVideoDlg : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<alarmtest::World> m_world;
  std::unique_ptr<CManualClock> m_clock;
  std::shared_ptr<FakeSound> m_sound;
  Posted m_posted;
  std::unique_ptr<CAlarmVideoDlg> m_dlg;

  // The device's login is lost, as the engine's notice 1 tells the live
  // handle on the dispatch thread.
  static void LoseDevice(CRealPlayHandle *handle, int device) {
    CDataManager::instance()->setLoginState(device, 3);
    ModuleMessage lost;
    ClearModuleMessage(&lost);
    lost.code = UI_DEVICE_STATE;
    lost.kind = MESSAGE_NOTICE;
    lost.setIntAt(kDeviceIdOffset, device);
    lost.setIntAt(44, 5);  // the session that was lost
    std::thread dispatch([&] { handle->OnNotice(&lost); });
    dispatch.join();
  }
  QMyLabel *Label(int pane) const { return static_cast<QMyLabel *>(m_dlg->grid()->GetHWND(pane)); }
  // The texts of the pane's labels: its title bar's and its picture's.
  QStringList Texts(int pane) const {
    QStringList texts;
    for (QLabel *label : Label(pane)->parentWidget()->parentWidget()->findChildren<QLabel *>())
      texts << label->text();
    return texts;
  }

 private slots:
  void init() {
    m_world.reset(new alarmtest::World);
    for (int device : {10, 11})
      alarmtest::World::editDevice(device, [](DEVICE_INFO &d) { d.LoginHandle = 5; });
    m_clock.reset(new CManualClock(kStart * 1000));
    m_sound = std::make_shared<FakeSound>();
    m_posted = Posted();
    AlarmVideoServices services;
    services.post = [this](void *body) {
      ModuleMessage copy;
      std::memcpy(&copy, body, sizeof copy);
      m_posted.bodies << copy;
      return 0;
    };
    services.parkOpen = [](const ModuleMessage &) { return 77; };
    services.linkWall = [this](int d, int c, int dec, int decCh) {
      m_posted.walls << QList<int>{d, c, dec, decCh};
    };
    services.sound = m_sound;
    services.clock = m_clock.get();
    m_dlg.reset(new CAlarmVideoDlg(nullptr, services));
  }
  void cleanup() {
    m_dlg.reset();
    m_world.reset();
  }

  void twoTargetsOpenTwoPanesAndTheSameCameraRenewsItsStay() {
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(10, 0, 0));
    kind.AddTarget(Target(10, 1, 1, 30));
    QCOMPARE(m_dlg->OnAlarm(10, 1, &kind), 0);
    QCOMPARE(m_posted.codes(), (QList<int>{161, 161}));
    const ModuleMessage &open = m_posted.bodies[0];
    QCOMPARE(open.intAt(16), 0);
    QCOMPARE(open.intAt(20), 1);
    QCOMPARE(open.intAt(24), 2);
    QCOMPARE(open.intAt(28), 12);  // a motion picture
    QVERIFY(open.intAt(32) != 0);
    QCOMPARE(open.intAt(40), 10);
    QCOMPARE(open.intAt(44), 0);
    QCOMPARE(m_posted.bodies[1].intAt(48), 1);
    QCOMPARE(Pane(1)->nKeepSeconds, 30);
    QCOMPARE(Pane(0)->nState, 1);
    QCOMPARE(Pane(0)->nOpenType, 2);

    Pane(0)->tOpenTime = int32_t(kStart);  // the engine's open result
    m_clock->advance(5000);
    m_posted.bodies.clear();
    AlarmLinkKind again(1);
    again.Capture = 1;
    again.AddTarget(Target(10, 0, 0, 20));
    QCOMPARE(m_dlg->OnAlarm(10, 1, &again), 0);
    QCOMPARE(m_posted.codes(), QList<int>{163});
    QCOMPARE(m_posted.bodies[0].intAt(20), 12);
    QCOMPARE(m_posted.bodies[0].intAt(24), 2);
    QCOMPARE(Pane(0)->tOpenTime, int32_t(kStart + 5));
    QCOMPARE(Pane(0)->nKeepSeconds, 20);
  }

  void anotherCameraReplacesThePane() {
    AlarmLinkKind first(1), second(1);
    first.AddTarget(Target(10, 0, 4));
    second.AddTarget(Target(11, 0, 4));
    m_dlg->OnAlarm(10, 1, &first);
    m_posted.bodies.clear();
    m_dlg->OnAlarm(11, 1, &second);
    QCOMPARE(m_posted.codes(), (QList<int>{152, 161}));
    QCOMPARE(m_posted.bodies[0].intAt(40), 10);
    QCOMPARE(m_posted.bodies[0].intAt(20), 4);
    QCOMPARE(m_posted.bodies[0].intAt(24), 1);  // its recording stops too
    QCOMPARE(m_posted.bodies[1].intAt(40), 11);
  }

  void paneClosesOnlyAfterItsStay() {
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(10, 0, 2, 10));
    kind.AddTarget(Target(10, 3, 3, 10));
    m_dlg->OnAlarm(10, 1, &kind);
    Pane(2)->tOpenTime = int32_t(kStart);  // pane 3's open never answered
    m_posted.bodies.clear();
    m_clock->advance(10000);
    m_dlg->slot_timerOut();
    QVERIFY(m_posted.bodies.isEmpty());
    m_clock->advance(1000);
    m_dlg->slot_timerOut();
    QCOMPARE(m_posted.codes(), QList<int>{152});
    QCOMPARE(m_posted.bodies[0].intAt(20), 2);
    QCOMPARE(Pane(2)->nState, 0);
    m_clock->advance(3600 * 1000);
    m_dlg->slot_timerOut();
    QCOMPARE(m_posted.bodies.size(), 1);
    QCOMPARE(Pane(3)->nState, 1);
  }

  void deviceNotLoggedInParksTheOpen() {
    alarmtest::World::editDevice(10, [](DEVICE_INFO &d) { d.LoginHandle = 0; });
    AlarmLinkKind kind(0);
    kind.AddTarget(Target(10, 1, 0));
    m_dlg->OnAlarm(10, 0, &kind);
    QCOMPARE(m_posted.codes(), QList<int>{202});
    QCOMPARE(m_posted.bodies[0].intAt(568), 77);
    QCOMPARE(Pane(0)->nState, 0);  // idle until the login's reply
  }

  void presetAndWallLinks() {
    AlarmLinkKind kind(3);
    AlarmLinkTarget preset = Target(10, 0, 0);
    preset.Prepoint = 255;
    AlarmLinkTarget wall = Target(11, 0, 9);
    wall.Decoder = 12;
    wall.DecoderChanner = 1;
    kind.AddTarget(preset);
    kind.AddTarget(wall);
    m_dlg->OnAlarm(10, 3, &kind);
    QCOMPARE(m_posted.codes(), (QList<int>{161, 261}));
    QCOMPARE(m_posted.bodies[0].intAt(28), 15);  // a video-loss picture
    QCOMPARE(m_posted.bodies[1].intAt(20), 11);
    QCOMPARE(m_posted.bodies[1].intAt(24), 255);
    QCOMPARE(m_posted.walls, (QList<QList<int>>{{11, 0, 12, 1}}));
  }

  void cloudDeviceOpensTheSubStream() {
    alarmtest::World::editDevice(10, [](DEVICE_INFO &d) { d.bIp = 4; });
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(10, 0, 0));
    m_dlg->OnAlarm(10, 1, &kind);
    QCOMPARE(m_posted.bodies[0].intAt(20), 2);
  }

  void soundPlaysOncePerAlarm() {
    AlarmLinkKind kind(1);
    kind.Sound = 1;
    for (int pane = 0; pane < 3; ++pane) kind.AddTarget(Target(10, pane, pane));
    m_dlg->OnAlarm(10, 1, &kind);
    QTRY_COMPARE(m_sound->played.size(), 1);
    QVERIFY(m_sound->played.first().endsWith(QStringLiteral("/sound/alarmsound.wav")));
    QCOMPARE(m_dlg->OnAlarm(99, 1, &kind), -1);  // unknown source: nothing at all
    QCOMPARE(m_dlg->OnAlarm(10, 1, nullptr), -1);
    QCoreApplication::processEvents();
    QCOMPARE(m_sound->played.size(), 1);
  }

  void stopButtonClosesItsPane() {
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(10, 0, 6));
    m_dlg->OnAlarm(10, 1, &kind);
    m_posted.bodies.clear();
    m_dlg->slot_OnWndBtnClicked(6, BTN_CAPTURE);
    QVERIFY(m_posted.bodies.isEmpty());
    m_dlg->slot_OnWndBtnClicked(6, BTN_STOP);
    QCOMPARE(m_posted.codes(), QList<int>{152});
  }

  // A device lost during an alarm: its panes are freed at once and say why
  // they are empty under the camera's title, as the main window hands the
  // handle's notices to the pop-up; another device's pane plays on, and the
  // device's next alarm opens its pane again.
  void lostDevicePaneShowsWhyItIsEmptyAndOpensWithTheNextAlarm() {
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(10, 0, 0));
    kind.AddTarget(Target(11, 0, 1));
    m_dlg->OnAlarm(10, 1, &kind);
    for (int pane : {0, 1}) {
      Pane(pane)->tOpenTime = int32_t(kStart);
      Pane(pane)->setTitle(QStringLiteral("cam%1:Channel1").arg(pane));
      m_dlg->slot_SetWindTitle(pane, 1, Pane(pane)->title());
    }
    PopupHost host(m_dlg.get());
    CRealPlayHandle handle;
    handle.SetHost(&host);
    m_posted.bodies.clear();
    LoseDevice(&handle, 10);
    QCOMPARE(Pane(0)->nState, 0);
    QCOMPARE(Pane(1)->nState, 1);
    QVERIFY(!host.codes.contains(BUS_LIVE_CLOSE_WINDOW));  // the engine closed the streams
    QTRY_COMPARE(Label(0)->Message(), QStringLiteral("Tip.Rtsp error!"));
    QVERIFY2(Texts(0).contains(QStringLiteral("cam0:Channel1")), qPrintable(Texts(0).join('|')));
    QCOMPARE(Label(1)->Message(), QString());
    QVERIFY(Texts(1).contains(QStringLiteral("cam1:Channel1")));
    m_dlg->OnAlarm(10, 1, &kind);
    QCOMPARE(m_posted.codes(), QList<int>{161});
    QCOMPARE(m_posted.bodies[0].intAt(48), 0);
  }

  // A lost device's pane keeps its stay: it says why it is empty until the
  // stay is over (counted from the open, or from the loss when the video
  // had not opened), then the pop-up closes it as it closes a video.
  void lostDevicePaneClosesAfterItsStay_data() {
    QTest::addColumn<bool>("opened");
    QTest::newRow("video open at the loss") << true;
    QTest::newRow("open unanswered at the loss") << false;
  }
  void lostDevicePaneClosesAfterItsStay() {
    QFETCH(bool, opened);
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(10, 0, 0, 60));
    m_dlg->OnAlarm(10, 1, &kind);
    if (opened) Pane(0)->tOpenTime = int32_t(kStart);
    m_clock->advance(4000);
    PopupHost host(m_dlg.get());
    CRealPlayHandle handle;
    handle.SetHost(&host);
    handle.SetClock(m_clock.get());
    const int64_t lostFrom = m_clock->steadySeconds();
    LoseDevice(&handle, 10);
    const int64_t lostTo = m_clock->steadySeconds();
    QTRY_COMPARE(Label(0)->Message(), QStringLiteral("Tip.Rtsp error!"));
    QCOMPARE(Pane(0)->nState, 0);
    const int64_t from = Pane(0)->tOpenTime;
    if (opened)
      QCOMPARE(from, kStart);
    else
      QVERIFY(from >= lostFrom && from <= lostTo);
    const int64_t now = m_clock->steadySeconds();
    QVERIFY(from + 60 > now);
    m_clock->advance((from + 60 - now) * 1000);
    m_posted.bodies.clear();
    m_dlg->slot_timerOut();
    QCOMPARE(Label(0)->Message(), QStringLiteral("Tip.Rtsp error!"));
    m_clock->advance(1000);
    m_dlg->slot_timerOut();
    QCOMPARE(Label(0)->Message(), QString());
    QCOMPARE(Pane(0)->tOpenTime, 0);
    QCOMPARE(Pane(0)->nOpenType, 0);
    QVERIFY(m_posted.bodies.isEmpty());  // no stream was left to close
    m_dlg->OnAlarm(10, 1, &kind);
    QCOMPARE(m_posted.codes(), QList<int>{161});
  }

  // The dispatch thread hands the work over: the records change when the
  // GUI thread runs it, not before.
  void recordsChangeOnTheGuiThreadOnly() {
    AlarmLinkKind kind(1);
    kind.AddTarget(Target(11, 0, 5));
    int result = 99;
    std::thread dispatch([&] { result = m_dlg->OnAlarm(11, 1, &kind); });
    dispatch.join();
    QCOMPARE(result, 0);
    QCOMPARE(Pane(5)->nState, 0);
    QVERIFY(m_posted.bodies.isEmpty());
    QTRY_COMPARE(Pane(5)->nState, 1);
    QCOMPARE(m_posted.codes(), QList<int>{161});
  }
};

QTEST_MAIN(TstAlarmVideoDlg)
#include "tst_alarmvideodlg.moc"
