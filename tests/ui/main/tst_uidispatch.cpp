// The reply and notice routing of the dispatch thread, the emitters'
// delivery to the GUI thread and the pump's wake-up.
#include <QtTest>
#include <atomic>
#include <thread>

#include "calarmhandle.h"
#include "calarminfo.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cinboxwaker.h"
#include "cmainwidget.h"
#include "cplaywndinfo.h"
#include "cuidispatch.h"

namespace {

// The window object with its signals and dispatch table only.
class BareMainWidget : public CMainWidget {
 public:
  // The tag selects a base constructor that leaves the rest of the window out. The using lines
  // below make the base's handle methods public here, so that a test can call them itself.
  BareMainWidget() : CMainWidget(SignalsOnly{}) {}
  using CMainWidget::InstallHandles;
  using CMainWidget::ReleaseHandles;
  using CMainWidget::StopAlarmWorker;
};

// Clears first and sets kind and code afterwards; the other way round they would be wiped again.
ModuleMessage Body(int kind, int code) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.kind = kind;
  m.code = code;
  return m;
}

// Records every handler call and every signal as one text line.
struct Recorder {
  // Kept in the order of the calls. The tests compare the whole list, so an extra call fails as
  // surely as a missing one.
  QStringList lines;

  // The handlers and connections hold this recorder's address, so it must still exist whenever the
  // window dispatches or emits. Call it before the first message.
  void Install(CMainWidget *w) {
    // For handlers that get the reply together with the request it answers. The device is read
    // from the request, which shows that the pending one was found and handed over.
    auto pair = [this](const char *name) {
      return [this, name](ModuleMessage *request, ModuleMessage *reply) {
        lines << QStringLiteral("%1 req=%2 dev=%3 reply=%4")
                     .arg(QLatin1String(name))
                     .arg(request->code)
                     .arg(ModuleMessageInt(request, kDeviceIdOffset))
                     .arg(reply->code);
      };
    };
    auto one = [this](const char *name) {
      return [this, name](ModuleMessage *notice) {
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(notice->code);
      };
    };
    // For handlers that get bare numbers: the request id, the words at offsets 44 and 32 of the
    // reply, and its result.
    auto answer = [this](const char *name) {
      return [this, name](int id, int w44, int w32, int result) {
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QLatin1String(name))
                     .arg(id)
                     .arg(w44)
                     .arg(w32)
                     .arg(result);
      };
    };
    // The builders are locals taken by reference, so the edit has to run before Install returns.
    // The handlers they produce hold only this recorder and the address of a string literal.
    w->Dispatcher()->EditHandlers([&](CUiHandlers &h) {
      h.realPlayResponse = pair("realplay");
      h.realPlayNotice = one("realplay-notice");
      h.configureResponse = pair("configure");
      h.alarmPush = one("alarm");
      h.ptzResult = pair("ptz");
      h.deviceEvent = one("colour");
      h.remoteCfgRead = answer("cfg-read");
      h.remoteCfgWrite = answer("cfg-write");
      h.changeNetReply = pair("net");
      h.changeIpcReply = pair("ipc");
      h.searchProgress = [this](int a, int b, int c) {
        lines << QStringLiteral("search %1 %2 %3").arg(a).arg(b).arg(c);
      };
      h.playbackReply = pair("playback");
      h.playbackMessage = one("playback-notice");
      h.playbackWndMessage = [this](int window, const QString &) {
        lines << QStringLiteral("playback-pane %1").arg(window);
      };
    });
    // Connected without a receiver object, so the lambda runs at once in the thread that emits.
    // That suits tests which dispatch and compare straight after, but it says nothing about
    // threads.
    QObject::connect(w, &CMainWidget::sig_SetWndMessage, [this](int window, int grid, QString) {
      lines << QStringLiteral("pane %1 grid %2").arg(window).arg(grid);
    });
    // The signal carries only the record's number; the record itself is looked up in the context
    // while the signal is being handled.
    QObject::connect(w, &CMainWidget::sig_InsertAlarmInfo, [this](long entry) {
      const ALARM_INFO *info = CAppContext::instance()->getAlarmRecord(entry);
      lines << QStringLiteral("alarm-entry type %1 active %2").arg(info->type).arg(info->alarmFlag);
    });
    QObject::connect(w, &CMainWidget::sig_InsertOperateInfo, [this](long, QString text) {
      lines << QStringLiteral("operator-entry %1").arg(text);
    });
    QObject::connect(w, &CMainWidget::sig_SetAudioVoice,
                     [this](int volume) { lines << QStringLiteral("volume %1").arg(volume); });
  }
};

}  // namespace

// Most tests build a bare window, attach a Recorder, pass in one hand-made message and compare the
// recorded lines. The application context is a single instance shared by all slots, so pending
// requests, inbox records and pane states outlive the window of a test; each test takes out or
// resets what would disturb the next.
class TstUiDispatch : public QObject {
  Q_OBJECT
 private slots:
  // An empty expectation means that no handler was called. The dropped codes have a pending
  // request too, to show that it is removed even though nobody is told.
  void replies_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("expected");
    QTest::newRow("258 to the side panel") << 258 << true << "ptz req=258 dev=42 reply=258";
    QTest::newRow("257 likewise") << 257 << true << "ptz req=257 dev=42 reply=257";
    QTest::newRow("152 to the live handle") << 152 << true << "realplay req=152 dev=42 reply=152";
    QTest::newRow("353 talk stop") << 353 << true << "realplay req=353 dev=42 reply=353";
    QTest::newRow("155 dropped") << 155 << true << "";
    QTest::newRow("265 dropped") << 265 << true << "";
    QTest::newRow("273 configuration") << 273 << true << "configure req=273 dev=42 reply=273";
    QTest::newRow("274 device page") << 274 << true << "net req=274 dev=42 reply=274";
    QTest::newRow("407 dropped") << 407 << true << "";
    QTest::newRow("408 playback") << 408 << true << "playback req=408 dev=42 reply=408";
    QTest::newRow("409 dropped") << 409 << true << "";
    // Code 258 is routed when its request is known, so here it is the id alone that stops the
    // reply.
    QTest::newRow("known code, unknown id") << 258 << false << "";
  }
  void replies() {
    QFETCH(int, code);
    QFETCH(bool, pending);
    QFETCH(QString, expected);
    BareMainWidget w;
    Recorder rec;
    rec.Install(&w);
    CAppContext *context = CAppContext::instance();
    ModuleMessage request = Body(MESSAGE_REQUEST, code);
    SetModuleMessageInt(&request, kDeviceIdOffset, 42);
    // The id is read from the request only after this call, and the reply has to carry the same
    // one to be matched.
    context->addPendingRequest(&request);
    ModuleMessage reply = Body(MESSAGE_REPLY, code);
    // Far from the id just registered, so the reply belongs to no pending request.
    reply.id = pending ? request.id : request.id + 100000;
    w.DispatchModuleMessage(&reply);
    QCOMPARE(rec.lines.join(QLatin1Char('|')), expected);
    // A routed, dropped or foreign reply all leave the map as follows:
    ModuleMessage left;
    // A result of 0 means the request was still there. After a matching reply it is gone; after a
    // foreign one it must remain, and this call then takes it out, so no row leaves one behind.
    QCOMPARE(context->takePendingRequest(request.id, &left) == 0, !pending);
    // ...and a second copy of the reply reaches nobody.
    rec.lines.clear();
    w.DispatchModuleMessage(&reply);
    QVERIFY(rec.lines.isEmpty());
  }

  void remoteConfigurationAnswerCarriesTheRequestId() {
    BareMainWidget w;
    Recorder rec;
    rec.Install(&w);
    ModuleMessage request = Body(MESSAGE_REQUEST, 262);
    CAppContext::instance()->addPendingRequest(&request);
    ModuleMessage reply = Body(MESSAGE_REPLY, 262);
    reply.id = request.id;
    // A negative result must arrive unchanged. The words 9 and 5 differ so that swapping the two
    // offsets would show.
    reply.result = -7;
    SetModuleMessageInt(&reply, 44, 9);
    SetModuleMessageInt(&reply, 32, 5);
    w.DispatchModuleMessage(&reply);
    QCOMPARE(rec.lines, QStringList{QStringLiteral("cfg-read %1 9 5 -7").arg(request.id)});
  }

  // The words at offsets 16 and 20 mean different things by code: for 13 the first is a window
  // number, for 5 the second is the type, for 9 both are passed on.
  void notices_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("word16");
    QTest::addColumn<int>("word20");
    QTest::addColumn<QString>("expected");
    // Window numbers run through live and playback panes in one row: 74 is still live, 80 becomes
    // playback pane 80 - 75 = 5, and 90 lies past the last pane and is dropped.
    QTest::newRow("13 playback window 80") << 13 << 80 << 0 << "playback-pane 5";
    QTest::newRow("13 live window 74") << 13 << 74 << 0 << "pane 74 grid 0";
    QTest::newRow("13 beyond the panes") << 13 << 90 << 0 << "";
    // Code 5 is split by type: 10 goes to the operator list with its text, 4 becomes an alarm
    // record.
    QTest::newRow("5 type 10 operator") << 5 << 0 << 10 << "operator-entry hello";
    QTest::newRow("5 type 4 alarm") << 5 << 0 << 4 << "alarm-entry type 4 active 1";
    QTest::newRow("1 live handle only") << 1 << 0 << 0 << "realplay-notice 1";
    QTest::newRow("10 live handle only") << 10 << 0 << 0 << "realplay-notice 10";
    QTest::newRow("14 live handle only") << 14 << 0 << 0 << "realplay-notice 14";
    QTest::newRow("2 alarm worker") << 2 << 0 << 0 << "alarm 2";
    QTest::newRow("7 playback") << 7 << 0 << 0 << "playback-notice 7";
    // The first number is 0 because the test leaves that field cleared; 3 and 4 are the words at
    // offsets 16 and 20.
    QTest::newRow("9 search") << 9 << 3 << 4 << "search 0 3 4";
    QTest::newRow("15 colour") << 15 << 0 << 0 << "colour 15";
    QTest::newRow("0 dropped") << 0 << 0 << 0 << "";
    QTest::newRow("16 dropped") << 16 << 0 << 0 << "";
  }
  void notices() {
    QFETCH(int, code);
    QFETCH(int, word16);
    QFETCH(int, word20);
    QFETCH(QString, expected);
    BareMainWidget w;
    Recorder rec;
    rec.Install(&w);
    ModuleMessage notice = Body(MESSAGE_NOTICE, code);
    SetModuleMessageInt(&notice, 16, word16);
    SetModuleMessageInt(&notice, 20, word20);
    // Set for each row, though only the operator entry shows it; the recorder leaves out the text
    // of the pane messages.
    SetModuleMessageText(&notice, 56, 64, "hello");
    w.DispatchModuleMessage(&notice);
    QCOMPARE(rec.lines.join(QLatin1Char('|')), expected);
  }

  void volumeOnlyForTheActiveSoundingWindow_data() {
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("expected");
    QTest::newRow("active with sound") << true << true << "volume 33";
    QTest::newRow("muted") << false << true << "";
    QTest::newRow("not active") << true << false << "";
  }
  void volumeOnlyForTheActiveSoundingWindow() {
    QFETCH(bool, sound);
    QFETCH(bool, active);
    QFETCH(QString, expected);
    BareMainWidget w;
    Recorder rec;
    rec.Install(&w);
    CAppContext *context = CAppContext::instance();
    CPlayWndInfo *wnd = context->liveWndInfo(6);
    {
      // Held just for these writes. Its block closes before the dispatch, which has to look at the
      // same pane.
      CPlayWndInfo::Guard guard(wnd);
      wnd->nState = 1;
      wnd->lDevID = 77;
      wnd->nChannel = 2;
      wnd->bSound = sound;
    }
    // The notice names device 77 and channel 2, not a window. Pane 6 matches in each row, so only
    // its sound flag and being active decide.
    context->m_activeLiveWnd = active ? 6 : 7;
    ModuleMessage notice = Body(MESSAGE_NOTICE, UI_VOLUME);
    SetModuleMessageInt(&notice, kDeviceIdOffset, 77);
    SetModuleMessageInt(&notice, 16, 2);
    SetModuleMessageInt(&notice, 20, 33);
    w.DispatchModuleMessage(&notice);
    // Comes before the comparison, because a failing QCOMPARE returns at once and would leave the
    // shared pane playing for later tests.
    wnd->reset();
    QCOMPARE(rec.lines.join(QLatin1Char('|')), expected);
  }

  void requestsAndOtherKindsAreDropped() {
    BareMainWidget w;
    Recorder rec;
    rec.Install(&w);
    // The request kind and two values that are neither reply nor notice, all with the same code,
    // so only the kind can be the reason for dropping them.
    for (int kind : {int(MESSAGE_REQUEST), 3, -1}) {
      ModuleMessage body = Body(kind, 3);
      w.DispatchModuleMessage(&body);
    }
    QVERIFY(rec.lines.isEmpty());
  }

  void emittersFromAWorkerArriveOnTheGuiThread() {
    BareMainWidget w;
    // As the context object of the connections it decides the thread: signals emitted elsewhere
    // are queued to the thread it lives in.
    QObject receiver;  // lives in the GUI thread
    QList<QThread *> threads;
    QStringList seen;
    connect(&w, &CMainWidget::sig_SetWndMessage, &receiver, [&](int window, int, QString text) {
      threads << QThread::currentThread();
      seen << QStringLiteral("%1 %2").arg(window).arg(text);
    });
    connect(&w, &CMainWidget::sig_SetWndBtnState, &receiver,
            [&](int window, Btn_type_EX button, int) {
              threads << QThread::currentThread();
              seen << QStringLiteral("button %1 %2").arg(window).arg(int(button));
            });
    connect(&w, &CMainWidget::sig_addVideoGroup, &receiver, [&](Video_Channel channel) {
      threads << QThread::currentThread();
      seen << QStringLiteral("group %1").arg(channel.DevID);
    });
    // Queued delivery copies the arguments, so the button enum and Video_Channel must be
    // registered with Qt's meta-type system, or their signals would not arrive.
    std::thread worker([&] {
      w.EmitSetWndMessage(3, 0, QStringLiteral("from worker"));
      w.EmitSetWndBtnState(4, BTN_AUDIO, 1);
      Video_Channel channel;
      channel.DevID = 12;
      emit w.sig_addVideoGroup(channel);
    });
    // Joined before anything is read, so the list is not touched by two threads. This thread has
    // not run its event loop yet, which is why the list must still be empty.
    worker.join();
    QVERIFY(seen.isEmpty());  // nothing ran on the worker
    // Runs the event loop until the three queued calls have been delivered. They come in the order
    // in which they were emitted.
    QTRY_COMPARE(seen.size(), 3);
    QCOMPARE(seen, (QStringList{"3 from worker", "button 4 4", "group 12"}));
    for (QThread *t : qAsConst(threads)) QCOMPARE(t, QThread::currentThread());
  }

  // The pump takes a record as soon as it is announced, without waiting
  // out its period; an unannounced one waits for the period at most.
  void pumpWakesOnArrival() {
    BareMainWidget w;
    Recorder rec;
    rec.Install(&w);
    // Time moves only when the test advances it, so a record taken before that can only have come
    // from the wake-up.
    CManualClock clock;
    CInboxWaker waker(&clock);
    std::atomic<bool> stop{false};
    std::thread pump([&] { w.Dispatcher()->RunPump(&waker, stop); });
    CAppContext *context = CAppContext::instance();

    // Waits until the pump is asleep on the clock. Otherwise it might find the record on its first
    // pass, and the wake-up would go untested.
    QVERIFY(clock.waitForWaiters(1));
    ModuleMessage notice = Body(MESSAGE_NOTICE, UI_RECORD_CLOSED);
    // Posted before the wake-up, so the pump finds the record when it looks.
    context->postRecord(&notice);
    waker.Wake();
    QTRY_COMPARE(rec.lines.size(), 1);  // the clock never moved

    // The pump must be waiting again before the next record, or it could pick that one up in the
    // same pass without any wait.
    QVERIFY(clock.waitForWaiters(1));
    notice.code = UI_SNAPSHOT;
    context->postRecord(&notice);  // no wake
    // Real time passes while the manual clock stands still, so the record must stay where it is.
    QTest::qWait(50);
    QCOMPARE(rec.lines.size(), 1);
    clock.advance(CUiDispatcher::kPumpPeriodMs);
    QTRY_COMPARE(rec.lines.size(), 2);

    // Set before the wake-up, so that the pump sees it when it leaves its wait. The join must come
    // before the waker, the clock and the flag go out of scope.
    stop = true;
    waker.Wake();
    pump.join();
    QCOMPARE(rec.lines, (QStringList{"realplay-notice 10", "realplay-notice 14"}));
  }

  // The window's handles include the alarm linkage worker: a device alarm
  // (notice 2) reaches it, and it answers into the inbox (a disk alarm has
  // no linkage and comes straight back as a log entry). Once the worker is
  // stopped at shutdown, alarms go nowhere.
  void deviceAlarmsReachTheLinkageWorker() {
    BareMainWidget w;
    // Installs the window's real handlers in place of a recorder, so the answer has to be fetched
    // from the inbox.
    w.InstallHandles();
    CAppContext *context = CAppContext::instance();
    ModuleMessage old;
    // Empties the shared inbox of records left by earlier tests; otherwise one of them could be
    // taken for the worker's answer.
    while (context->takeFirstRecord(&old) == 0) {
    }
    ModuleMessage alarm = Body(MESSAGE_NOTICE, UI_ALARM);
    SetModuleMessageInt(&alarm, 20, kAlarmDiskFull);
    SetModuleMessageInt(&alarm, 24, 1);
    SetModuleMessageInt(&alarm, kDeviceIdOffset, 31);
    SetModuleMessageInt(&alarm, 44, 1700000000);
    w.DispatchModuleMessage(&alarm);
    ModuleMessage entry;
    // The worker answers from its own thread, so the inbox is polled. The wait ends with the first
    // record; 20000 ms is only the upper limit.
    QVERIFY(QTest::qWaitFor([&] { return context->takeFirstRecord(&entry) == 0; }, 20000));
    // The answer is a log notice with the same alarm type and the same device as the alarm sent
    // in.
    QCOMPARE(entry.code, int(UI_INFO_NOTICE));
    QCOMPARE(ModuleMessageInt(&entry, 20), int(kAlarmDiskFull));
    QCOMPARE(ModuleMessageInt(&entry, kDeviceIdOffset), 31);

    // Stopping must remove both the worker and the handler that leads to it; a handler left in
    // place would pass the next alarm to a worker that is gone.
    w.StopAlarmWorker();
    QVERIFY(!CAlarmHandle::HasInstance());
    QVERIFY(!w.Dispatcher()->Handlers().alarmPush);
    w.ReleaseHandles();
  }
};

QTEST_MAIN(TstUiDispatch)
#include "tst_uidispatch.moc"
