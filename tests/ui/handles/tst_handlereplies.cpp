// What the handles do with replies and notices: parked opens after a login,
// open results, closes, stream switches, closed recordings, and the
// configuration replies that must leave state alone when they fail.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#include "cclock.h"
#include "cconfigurehandle.h"
#include "crealplayhandle.h"
#include "handlefixture.h"

namespace {

// Plays the modules' side of the conversation with the handles. A test fills window records,
// builds a notice with Body or turns a request into its answer with Reply, and hands it to
// OnNotice or OnResponse. The effects are then read from the window records and channel flags,
// from the messages and call lines that the recording host kept, or from signals caught by a
// QSignalSpy. Windows and recordings of the host are cleared before each data row, while devices,
// login states and settings live on, so tests that change a login state set it back.
ModuleMessage Body(int code, int kind, int device) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = code;
  m.kind = kind;
  m.setIntAt(kDeviceIdOffset, device);
  return m;
}

// Answers a request by copying it, so that the id, device and all other fields stay as sent and
// just the kind and result differ. A test that needs more in the answer, such as a path, adds it
// afterwards.
ModuleMessage Reply(const ModuleMessage &request, int result) {
  ModuleMessage r = request;
  r.kind = MESSAGE_REPLY;
  r.result = result;
  return r;
}

}  // namespace

class TstHandleReplies : public QObject {
  Q_OBJECT
  HandleFixture m_f;
  RecordingHost m_host;
  CRealPlayHandle m_live;
  CConfigureHandle m_configure;
  int m_device = 0;
  // Added with login handle 0, so that opening it has to go through a login first. m_device has
  // handle 77 and is opened directly.
  int m_idle = 0;

  // Live window `window` plays the camera's `channel`, recording or not.
  CPlayWndInfo *liveWindow(int window, int channel, bool recording) {
    // This is the context's own record, so what a handle does to the window later can be read
    // through the returned pointer.
    CPlayWndInfo *w = m_f.context->liveWndInfo(window);
    w->lDevID = m_device;
    w->nChannel = channel;
    w->nState = 1;
    w->nOpenType = CRealPlayHandle::kLiveWnd;
    w->bRecord = recording;
    // The window's bRecord and the channel's flag are separate stores, and tests check both. The
    // flag is written for false too, so that a value left by an earlier test does not count.
    m_f.dm->setRecordingFlag(CDataManager::channelKey(m_device, channel), recording ? 1 : 0);
    return w;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_f.start());
    m_device = m_f.addDevice("cam", 4, 77);
    m_idle = m_f.addDevice("idle", 4, 0);
    m_live.SetHost(&m_host);
    m_configure.SetHost(&m_host);
  }

  // Runs before each data row as well, so counts such as posted.size() start from nothing.
  void init() {
    m_host.posted.clear();
    m_host.calls.clear();
    m_f.resetWindows();
  }

  void loginReplyContinuesOrDropsTheParkedOpen_data() {
    // Results 0 and 1 both let the parked open go on; they differ in the "logined" call, which is
    // expected for 0 alone.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("log");
    QTest::newRow("logged in now") << 0 << true << "Tip.Login success";
    QTest::newRow("already logged in") << 1 << true << "Tip.Login success";
    QTest::newRow("failed") << -1 << false << "Tip.Login error";
  }
  void loginReplyContinuesOrDropsTheParkedOpen() {
    QFETCH(int, result);
    QFETCH(bool, opens);
    QFETCH(QString, log);
    // The device is logged out, so this posts a login and parks the open of channel 1 for window
    // 4.
    m_live.OpenVideo(m_idle, 1, 1, 4, CRealPlayHandle::kLiveWnd, 0, 0, 0, 0, 0);
    QCOMPARE(m_host.of(BUS_LOGIN_DEVICE).size(), 1);
    const ModuleMessage login = m_host.of(BUS_LOGIN_DEVICE).first();
    // The login module files the device as logged in before it answers.
    if (opens) {
      DEVICE_INFO *dev = m_f.dm->getDevice(m_idle);
      // The open that follows a good reply needs a device that counts as logged in, so the handle
      // and login state are set before OnResponse.
      dev->LoginHandle = 91;
      ReleaseDevice(dev);
      m_f.dm->setLoginState(m_idle, 2);
    }
    ModuleMessage request = login;
    ModuleMessage reply = Reply(login, result);
    m_live.OnResponse(&request, &reply);
    QCOMPARE(m_host.of(BUS_LIVE_OPEN).size(), opens ? 1 : 0);
    QCOMPARE(m_f.context->liveWndInfo(4)->nState, opens ? 1 : 0);
    // value(0) gives an empty string when no log line was recorded, so the check fails with the
    // list of calls instead of reading past the end.
    QVERIFY2(m_host.calls.filter(QStringLiteral("log ")).value(0).endsWith(log),
             qPrintable(m_host.calls.join('|')));
    // A device that was logged in already, result 1, is not announced again.
    QCOMPARE(m_host.calls.contains(QStringLiteral("logined %1").arg(m_idle)), result == 0);
    ModuleMessage parked;
    // The parked open is gone in both cases: posted after a good login, dropped after a failed
    // one.
    QCOMPARE(m_live.TakeOpenRequest(login.intAt(kParkNumberOffset), &parked), -1);
    // Back to logged out for the next row.
    DEVICE_INFO *dev = m_f.dm->getDevice(m_idle);
    // With the handle left at 91 the next row's OpenVideo would not take the login path.
    dev->LoginHandle = 0;
    ReleaseDevice(dev);
    m_f.dm->setLoginState(m_idle, 0);
    ChannelStateValues fresh;
    // No open result arrives in this test, so the channel is marked as answered by hand; an open
    // still waiting for its answer can hold back the next one of the same channel.
    fresh.Values[3] = 1;  // answered
    fresh.Values[5] = 1;  // may switch
    m_f.dm->setChannelState(CDataManager::channelKey(m_idle, 1), fresh);
  }

  // The open of channel 0 succeeded, but window 6 has moved on to channel 2 meanwhile. The handle
  // must close the stream nobody shows and leave the window's record and title alone.
  void openResultForAWindowNowShowingOtherwiseIsUndone() {
    CPlayWndInfo *w = m_f.context->liveWndInfo(6);
    w->lDevID = m_device;
    w->nChannel = 2;
    w->nState = 1;
    ModuleMessage notice = Body(UI_OPEN_RESULT, MESSAGE_NOTICE, m_device);
    notice.setIntAt(16, 0);
    notice.setIntAt(20, 0);
    // The open result has its window number at byte 28 and its result at byte 20, whereas the
    // close request checked below has the window at byte 20.
    notice.setIntAt(28, 6);
    notice.setIntAt(44, 1);
    m_live.OnNotice(&notice);
    const QList<ModuleMessage> closes = m_host.of(BUS_LIVE_CLOSE_WINDOW);
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes[0].intAt(16), 0);
    QCOMPARE(closes[0].intAt(20), 6);
    QCOMPARE(closes[0].intAt(28), 1);
    QVERIFY(m_host.calls.filter(QStringLiteral("title")).isEmpty());
    QVERIFY(w->isShowing(m_device, 2));
  }

  // A lost session marks the device's live windows for the reconnect timer
  // and at once drops their last picture for the connecting text, under
  // the channel's title; another device's window is left alone.
  void lostSessionShowsTheConnectingTextInTheDevicesWindows() {
    // A device of its own, so that the changes of login state do not reach the tests that use
    // m_device.
    const int lost = m_f.addDevice("lost", 4, 91);
    CPlayWndInfo *shown = m_f.context->liveWndInfo(2);
    CPlayWndInfo *other = m_f.context->liveWndInfo(3);
    for (CPlayWndInfo *w : {shown, other}) {
      // Window 3 is set up alike but for the device, so a handler that forgot to compare devices
      // would mark it too.
      w->lDevID = w == shown ? lost : m_device;
      w->nChannel = 1;
      w->nState = 1;
      w->nOpenType = CRealPlayHandle::kLiveWnd;
    }
    shown->setTitle(QStringLiteral("lost:Channel2"));
    m_f.dm->setLoginState(lost, 3);
    ModuleMessage notice = Body(UI_DEVICE_STATE, MESSAGE_NOTICE, lost);
    // Byte 44 carries the login handle the device was added with, 91, which ties the notice to
    // that session.
    notice.setIntAt(44, 91);
    m_live.OnNotice(&notice);
    QVERIFY(shown->bReopen);
    QVERIFY(!other->bReopen);
    QCOMPARE(shown->nState, 1);
    // Compared as a list, so the order counts: the reset comes first, and the title and text are
    // put up after it. The numbers are the window and its kind, 0 for live.
    const QStringList expected = {QStringLiteral("reset 2 0"),
                                  QStringLiteral("title 2 0 lost:Channel2"),
                                  QStringLiteral("message 2 0 Tip.Connecting device now")};
    // The pattern keeps the calls for live windows 2 and 3, so a call that touched the other
    // device's window would show up here as an extra entry.
    QCOMPARE(m_host.calls.filter(QRegularExpression(QStringLiteral(" [23] 0"))), expected);
    QCOMPARE(m_host.of(206).size(), 1);
    QCOMPARE(m_host.of(206)[0].intAt(20), 15);
    QCOMPARE(m_host.of(101).size(), 1);
    // Device records stay for the rest of the run, so the lost state is taken back.
    m_f.dm->setLoginState(lost, 0);
  }

  // A lost session frees the device's alarm panes (the engine has closed
  // their streams, so no close is sent) and shows the stream-event text
  // under the camera's title; the panes keep their stay, after which the
  // pop-up closes them; another device's alarm pane stays.
  void lostSessionFreesTheDevicesAlarmPanesWithTheStreamText() {
    const int lost = m_f.addDevice("gone", 4, 93);
    CPlayWndInfo *shown = m_f.context->alarmWndInfo(4);
    CPlayWndInfo *other = m_f.context->alarmWndInfo(5);
    for (CPlayWndInfo *w : {shown, other}) {
      w->lDevID = w == shown ? lost : m_device;
      w->nChannel = 0;
      w->nState = 1;
      w->nOpenType = CRealPlayHandle::kAlarmWnd;
      // Arbitrary values that must come through unchanged: the pane is freed, but the pop-up still
      // needs to know when its stay began and how long it is.
      w->tOpenTime = 1000;
      w->nKeepSeconds = 60;
    }
    shown->setTitle(QStringLiteral("gone:Channel1"));
    m_f.dm->setLoginState(lost, 3);
    ModuleMessage notice = Body(UI_DEVICE_STATE, MESSAGE_NOTICE, lost);
    notice.setIntAt(44, 93);
    m_live.OnNotice(&notice);
    QCOMPARE(shown->nState, 0);
    QCOMPARE(shown->lDevID, 0);
    // The record's title is empty afterwards, yet the "title" call below still carries it. The
    // handler therefore has to take the title before it resets the record.
    QCOMPARE(shown->title(), QString());
    QCOMPARE((QList<int>{shown->nOpenType, shown->tOpenTime, shown->nKeepSeconds}),
             (QList<int>{CRealPlayHandle::kAlarmWnd, 1000, 60}));
    QCOMPARE(other->nState, 1);
    // The trailing 1 marks alarm panes, where the live windows of the previous test have 0.
    const QStringList expected = {QStringLiteral("reset 4 1"),
                                  QStringLiteral("title 4 1 gone:Channel1"),
                                  QStringLiteral("message 4 1 Tip.Rtsp error!")};
    QCOMPARE(m_host.calls.filter(QRegularExpression(QStringLiteral(" [45] 1"))), expected);
    QVERIFY(m_host.of(BUS_LIVE_CLOSE_WINDOW).isEmpty());
    m_f.dm->setLoginState(lost, 0);
  }

  // The answer to a close resets the window only while nothing newer was
  // opened into it.
  void closeAnswerResetsOnlyAFreeWindow_data() {
    QTest::addColumn<bool>("reopened");
    QTest::newRow("window still free") << false;
    QTest::newRow("window took a newer open") << true;
  }
  void closeAnswerResetsOnlyAFreeWindow() {
    QFETCH(bool, reopened);
    CPlayWndInfo *w = m_f.context->liveWndInfo(9);
    // The window now shows channel 3 while the answer is for the close of channel 1; blanking it
    // would remove the newer picture.
    if (reopened) {
      w->lDevID = m_device;
      w->nChannel = 3;
      w->nState = 1;
    }
    // The close request as the handle would have posted it: channel at byte 16, window at byte 20,
    // open type at byte 28.
    ModuleMessage close = Body(BUS_LIVE_CLOSE_WINDOW, MESSAGE_REQUEST, m_device);
    close.setIntAt(16, 1);
    close.setIntAt(20, 9);
    close.setIntAt(28, CRealPlayHandle::kLiveWnd);
    ModuleMessage reply = Reply(close, 0);
    m_live.OnResponse(&close, &reply);
    // The "reset" call is what blanks the pane, so it must be absent when the window was taken
    // again.
    QCOMPARE(m_host.calls.contains(QStringLiteral("reset 9 0")), !reopened);
    QCOMPARE(w->nState, reopened ? 1 : 0);
  }

  void openResults_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("duplicate");  // another live window shows the stream
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("shown");
    // The result codes are turned into texts, with -99 standing for one that has no text of its
    // own. In "offline, reconnecting" the window keeps its record, so that it can be opened again
    // later.
    QTest::newRow("success") << 0 << false << false << true << "title 7 0 cam:";
    QTest::newRow("opened elsewhere")
        << -14 << true << false << false << "message 7 0 Tip.Camera Is Opened";
    QTest::newRow("offline") << -3 << false << false << false
                             << "message 7 0 Tip.The device is not online!";
    QTest::newRow("offline, reconnecting")
        << -3 << false << true << true << "message 7 0 Tip.The device is not online!";
    QTest::newRow("unknown") << -99 << false << false << false << "message 7 0 Tip.Unknown error!";
  }
  void openResults() {
    QFETCH(int, result);
    QFETCH(bool, duplicate);
    QFETCH(bool, reopen);
    QFETCH(bool, kept);
    QFETCH(QString, shown);
    for (int window : {7, 8}) {
      // Window 8 is the second viewer of the same stream and is filled in the duplicate row alone.
      if (window == 8 && !duplicate) continue;
      CPlayWndInfo *w = m_f.context->liveWndInfo(window);
      w->lDevID = m_device;
      w->nChannel = 0;
      w->nState = 1;
      w->nStreamType = 1;
      w->bReopen = reopen;
    }
    // Starts from a default state, so that the "answered" mark checked at the end comes from this
    // notice.
    m_f.dm->setChannelState(CDataManager::channelKey(m_device, 0), ChannelStateValues());
    ModuleMessage notice = Body(UI_OPEN_RESULT, MESSAGE_NOTICE, m_device);
    // Byte 16, the channel, is left at the zero that Body put there, which is channel 0.
    notice.setIntAt(20, result);
    notice.setIntAt(28, 7);
    notice.setIntAt(44, 1);
    m_live.OnNotice(&notice);
    QCOMPARE(m_f.context->liveWndInfo(7)->nState == 1, kept);
    // Exactly one call must contain the text, so a message shown twice fails as well.
    QVERIFY2(m_host.calls.filter(shown).size() == 1, qPrintable(m_host.calls.join('|')));
    ChannelStateValues state;
    QVERIFY(m_f.dm->getChannelState(CDataManager::channelKey(m_device, 0), state));
    // A failure counts as an answer too. If it did not, later opens of this channel could go on
    // waiting.
    QCOMPARE(state.Values[3], 1);  // answered
  }

  // A failed open frees the alarm pane but keeps its stay, counted from
  // the failure, so that the pop-up closes the pane and its text then.
  void failedAlarmOpenKeepsThePanesStay() {
    CPlayWndInfo *w = m_f.context->alarmWndInfo(6);
    w->lDevID = m_device;
    w->nChannel = 0;
    w->nState = 1;
    w->nOpenType = CRealPlayHandle::kAlarmWnd;
    // The stay must survive the reset of the pane, while its start is set anew to the time of the
    // failure.
    w->nKeepSeconds = 30;
    ModuleMessage notice = Body(UI_OPEN_RESULT, MESSAGE_NOTICE, m_device);
    notice.setIntAt(20, -3);
    notice.setIntAt(28, 6);
    notice.setIntAt(44, CRealPlayHandle::kAlarmWnd);
    // The stay is a duration: counted on the monotonic clock.
    const int32_t from = int32_t(CClock::system()->steadySeconds());
    m_live.OnNotice(&notice);
    const int32_t to = int32_t(CClock::system()->steadySeconds());
    QCOMPARE(w->nState, 0);
    QCOMPARE(w->lDevID, 0);
    QCOMPARE((QList<int>{w->nOpenType, w->nKeepSeconds}),
             (QList<int>{CRealPlayHandle::kAlarmWnd, 30}));
    QVERIFY(w->tOpenTime >= from && w->tOpenTime <= to);
    QVERIFY(m_host.calls.contains(QStringLiteral("message 6 1 Tip.The device is not online!")));
  }

  void closeDeviceReplySendsTheLogoutOnlyOnSuccess_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("logoutAfter");
    QTest::addColumn<int>("logouts");
    QTest::newRow("closed, log out") << 0 << 1 << 1;
    QTest::newRow("closed, stay") << 0 << 0 << 0;
    QTest::newRow("failed") << -1 << 1 << 0;
  }
  // The close request carries a wish to log out at byte 16 and the login handle at byte 44. The
  // reply handler reads them to decide whether 206 follows, so they have to survive in the
  // request.
  void closeDeviceReplySendsTheLogoutOnlyOnSuccess() {
    QFETCH(int, result);
    QFETCH(int, logoutAfter);
    QFETCH(int, logouts);
    ModuleMessage request = Body(BUS_LIVE_CLOSE_DEVICE, MESSAGE_REQUEST, m_device);
    request.setIntAt(16, logoutAfter);
    request.setIntAt(44, 77);
    ModuleMessage reply = Reply(request, result);
    m_live.OnResponse(&request, &reply);
    QCOMPARE(m_host.of(206).size(), logouts);
    // The logout must name the session that was closed, 77, at the same byte 44.
    if (logouts) QCOMPARE(m_host.of(206).first().intAt(44), 77);
  }

  // A stream switch concerns a channel, not a window. When it fails, both windows showing channel
  // 2 are freed and each gets the text.
  void failedStreamSwitchClearsTheChannelsWindows() {
    for (int window : {1, 3}) {
      CPlayWndInfo *w = m_f.context->liveWndInfo(window);
      w->lDevID = m_device;
      w->nChannel = 2;
      w->nState = 1;
    }
    ModuleMessage request = Body(BUS_LIVE_SWITCH_STREAM, MESSAGE_REQUEST, m_device);
    request.setIntAt(16, 2);
    request.setIntAt(20, 1);
    // The failure result; the request's channel at byte 16 is what leads the handler to the
    // windows.
    ModuleMessage reply = Reply(request, -12);
    m_live.OnResponse(&request, &reply);
    QCOMPARE(m_f.context->liveWndInfo(1)->nState, 0);
    QCOMPARE(m_f.context->liveWndInfo(3)->nState, 0);
    QCOMPARE(m_host.calls.filter(QStringLiteral("Tip.Connect Camera Failed!")).size(), 2);
  }

  void closedRecordingIsKeptOrDeleted_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("fileKept");
    // Reason 1 means that the recording goes on in a new file, so the channel's flag stays set.
    // Reasons 0, 2 and 3 clear it.
    QTest::newRow("split goes on") << 1 << 4096 << true << true;
    QTest::newRow("stopped") << 0 << 4096 << false << true;
    QTest::newRow("disk full") << 2 << 4096 << false << true;
    QTest::newRow("device lost") << 3 << 4096 << false << true;
    // These two rows fix the size limit: a file of 1024 bytes is removed as holding nothing worth
    // keeping, one of 1025 bytes stays.
    QTest::newRow("1024 bytes deleted") << 0 << 1024 << false << false;
    QTest::newRow("1025 bytes kept") << 0 << 1025 << false << true;
  }
  void closedRecordingIsKeptOrDeleted() {
    QFETCH(int, reason);
    QFETCH(int, bytes);
    QFETCH(bool, recording);
    QFETCH(bool, fileKept);
    QTemporaryDir folder;
    QFile file(folder.path() + "/cam.h264");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    file.close();
    // Set beforehand, so that the rows which expect it cleared can tell a change from a flag that
    // was never set.
    m_f.dm->setRecordingFlag(CDataManager::channelKey(m_device, 1), 1);
    ModuleMessage notice = Body(UI_RECORD_CLOSED, MESSAGE_NOTICE, m_device);
    notice.setIntAt(16, 1);
    notice.setIntAt(20, reason);
    // The file name and its folder travel separately. The name has 256 bytes from byte 56, so it
    // ends at 312, where the folder begins.
    SetModuleMessageText(&notice, 56, 256, "cam.h264");
    SetModuleMessageText(&notice, 312, 256, folder.path().toUtf8().constData());
    m_live.OnNotice(&notice);
    QCOMPARE(m_f.dm->getRecordingFlag(CDataManager::channelKey(m_device, 1)) != 0, recording);
    QCOMPARE(file.exists(), fileKept);
  }

  // A recording or snapshot whose file could not be made is told with the
  // folder, on its own line; the window stays not recording. Any other
  // failure (no decoder, a refused picture) keeps quiet as before.
  // The record format chosen on the settings page reaches the engine.
  void startRecordCarriesTheRecordFormat_data() {
    QTest::addColumn<int>("setting");
    QTest::newRow("H.264") << 0;
    QTest::newRow("AVI") << 1;
  }
  void startRecordCarriesTheRecordFormat() {
    QFETCH(int, setting);
    // settingsSnapshot gives a copy; changing it has no effect until replaceSettings puts it in
    // force.
    SYSTEM_CONFIG settings = m_f.dm->settingsSnapshot();
    settings.Storage.RecordType = setting;
    m_f.dm->replaceSettings(settings);
    CPlayWndInfo *w = m_f.context->liveWndInfo(4);
    w->lDevID = m_device;
    w->nChannel = 2;
    w->nState = 1;
    w->nOpenType = CRealPlayHandle::kLiveWnd;
    m_live.StartRecord(w);
    QCOMPARE(m_host.of(BUS_LIVE_START_RECORD).size(), 1);
    const ModuleMessage request = m_host.of(BUS_LIVE_START_RECORD).first();
    QCOMPARE(request.intAt(16), 2);
    // The setting is passed on as it is, at byte 20, next to the channel at byte 16.
    QCOMPARE(request.intAt(20), setting);
  }

  void fileNotCreatedTellsTheFolder_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("tip");
    // The tips name this folder with a trailing slash: the handler gets the full file path and has
    // to cut off the file name.
    const QString folder = "/media/usb/rec";
    const QString record = "Tip.The recording could not be started. This folder cannot be written:";
    const QString snap = "Tip.The snapshot could not be saved. This folder cannot be written:";
    QTest::newRow("recording") << int(BUS_LIVE_START_RECORD) << int(kResultFileNotCreated)
                               << "tip " + record + "\n" + folder + "/";
    // An empty tip means that no tip at all may be shown.
    QTest::newRow("recording, other failure") << int(BUS_LIVE_START_RECORD) << -1 << QString();
    // The snapshot rows share one folder and no picture is saved there between them, yet each of
    // the known failures expects its own tip. A different kind of failure in the same folder is
    // therefore told again.
    QTest::newRow("snapshot") << int(UI_SNAPSHOT) << int(kResultFileNotCreated)
                              << "tip " + snap + "\n" + folder + "/";
    QTest::newRow("snapshot, other failure") << int(UI_SNAPSHOT) << -1 << QString();
    // A file that could not be made or written whole as its disk is full.
    QTest::newRow("recording, disk full")
        << int(BUS_LIVE_START_RECORD) << int(kResultDiskFull)
        << "tip Tip.The recording could not be started. The disk of this folder is full:\n" +
               folder + "/";
    QTest::newRow("snapshot, disk full")
        << int(UI_SNAPSHOT) << int(kResultDiskFull)
        << "tip Tip.The snapshot could not be saved. The disk of this folder is full:\n" + folder +
               "/";
    // The disk failed the write (EIO): the folder itself is fine.
    QTest::newRow("recording, write error")
        << int(BUS_LIVE_START_RECORD) << int(kResultWriteError)
        << "tip Tip.The recording could not be started. Writing to this folder failed:\n" +
               folder + "/";
    QTest::newRow("snapshot, write error")
        << int(UI_SNAPSHOT) << int(kResultWriteError)
        << "tip Tip.The snapshot could not be saved. Writing to this folder failed:\n" + folder +
               "/";
  }

  // Live and alarm pictures taken together onto one full disk are told
  // once; a picture saved there since makes the next failure a new one.
  void picturesOfOneFolderAreToldOnceUntilOneIsSaved() {
    // A fresh folder, so that failures told by other tests have no influence on what counts as
    // already told.
    QTemporaryDir folder;
    // Delivers the notice for one picture; just the result and the file name vary between calls.
    const auto snap = [&](int result, const QString &name) {
      ModuleMessage notice = Body(UI_SNAPSHOT, MESSAGE_NOTICE, m_device);
      notice.result = result;
      notice.setIntAt(16, 1);
      notice.setIntAt(20, 14);
      SetModuleMessageText(&notice, 56, 256, folder.filePath(name).toUtf8().constData());
      m_live.OnNotice(&notice);
    };
    // Four failures in the same folder, with different file names, must give one tip. This shows
    // that the folder is compared and not the whole path.
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) snap(kResultDiskFull, name);
    const QString tip = "tip Tip.The snapshot could not be saved. The disk of this folder is full:\n" +
                        folder.path() + "/";
    QCOMPARE(m_host.calls.filter(QRegularExpression("^tip ")), QStringList{tip});
    // The success is reported for a file that really exists in the folder with some content.
    QFile saved(folder.filePath("e.jpg"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write("picture");
    saved.close();
    // The saved picture ends the silence, so the failure after it brings the same tip a second
    // time: two in all for five failures.
    snap(0, "e.jpg");
    snap(kResultDiskFull, "f.jpg");
    QCOMPARE(m_host.calls.filter(QRegularExpression("^tip ")), (QStringList{tip, tip}));
  }
  void fileNotCreatedTellsTheFolder() {
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(QString, tip);
    const char path[] = "/media/usb/rec/03_cam_2_20260101_120000.h264";
    CPlayWndInfo *w = liveWindow(5, 1, false);
    // A recording that cannot start is reported in the reply to the start request, a snapshot
    // failure in a notice. Both carry the path at byte 56.
    if (code == BUS_LIVE_START_RECORD) {
      m_live.StartRecord(w);
      QCOMPARE(m_host.of(BUS_LIVE_START_RECORD).size(), 1);
      ModuleMessage request = m_host.of(BUS_LIVE_START_RECORD).first();
      ModuleMessage reply = Reply(request, result);
      // The request has no path yet; the failing side adds it to the reply.
      SetModuleMessageText(&reply, 56, 256, path);
      m_live.OnResponse(&request, &reply);
    } else {
      ModuleMessage notice = Body(UI_SNAPSHOT, MESSAGE_NOTICE, m_device);
      notice.result = result;
      notice.setIntAt(16, 1);
      notice.setIntAt(20, 14);
      SetModuleMessageText(&notice, 56, 256, path);
      m_live.OnNotice(&notice);
    }
    QCOMPARE(m_host.calls.filter(QRegularExpression("^tip ")),
             tip.isEmpty() ? QStringList() : QStringList{tip});
    // The recording state must stay off in both places, the window and the channel.
    QVERIFY(!w->bRecord);
    QCOMPARE(m_f.dm->getRecordingFlag(CDataManager::channelKey(m_device, 1)), 0);
  }

  // A long recording whose next file could not be created ends: the notice
  // naming that file's path tells the folder, and the window, its record
  // button and the channel's flag (which the pane's menu reads) go back to
  // not recording. The path names no written file: one that happens to
  // exist under that name is left alone.
  void rolloverNotCreatedEndsTheRecording_data() {
    QTest::addColumn<bool>("nameTaken");
    QTest::newRow("no file of that name") << false;
    QTest::newRow("a small file of that name") << true;
  }
  void rolloverNotCreatedEndsTheRecording() {
    QFETCH(bool, nameTaken);
    QTemporaryDir folder;
    // The channel is 2 counted from zero, and the path is the one the next file would have had.
    const QString path = folder.path() + "/03_cam_3_20260101_123000.h264";
    QFile taken(path);
    if (nameTaken) {
      QVERIFY(taken.open(QIODevice::WriteOnly));
      // 100 bytes is under the limit at which a closed recording is deleted, so a handler that
      // took this path for a finished file would remove it.
      taken.write(QByteArray(100, 'x'));
      taken.close();
    }
    CPlayWndInfo *w = liveWindow(5, 2, true);
    ModuleMessage notice = Body(UI_RECORD_CLOSED, MESSAGE_NOTICE, m_device);
    // The result sets this notice apart from a normal stop, as the reason at byte 20 is 0 in both.
    notice.result = kResultFileNotCreated;
    notice.setIntAt(16, 2);
    notice.setIntAt(20, 0);
    // The full path stands at byte 56 and the folder field at 312 stays empty, unlike in the
    // notice for a written file.
    SetModuleMessageText(&notice, 56, 256, path.toUtf8().constData());
    m_live.OnNotice(&notice);
    QCOMPARE(taken.exists(), nameTaken);
    if (nameTaken) QCOMPARE(taken.size(), 100);
    // Unlike the tip for a recording that could not start, this one names the channel as device
    // and channel name, because the stop comes without anyone having asked for it.
    const QString tip = "tip Tip.The recording stopped. This folder cannot be written:\n"
                        "Tip.Channels: cam:" +
                        m_f.dm->channelName(m_device, 2) + "\n" + folder.path() + "/";
    QCOMPARE(m_host.calls.filter(QRegularExpression("^tip ")), QStringList{tip});
    QVERIFY(!w->bRecord);
    // The last number is the state of the record button, 0 for off.
    QVERIFY2(m_host.calls.contains(QStringLiteral("button 5 1 0")),
             qPrintable(m_host.calls.join('|')));
    QCOMPARE(m_f.dm->getRecordingFlag(CDataManager::channelKey(m_device, 2)), 0);
  }

  // Too little room left ends every recording on the disk, each closed with
  // a notice of its own: the operator is told, naming its channel, that the
  // recording stopped as the folder's disk is full, once however many
  // notices its end brings, and again when a recording that started since
  // meets the same. (The main window keeps the stops in one pop-up.)
  void diskFullEndIsToldOncePerChannelUntilARecordingStarts() {
    const QString folder = "/media/usb/full";
    // The tip expected for a channel, built from the channel's present name so that the test does
    // not depend on how channels are named.
    const auto tipOf = [this, &folder](int channel) {
      return "tip Tip.The recording stopped. The disk of this folder is full:\nTip.Channels: cam:" +
             m_f.dm->channelName(m_device, channel) + "\n" + folder + "/";
    };
    // One end notice with reason 2, disk full. The file name at byte 56 is the same for both
    // channels, so the channel at byte 16 is what tells them apart.
    const auto closed = [this, &folder](int channel) {
      ModuleMessage notice = Body(UI_RECORD_CLOSED, MESSAGE_NOTICE, m_device);
      notice.setIntAt(16, channel);
      notice.setIntAt(20, 2);
      SetModuleMessageText(&notice, 56, 256, "03_cam_1_20260101_120000.h264");
      SetModuleMessageText(&notice, 312, kModuleBodySize - 312, folder.toUtf8().constData());
      m_live.OnNotice(&notice);
    };
    CPlayWndInfo *w = liveWindow(5, 1, false);
    // A start answered with 0 makes the handle treat channel 1 as a new recording, whatever
    // earlier tests told about it.
    m_live.StartRecord(w);
    ModuleMessage request = m_host.of(BUS_LIVE_START_RECORD).last();
    ModuleMessage reply = Reply(request, 0);
    m_live.OnResponse(&request, &reply);
    liveWindow(5, 1, true);
    liveWindow(6, 2, true);
    // Channel 1 is told, channel 2 is told as well because it is another channel, and the second
    // notice for channel 1 stays silent.
    closed(1);
    closed(2);
    closed(1);
    QCOMPARE(m_host.calls.filter(QRegularExpression("^tip ")), (QStringList{tipOf(1), tipOf(2)}));
    QVERIFY(!w->bRecord);
    // The successful restart makes the next disk-full end news again, so the tip for channel 1
    // appears a second time, third in the list.
    m_live.StartRecord(w);
    request = m_host.of(BUS_LIVE_START_RECORD).last();
    reply = Reply(request, 0);
    m_live.OnResponse(&request, &reply);
    liveWindow(5, 1, true);
    closed(1);
    QCOMPARE(m_host.calls.filter(QRegularExpression("^tip ")),
             (QStringList{tipOf(1), tipOf(2), tipOf(1)}));
  }

  // A recording closed because its device was lost resumes with the
  // reconnect: the window waiting for the device keeps its recording flag
  // and its record button; every other close clears both.
  void lostDeviceKeepsTheWaitingWindowRecording_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("waiting");  // the window waits for its device
    QTest::addColumn<bool>("kept");
    // Both conditions are needed to keep the flag: reason 3 and a window that waits for its
    // device. The rows after this one each drop one of them, except the split, which goes on
    // regardless.
    QTest::newRow("device lost, window waits") << 3 << true << true;
    QTest::newRow("device lost, window not waiting") << 3 << false << false;
    QTest::newRow("stopped while waiting") << 0 << true << false;
    QTest::newRow("disk full while waiting") << 2 << true << false;
    QTest::newRow("split") << 1 << false << true;
  }
  void lostDeviceKeepsTheWaitingWindowRecording() {
    QFETCH(int, reason);
    QFETCH(bool, waiting);
    QFETCH(bool, kept);
    CPlayWndInfo *w = liveWindow(5, 2, true);
    // Set before the notice, since the handler decides by it whether the recording will be
    // resumed.
    w->bReopen = waiting;
    ModuleMessage notice = Body(UI_RECORD_CLOSED, MESSAGE_NOTICE, m_device);
    notice.setIntAt(16, 2);
    notice.setIntAt(20, reason);
    m_live.OnNotice(&notice);
    QCOMPARE(w->bRecord, kept);
    // The button is updated even when its state stays the same, so a call is expected in each row.
    QVERIFY2(m_host.calls.contains(QStringLiteral("button 5 1 %1").arg(kept ? 1 : 0)),
             qPrintable(m_host.calls.join('|')));
    // The channel itself records no more until the reconnect starts it again.
    QCOMPARE(m_f.dm->getRecordingFlag(CDataManager::channelKey(m_device, 2)) != 0, reason == 1);
  }

  void channelNameReplies_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("refreshed");
    QTest::addColumn<int>("readFailed");
    QTest::addColumn<int>("writeFailed");
    // Code 264 reads the names and 265 writes them. Success is result 0 here, whereas the decoder
    // and tour replies further down use 1.
    QTest::newRow("read") << 264 << 0 << 1 << 0 << 0;
    QTest::newRow("read failed") << 264 << -1 << 0 << 1 << 0;
    QTest::newRow("written") << 265 << 0 << 1 << 0 << 0;
    QTest::newRow("write failed") << 265 << -1 << 0 << 0 << 1;
  }
  void channelNameReplies() {
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(int, refreshed);
    QFETCH(int, readFailed);
    QFETCH(int, writeFailed);
    // The three spies are set up before the reply is delivered, because a QSignalSpy records just
    // what is emitted after its creation.
    QSignalSpy refresh(&m_configure, &CConfigureHandle::sig_RefreshChannelName);
    QSignalSpy read(&m_configure, &CConfigureHandle::sig_GetChannelNameResult);
    QSignalSpy write(&m_configure, &CConfigureHandle::sig_SetChannelResult);
    ModuleMessage request = Body(code, MESSAGE_REQUEST, m_device);
    ModuleMessage reply = Reply(request, result);
    m_configure.OnResponse(&request, &reply);
    // Reading and writing share the refresh signal on success; the two result signals are for
    // failures and carry the error as second argument.
    QCOMPARE(refresh.size(), refreshed);
    QCOMPARE(read.size(), readFailed);
    QCOMPARE(write.size(), writeFailed);
    if (readFailed) QCOMPARE(read.first().at(1).toInt(), -1);
    if (writeFailed) QCOMPARE(write.first().at(1).toInt(), -1);
  }

  void decoderReplies_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mode");  // byte 20 of the reply
    QTest::addColumn<int>("screens");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("links");
    // Byte 20 of the reply is a mode and not a count: 1 stands for four screens and 0 for one.
    QTest::newRow("four screens") << 270 << 1 << 1 << 4 << 1 << 0 << 0;
    QTest::newRow("one screen") << 270 << 1 << 0 << 1 << 1 << 0 << 0;
    // The mode of 0 would mean one screen, but as the read failed, the stored four must stay.
    QTest::newRow("read failed") << 270 << -1 << 0 << 4 << 0 << 1 << 0;
    QTest::newRow("link") << 269 << 1 << 0 << 4 << 0 << 0 << 1;
    QTest::newRow("link failed") << 269 << -1 << 0 << 4 << 0 << 0 << 1;
  }
  void decoderReplies() {
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(int, mode);
    QFETCH(int, screens);
    QFETCH(int, refreshes);
    QFETCH(int, failures);
    QFETCH(int, links);
    // Each row starts from four screens, so "one screen" must change the value and the failed read
    // and the link replies must not.
    m_f.dm->setScreenDivision(m_device, 4);
    QSignalSpy refresh(&m_configure, &CConfigureHandle::refreshDecodeScreenDiv);
    QSignalSpy failed(&m_configure, &CConfigureHandle::sig_GetDecodeScreenDivResult);
    QSignalSpy link(&m_configure, &CConfigureHandle::linkWallResponse);
    ModuleMessage request = Body(code, MESSAGE_REQUEST, m_device);
    ModuleMessage reply = Reply(request, result);
    reply.setIntAt(20, mode);
    m_configure.OnResponse(&request, &reply);
    QCOMPARE(m_f.dm->getScreenDivision(m_device), screens);
    QCOMPARE(refresh.size(), refreshes);
    QCOMPARE(failed.size(), failures);
    QCOMPARE(link.size(), links);
    // The link signal is sent for success and failure alike, with the outcome as its first
    // argument.
    if (links) QCOMPARE(link.first().at(0).toBool(), result == 1);
  }

  void tourReplies_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("ok");
    QTest::newRow("read") << 267 << 1 << true;
    QTest::newRow("read failed") << 267 << -1 << false;
    QTest::newRow("written") << 268 << 1 << true;
    QTest::newRow("write failed") << 268 << -1 << false;
  }
  // Both tour replies signal once whatever the result, so a listener learns of a failure from the
  // flag and not from silence.
  void tourReplies() {
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(bool, ok);
    QSignalSpy read(&m_configure, &CConfigureHandle::updateDigiChTourCfg);
    QSignalSpy written(&m_configure, &CConfigureHandle::digiChTourSeted);
    ModuleMessage request = Body(code, MESSAGE_REQUEST, m_device);
    ModuleMessage reply = Reply(request, result);
    m_configure.OnResponse(&request, &reply);
    // Picks the spy that belongs to the reply's code: 267 is the read, 268 the write.
    QSignalSpy &spy = code == 267 ? read : written;
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toBool(), ok);
  }

  // The device here is the plain camera, with nothing marking it as a decoder, and still the
  // screen division is asked for with 270. The login is also passed on as a signal, once.
  void loginOfAnyDeviceAsksForItsScreenDivision() {
    QSignalSpy logined(&m_configure, &CConfigureHandle::sig_deviceLogined);
    m_configure.OnDeviceLogined(m_device);
    QCOMPARE(m_host.of(270).size(), 1);
    QCOMPARE(logined.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TstHandleReplies)
#include "tst_handlereplies.moc"
