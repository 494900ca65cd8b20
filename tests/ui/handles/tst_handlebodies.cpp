// The bodies the handles build: codes, kinds and the byte offsets of the
// 572-byte module message, and when nothing is posted.
#include <QtTest>
#include <functional>

#include "cconfigurehandle.h"
#include "crealplayhandle.h"
#include "handlefixture.h"
#include "handleutil.h"

namespace {

// Calls the handles with a recording host behind them, so that the messages they post are kept for
// inspection instead of being handled by a module. The fixture is started once with one camera,
// and before each test function or data row init empties the recorder and puts that camera's
// channel back into window 2. Most request bodies are covered by a table whose rows hold a call
// and the expected fields, run by one shared function. The other tests follow state that spans
// calls: parked opens, window records, channel states and the checks before recording. Channel
// states outlive a test, so the test that sets them by hand puts them back.
constexpr int kShownWindow = 2;
// Differs from kShownWindow, so a body with the channel and window fields swapped fails its row.
constexpr int kShownChannel = 1;

using Build = std::function<void(CRealPlayHandle &, CConfigureHandle &, int device)>;
// One row of the table: a call on the handles and the message it must lead to. Offsets that are
// absent from words are not compared, so a row pins down just the fields it names.
struct Case {
  // Runs in bodies(), after init has rebuilt the window. The device id comes in as an argument, so
  // the lambdas capture nothing.
  Build build;
  int code;  // 0: nothing is posted
  int kind;
  QList<QPair<int, int>> words;  // byte offset, value; -1 stands for the device
};

}  // namespace

// Lets addColumn and QFETCH carry a Case inside a QVariant. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)

class TstHandleBodies : public QObject {
  Q_OBJECT
  HandleFixture m_f;
  // Declared before the handles that are given its address, so it is destroyed after them.
  RecordingHost m_host;
  CRealPlayHandle m_live;
  CConfigureHandle m_configure;
  int m_device = 0;

  CPlayWndInfo *Shown() { return m_f.context->liveWndInfo(kShownWindow); }

 private slots:
  void initTestCase() {
    QVERIFY(m_f.start());
    // A camera of four channels with a non-zero login handle. With 0 as the last argument an open
    // would be parked behind a login, as openOfALoggedOutDeviceParksTheOpen shows.
    m_device = m_f.addDevice("cam", 4, 77);
    QVERIFY(m_device > 0);
    m_live.SetHost(&m_host);
    m_configure.SetHost(&m_host);
  }

  // Runs before each test function and each data row, since calls such as CloseVideo reset the
  // window record that later rows rely on.
  void init() {
    m_host.posted.clear();
    m_host.calls.clear();
    m_f.resetWindows();
    CPlayWndInfo *w = Shown();
    w->lDevID = m_device;
    w->nChannel = kShownChannel;
    w->nState = 1;
    // CaptureWindow refuses a window whose play status is 0.
    w->nPlayStatus = 1;
    w->nOpenType = CRealPlayHandle::kLiveWnd;
    w->nStreamType = CRealPlayHandle::kMainStream;
    w->bRecord = true;
    m_f.context->m_activeLiveWnd = kShownWindow;
    // Three different values, so that byte 24 of a PTZ body tells which one the handle picked: 6
    // for a preset, 3 for a cruise, 8 for the speed.
    m_f.context->m_ptzPreset = 6;
    m_f.context->m_ptzCruise = 3;
    m_f.context->m_ptzSpeed = 8;
  }

  void bodies_data() {
    QTest::addColumn<Case>("c");
    // Placeholder for the device id; bodies() replaces it with m_device when it compares.
    const int D = -1;
    auto row = [](const char *name, Build b, int code, int kind, QList<QPair<int, int>> words) {
      QTest::newRow(name) << Case{std::move(b), code, kind, std::move(words)};
    };
    using P = QPair<int, int>;
    row("login", [](auto &h, auto &, int d) { h.LoginDevice(d); }, 202, 0, {P(40, D)});
    row("auto login", [](auto &h, auto &, int d) { h.AddAutoLogin(d); }, 203, 2, {P(40, D)});
    row("no auto login", [](auto &h, auto &, int d) { h.RemoveAutoLogin(d); }, 204, 2, {P(40, D)});
    row("refresh state", [](auto &h, auto &, int d) { h.RefreshDeviceState(d); }, 205, 2,
        {P(40, D)});
    row("device lost", [](auto &h, auto &, int d) { h.NotifyDeviceLost(d); }, 101, 2, {P(40, D)});
    row("start talk", [](auto &h, auto &, int d) { h.StartTalk(d, 2); }, 352, 0,
        {P(40, D), P(16, 2)});
    // The call names just the window and its type. The device at byte 40 and channel 1 at byte 16
    // must come from the window record that init filled.
    row("close window", [](auto &h, auto &, int) { h.CloseVideo(kShownWindow, 1); }, 152, 0,
        {P(40, D), P(16, kShownChannel), P(20, kShownWindow), P(24, 1), P(28, 1)});
    // No window shows device d + 100, so there is no stream to close and the logout, 206, goes out
    // at once. For a shown device the next row expects the close, 154, with byte 16 set to 1 to
    // ask for the logout afterwards.
    row("close of a device shown nowhere",
        [](auto &h, auto &, int d) { h.CloseDeviceVideos(d + 100, 55, 3); }, 206, 2,
        {P(44, 55), P(20, 3)});
    row("close of a shown device", [](auto &h, auto &, int d) { h.CloseDeviceVideos(d, 55, 3); },
        154, 0, {P(40, D), P(44, 55), P(20, 3), P(16, 1)});
    row("volume",
        [](auto &h, auto &, int) {
          h.SetVolume(CAppContext::instance()->liveWndInfo(kShownWindow), 55);
        },
        168, 2, {P(40, D), P(16, kShownChannel), P(20, 55)});
    // The four arguments are 1 to 4, so each one can be traced to its place. Byte 568 is the last
    // int of the 572-byte message.
    row("colour: saturation at 568, hue at 8", [](auto &h, auto &, int) { h.SetColor(1, 2, 3, 4); },
        166, 2, {P(40, D), P(16, kShownChannel), P(20, 1), P(24, 2), P(568, 3), P(8, 4)});
    row("stop record",
        [](auto &h, auto &, int) {
          h.StopRecord(CAppContext::instance()->liveWndInfo(kShownWindow));
        },
        158, 0, {P(40, D), P(16, kShownChannel), P(568, kShownWindow)});
    row("ptz direction", [](auto &h, auto &, int) { h.SendPtzCommand(2, 1, 5); }, 259, 0,
        {P(40, D), P(16, kShownChannel), P(20, 2), P(24, 5), P(48, 1)});
    // The call passes 0 as speed, yet byte 24 must hold 8, the value of m_ptzSpeed.
    row("ptz zoom at the pad's speed", [](auto &h, auto &, int) { h.SendPtzCommand(4, 0, 0); }, 260,
        0, {P(20, 4), P(24, 8), P(48, 0)});
    // The second argument is 1 on release and 0 on press. A preset acts on the press alone, so the
    // release must not post it a second time.
    row("ptz preset released", [](auto &h, auto &, int) { h.SendPtzCommand(11, 1, 0); }, 0, 0, {});
    row("ptz preset pressed", [](auto &h, auto &, int) { h.SendPtzCommand(11, 0, 0); }, 261, 0,
        {P(20, 11), P(24, 6)});
    row("ptz cruise", [](auto &h, auto &, int) { h.SendPtzCommand(14, 1, 0); }, 261, 0,
        {P(20, 14), P(24, 3), P(48, 1)});
    // Commands 15 and 16 are translated: byte 20 becomes 54 for off or 53 for on, and byte 24 the
    // switch number, 1 for command 15 and 2 for command 16.
    row("ptz switch 1 off", [](auto &h, auto &, int) { h.SendPtzCommand(15, 1, 0); }, 261, 0,
        {P(20, 54), P(24, 1)});
    row("ptz switch 2 on", [](auto &h, auto &, int) { h.SendPtzCommand(16, 0, 0); }, 261, 0,
        {P(20, 53), P(24, 2)});
    row("ptz unknown", [](auto &h, auto &, int) { h.SendPtzCommand(12, 0, 0); }, 0, 0, {});
    row("channel names", [](auto &, auto &c, int d) { c.GetChannelName(d); }, 264, 0, {P(40, D)});
    row("screen division", [](auto &, auto &c, int d) { c.SetDecodeScreenDiv(d, 1, 3); }, 271, 0,
        {P(40, D), P(16, 1), P(20, 3)});
    // The device is the third argument but still goes to byte 40; the 9, 2 and 3 around it land at
    // bytes 48, 52 and 44.
    row("link wall", [](auto &, auto &c, int d) { c.LinkWall(9, 2, d, 3); }, 269, 0,
        {P(40, D), P(44, 3), P(48, 9), P(52, 2)});
    row("alarm output", [](auto &, auto &c, int d) { c.SetAlarmOutput(d, 2, 1, true); }, 273, 0,
        {P(40, D), P(20, 2), P(44, 1), P(16, 1)});
  }

  // Makes the row's call, then checks the one message it posted. Exactly one is required, so a
  // handle that posts an extra message fails even if the first is right.
  void bodies() {
    QFETCH(Case, c);
    c.build(m_live, m_configure, m_device);
    if (c.code == 0) {
      QVERIFY(m_host.posted.isEmpty());
      return;
    }
    // A failed QCOMPARE returns from the function, so first() below is not reached with an empty
    // list.
    QCOMPARE(m_host.posted.size(), 1);
    const ModuleMessage &m = m_host.posted.first();
    QCOMPARE(m.code, c.code);
    QCOMPARE(m.kind, c.kind);
    for (const auto &w : c.words) {
      const int offset = w.first;
      const int expected = w.second == -1 ? m_device : w.second;
      // Byte 8 is the message's id field, used by the colour row for its fourth value, and is read
      // through the member.
      const int value = offset == 8 ? m.id : m.intAt(size_t(offset));
      QVERIFY2(
          value == expected,
          qPrintable(
              QStringLiteral("byte %1: %2, expected %3").arg(offset).arg(value).arg(expected)));
    }
  }

  // The record is cleared by the call itself: no reply is delivered here.
  void closingResetsTheWindowRecord() {
    m_live.CloseVideo(kShownWindow, CRealPlayHandle::kLiveWnd);
    QCOMPARE(Shown()->nState, 0);
    QCOMPARE(Shown()->lDevID, 0);
  }

  void snapshotPathIsTerminatedAtByte56() {
    QVERIFY(m_live.CaptureWindow(kShownWindow, QStringLiteral("/pics/cam 1.jpg"), 1));
    const ModuleMessage m = m_host.posted.first();
    QCOMPARE(m.code, int(BUS_LIVE_SNAPSHOT));
    QCOMPARE(m.intAt(20), 14);
    QCOMPARE(m.intAt(44), 1);
    // Building the QByteArray from a bare pointer reads up to the first zero byte, so the
    // comparison covers the terminator as well as the text.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&m) + 56), QByteArray("/pics/cam 1.jpg"));
    Shown()->nPlayStatus = 0;
    QVERIFY(!m_live.CaptureWindow(kShownWindow, QStringLiteral("/pics/x.jpg"), 0));
  }

  void clickScalesToTheDeviceScreenAndNeverDividesByZero_data() {
    QTest::addColumn<int>("paneWidth");
    QTest::addColumn<int>("paneHeight");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The click is at (200, 150) in a 400 by 300 pane and the device screen is 1920 by 1080: 200 *
    // 1920 / 400 = 960 and 150 * 1080 / 300 = 540. In the other rows -1 means that nothing is
    // posted.
    QTest::newRow("half way") << 400 << 300 << 960 << 540;
    QTest::newRow("zero width") << 0 << 300 << -1 << -1;
    QTest::newRow("zero height") << 400 << 0 << -1 << -1;
  }
  void clickScalesToTheDeviceScreenAndNeverDividesByZero() {
    QFETCH(int, paneWidth);
    QFETCH(int, paneHeight);
    QFETCH(int, x);
    QFETCH(int, y);
    // The composite output: the channel numbered like the channel count.
    Shown()->nChannel = 4;
    // getDevice hands out a record that has to be given back with ReleaseDevice, here before the
    // handle is called.
    DEVICE_INFO *dev = m_f.dm->getDevice(m_device);
    dev->VideoWidth = 1920;
    dev->VideoHeight = 1080;
    ReleaseDevice(dev);
    m_live.MouseClick(kShownWindow, 1, 513, QPoint(200, 150), paneWidth, paneHeight);
    if (x < 0) {
      QVERIFY(m_host.posted.isEmpty());
      return;
    }
    QCOMPARE(m_host.posted.size(), 1);
    const ModuleMessage &m = m_host.posted.first();
    QCOMPARE(m.code, 276);
    QCOMPARE(m.intAt(16), x);
    QCOMPARE(m.intAt(20), y);
    QCOMPARE(m.intAt(24), 1);
    QCOMPARE(m.intAt(28), 513);
  }

  // Two requests in a row must take consecutive ids, and the caller gets the same id that is in
  // the posted message.
  void remoteConfigReturnsThePostedId() {
    char buffer[64];
    const int first = m_configure.GetRemoteConfig(m_device, 0, 7, int(sizeof buffer), buffer, 0);
    const int second = m_configure.GetRemoteConfig(m_device, 0, 7, int(sizeof buffer), buffer, 0);
    QCOMPARE(first, m_host.posted[0].id);
    QCOMPARE(second, first + 1);
    QVERIFY(m_host.posted[0].intAt(32) != 0);  // a token, never the address
  }

  void networkRecordsAtTheirOffsets() {
    QD_NET_CONFIGURE net;
    // A non-zero filler makes the memcmp below cover the whole record, padding included.
    std::memset(&net, 0x5a, sizeof net);
    LOGININFO login;
    std::memset(&login, 0, sizeof login);
    login.fac = 4;
    login.port = 8000;
    m_configure.ModifyDeviceNetwork(net, login);
    const ModuleMessage &m = m_host.posted.first();
    QCOMPARE(m.code, 274);
    QCOMPARE(std::memcmp(reinterpret_cast<const char *>(&m) + 56, &net, sizeof net), 0);
    // The login record starts at byte 312, with fac 8 bytes and port 32 bytes into it, so they are
    // read at bytes 320 and 344.
    QCOMPARE(m.intAt(312 + 8), 4);
    QCOMPARE(m.intAt(312 + 32), 8000);
  }

  void openOfALoggedOutDeviceParksTheOpen() {
    const int idle = m_f.addDevice("idle", 4, 0);
    m_live.OpenVideo(idle, 2, 2, 5, CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 1);
    QCOMPARE(m_host.posted.size(), 1);
    const ModuleMessage login = m_host.posted.first();
    QCOMPARE(login.code, int(BUS_LOGIN_DEVICE));
    QCOMPARE(login.intAt(16), 0);
    // The login request carries the number under which the handle keeps the open, so that the
    // login's answer can find it.
    const int park = login.intAt(kParkNumberOffset);
    QVERIFY(park > 0);
    QCOMPARE(m_f.context->liveWndInfo(5)->nState, 0);  // untouched until the login
    ModuleMessage parked;
    QCOMPARE(m_live.TakeOpenRequest(park, &parked), 0);
    QCOMPARE(parked.code, int(BUS_LIVE_OPEN));
    QCOMPARE(parked.intAt(16), 2);
    QCOMPARE(parked.intAt(20), 2);
    QCOMPARE(parked.intAt(24), 1);
    QCOMPARE(parked.intAt(40), idle);
    QCOMPARE(parked.intAt(48), 5);
    QCOMPARE(parked.intAt(52), 1);
    // Taking a parked open removes it, so the same number yields nothing the second time.
    QCOMPARE(m_live.TakeOpenRequest(park, &parked), -1);
  }

  // Both opens want channel 3, for windows 0 and 1. While the first is unanswered the second must
  // not be posted.
  void secondQuickOpenWaitsForTheFirstAnswer() {
    m_f.resetWindows();
    m_live.OpenVideo(m_device, 3, 1, 0, CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    m_live.OpenVideo(m_device, 3, 1, 1, CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    QCOMPARE(m_host.of(BUS_LIVE_OPEN).size(), 1);
    const ModuleMessage open = m_host.of(BUS_LIVE_OPEN).first();
    QCOMPARE(open.intAt(48), 0);
    QCOMPARE(m_f.context->liveWndInfo(0)->nState, 1);
    QCOMPARE(m_f.context->liveWndInfo(0)->bHasAudio, false);  // channel 3, one audio channel
  }

  void reopeningWhatAPaneShowsPostsNothing() {
    m_live.OpenVideo(m_device, kShownChannel, CRealPlayHandle::kMainStream, kShownWindow,
                     CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    QVERIFY(m_host.posted.isEmpty());
    QCOMPARE(Shown()->nState, 1);
    QVERIFY(Shown()->isShowing(m_device, kShownChannel));
  }

  // Moving a streaming channel to another window: the live module still
  // reports the channel streaming until it has handled the close, yet the
  // open that follows must be posted (after the close). The close comes
  // from closing the channel everywhere or from opening something else in
  // its window.
  void movingAStreamingChannelPostsItsOpenAfterTheClose_data() {
    QTest::addColumn<bool>("replaced");
    QTest::newRow("closed everywhere") << false;
    QTest::newRow("its window took another channel") << true;
  }
  void movingAStreamingChannelPostsItsOpenAfterTheClose() {
    QFETCH(bool, replaced);
    const QString key = CDataManager::channelKey(m_device, kShownChannel);
    // Makes the channel look as if it were streaming already, which would otherwise be a reason to
    // hold back the second open.
    ChannelStateValues streaming = FreshChannelState();
    streaming.Values[kChStatus] = 1;
    streaming.Values[kChStreamType] = CRealPlayHandle::kMainStream;
    m_f.dm->setChannelState(key, streaming);
    if (replaced)
      m_live.OpenVideo(m_device, 0, CRealPlayHandle::kMainStream, kShownWindow,
                       CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    else
      m_live.CloseCameraVideos(m_device, kShownChannel);
    m_live.OpenVideo(m_device, kShownChannel, CRealPlayHandle::kMainStream, 5,
                     CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    // Restored before the comparisons, because a failing one returns at once and would leave the
    // states to later tests.
    m_f.dm->setChannelState(key, FreshChannelState());
    m_f.dm->setChannelState(CDataManager::channelKey(m_device, 0), FreshChannelState());
    // With a replacement there are three messages: the close, the open of channel 0 and the moved
    // open. Otherwise there are just the close and the moved open.
    QCOMPARE(m_host.posted.size(), replaced ? 3 : 2);
    QCOMPARE(m_host.posted[0].code, int(BUS_LIVE_CLOSE_WINDOW));
    QCOMPARE(m_host.posted[0].intAt(16), kShownChannel);
    QCOMPARE(m_host.posted[0].intAt(20), kShownWindow);
    const ModuleMessage moved = m_host.posted.last();
    QCOMPARE(moved.code, int(BUS_LIVE_OPEN));
    QCOMPARE(moved.intAt(16), kShownChannel);
    QCOMPARE(moved.intAt(48), 5);
    QVERIFY(m_f.context->liveWndInfo(5)->isShowing(m_device, kShownChannel));
  }

  // Same arguments as in reopeningWhatAPaneShowsPostsNothing, but bReopen means that the stream is
  // gone, so the window is closed and opened anew.
  void aWindowWaitingForReconnectionIsOpenedAgain() {
    Shown()->bReopen = true;
    m_live.OpenVideo(m_device, kShownChannel, CRealPlayHandle::kMainStream, kShownWindow,
                     CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    QCOMPARE(m_host.of(BUS_LIVE_CLOSE_WINDOW).size(), 1);
    QCOMPARE(m_host.of(BUS_LIVE_OPEN).size(), 1);
    QCOMPARE(m_host.of(BUS_LIVE_OPEN).first().intAt(48), kShownWindow);
  }

  // Folders: "rec" a folder still to be made in a writable one; "blocked"
  // one below a plain file, which nobody can make (the superuser neither).
  void recordAllChecksTheDrive_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("reuse");
    // The host's answers to successive space checks: 0 is room, -2 full, -1 unreadable. In "full,
    // freed" the first check gives -2, the cleanup runs, and the second gives 0, so recording
    // starts.
    QTest::addColumn<QList<int>>("space");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("cleanup");
    QTest::newRow("no folder") << QString() << false << QList<int>{} << -1 << 0 << false;
    QTest::newRow("unreadable drive") << "rec" << false << QList<int>{-1} << -2 << 0 << false;
    QTest::newRow("room") << "rec" << false << QList<int>{0} << 0 << 1 << false;
    QTest::newRow("full, no reuse") << "rec" << false << QList<int>{-2} << -4 << 0 << false;
    QTest::newRow("full, freed") << "rec" << true << QList<int>{-2, 0} << 0 << 1 << true;
    QTest::newRow("full, still full") << "rec" << true << QList<int>{-2, -2} << -4 << 0 << true;
    QTest::newRow("folder cannot be written")
        << "blocked" << false << QList<int>{0} << -3 << 0 << false;
  }
  void recordAllChecksTheDrive() {
    QFETCH(QString, folder);
    QFETCH(bool, reuse);
    QFETCH(QList<int>, space);
    QFETCH(int, result);
    QFETCH(int, starts);
    QFETCH(bool, cleanup);
    QTemporaryDir tree;
    QFile plain(tree.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The rows hold short names because the temporary directory exists only while the test runs.
    if (folder == "rec") folder = tree.filePath("rec");
    if (folder == "blocked") folder = tree.filePath("plain/rec");
    STORAGE_CONFIG &storage = m_f.dm->systemConfig().Storage;
    storage.HandleRecordPath = folder;
    storage.isCover = reuse;
    m_host.freeSpace = space;
    QCOMPARE(m_live.RecordAllWindows(), result);
    QCOMPARE(m_host.of(BUS_LIVE_START_RECORD).size(), starts);
    QCOMPARE(m_host.calls.contains(QStringLiteral("cleanup 1")), cleanup);
  }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstHandleBodies)
#include "tst_handlebodies.moc"
