// The Hcbridge adapter loaded by path, as the engine loads it, against
// simulated Hcbridge devices: logins, live video on every channel of a
// hybrid recorder, alarms, lost sessions, PTZ, record search, download and
// LAN search.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "../slowanswer.h"
#include "hcbridgeworld.h"
#include "netbridgeharness.h"
#include "zframe.h"

namespace {

// Given to Kvar_InitSDK and expected back in the sdkId field of each device the LAN search lists.
constexpr int kSdkId = 9;

// What one record search answered. The adapter's callback fills it and the test polls it, hence
// the mutex. The count starts at -2 because -1 stands for a failed search and 0 for an empty one,
// so an unanswered result is not mistaken for either.
struct QueryResult {
  QMutex mutex;
  int calls = 0;
  int count = -2;
  std::vector<RecordFileInfo> entries;
};

void onQuery(RecordFileInfo *entries, int32_t count, void *user) {
  // The user pointer comes back untyped, so it must be the QueryResult that was given with the
  // search, and that object must still exist when the answer comes.
  auto *r = static_cast<QueryResult *>(user);
  QMutexLocker lock(&r->mutex);
  ++r->calls;
  r->count = count;
  // A failed search answers with count -1, which would put the end of the range before its start.
  // Clamped to 0, the range is empty and the list is just cleared. The entries are copied so that
  // the test can read them after the callback has returned.
  r->entries.assign(entries, entries + std::max(0, count));
}

// The progress calls of one download in the order they came, so that a test can check both the
// last call and how often the end was told.
struct Progress {
  QMutex mutex;
  QList<QPair<int, int>> calls;  // (total, done)
  int doneCount() {
    QMutexLocker lock(&mutex);
    int n = 0;
    // A done value of -1 marks the end of a download, other values are progress. The calls (100,
    // 40), (100, 99), (100, -1) count as 1, and a second end marker would make it 2.
    for (auto &c : calls) n += c.second == -1;
    return n;
  }
};

void onProgress(int32_t /*handle*/, int32_t total, int32_t done, void *user) {
  // Each download is given its own Progress, so the handle is not needed to tell two downloads
  // apart.
  auto *p = static_cast<Progress *>(user);
  QMutexLocker lock(&p->mutex);
  p->calls.append({total, done});
}

// The header of the first video unit a recorder got; false when none.
bool firstVideo(const CallbackRecorder &rec, zframe::Header *header) {
  // Goes through the units in the order of arrival and stops at the first valid video one. The
  // header is overwritten by each unit looked at, so its content means something only when true is
  // returned.
  for (const FrameCall &f : rec.frames()) {
    // A shorter unit cannot hold a header, and copying from it would read past its end.
    if (f.bytes.size() < int(sizeof *header)) continue;
    // Copied rather than cast, because the bytes of a QByteArray need not be aligned for the
    // header type.
    std::memcpy(header, f.bytes.constData(), sizeof *header);
    if (zframe::isValid(*header) && header->kind == zframe::KindVideo) return true;
  }
  return false;
}

// ZORV_RUN_DIR is set at build time. The folder of this library matters too:
// searchPasswordComesFromSetting puts its settings file there.
QString adapterPath() { return QString(ZORV_RUN_DIR) + "/bin/SDK/Hcbridge/libHcbridge.so"; }

}  // namespace

// The tests share one loaded adapter and one running simulator, so what a test leaves behind is
// seen by the next. Each test logs its handles out, because others count the sessions of a device:
// a login left open on "hc-hvr" would make raiseAlarm answer 2 in alarms(), where 1 is expected.
class TestHcbridgeSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void queryAfterAnAnswerIsAcceptedWhileItsWorkerReturns();
  void loginReportsDevice_data();
  void loginReportsDevice();
  void wrongPasswordFails();
  void liveOnEveryChannel_data();
  void liveOnEveryChannel();
  void liveBeyondChannelsFails();
  void liveStartsOnTheFirstKeyFrame();
  void alarms_data();
  void alarms();
  void alarmsGoToLowestLoginOfAddress();
  void droppedSessionReachesStateCallback();
  void clearedAlarmCallbackLeavesLossAndStallsReported_data();
  void clearedAlarmCallbackLeavesLossAndStallsReported();
  void unknownHandlesAnswerZero();
  void ptzPresetsAndCruise();
  void ptzWithoutLiveGoesNowhere();
  void patternRunsOnceRecordedAndStops();
  void cruisePointBeyondWhatARouteKeepsIsRefused_data();
  void cruisePointBeyondWhatARouteKeepsIsRefused();
  void recordSearchReportsSixty();
  void recordSearchReachesIpChannel();
  void pictureSearchListsNoRecordings_data();
  void pictureSearchListsNoRecordings();
  void downloadsReportCompletionOnce();
  void downloadIntoAFileThatFailsIsToldOnce_data();
  void downloadIntoAFileThatFailsIsToldOnce();
  void playbackDeliversFrames();
  void playbackSpeedFollowsTheAskedSpeed_data();
  void playbackSpeedFollowsTheAskedSpeed();
  void searchListsHcbridgeDevices();
  void searchPasswordComesFromSetting();

 private:
  int32_t login(const std::string &name, LoginDeviceInfo *info = nullptr);
  QueryResult *query(int32_t login, int channel, int32_t kind = RECORD_KIND_ALL,
                     uint8_t pictureFlag = 0);

  AdapterLib m_lib;
  std::unique_ptr<simdev::Simulator> m_sim;
  // Registered for alarms during the whole run, so it may hold calls from earlier tests. A test
  // clears it before it raises an alarm of its own.
  CallbackRecorder m_recorder;
  CallbackRecorder m_states;  // the connection-state callback
  // Takes the downloaded files. QTemporaryDir deletes the folder with its content when the test
  // object goes.
  QTemporaryDir m_dir;
};

// The order matters: the simulator's directory address and port are read once it has started, and
// they are put into the environment before the adapter is loaded, so they are in place whenever
// the adapter looks for them.
void TestHcbridgeSim::initTestCase() {
  m_sim = std::make_unique<simdev::Simulator>(HcbridgeWorld());
  std::string e;
  QVERIFY2(m_sim->start(true, &e), e.c_str());
  const std::string dir = m_sim->directoryAddress() + ":" + std::to_string(m_sim->directoryPort());
  qputenv("ZORV_SIMDEV_DIRECTORY", QByteArray::fromStdString(dir));
  QString error;
  QVERIFY2(m_lib.load(adapterPath(), &error), qPrintable(error));
  QVERIFY(KVAR_CALL(m_lib, Kvar_InitSDK, int32_t(kSdkId)));
  // One function registers both kinds of callback, so the pointer goes through void * and the
  // compiler cannot check it. The kind in the first argument must match the signature: OnMessage
  // for alarms, OnState for connection states.
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            reinterpret_cast<void *>(&CallbackRecorder::OnMessage),
            static_cast<void *>(&m_recorder));
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&CallbackRecorder::OnState), static_cast<void *>(&m_states));
}

void TestHcbridgeSim::cleanupTestCase() {
  // The adapter is shut down first, while the devices it may still be connected to are there to
  // answer.
  KVAR_CALL(m_lib, Kvar_UnInitSDK);
  if (m_sim) m_sim->stop();
}

// Logs in with the device's own user and password and returns the adapter's handle, or 0 when the
// login fails. The caller has to log the handle out. The name must be one of the simulated world,
// since the device is used without a null check.
int32_t TestHcbridgeSim::login(const std::string &name, LoginDeviceInfo *info) {
  LoginDeviceInfo local;
  std::memset(&local, 0, sizeof local);
  int32_t error = 0;
  simdev::Device &d = *m_sim->device(name);
  // A caller that passes no info still needs a block for the adapter to fill, which is what the
  // local one is for. The error code is dropped here, so a test that checks it calls
  // Kvar_LoginDevice itself.
  return KVAR_CALL(m_lib, Kvar_LoginDevice, d.boundAddress().c_str(), int32_t(d.boundPort()),
                   d.def().user.c_str(), d.def().password.c_str(), info ? info : &local, &error,
                   int32_t(LOGIN_KIND_DIRECT));
}

void TestHcbridgeSim::loginReportsDevice_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("kind");
  // The 12 channels are numbered 0 to 11 in the adapter's calls, so 12 is the first number that
  // liveBeyondChannelsFails can use.
  QTest::newRow("hybrid") << "hc-hvr" << 12 << int(DEVICE_KIND_DVR);
  QTest::newRow("ipc") << "hc-ipc" << 1 << int(DEVICE_KIND_IPC);
  QTest::newRow("zud") << "hc-zud" << 2 << int(DEVICE_KIND_ZUD);
}

void TestHcbridgeSim::loginReportsDevice() {
  QFETCH(QString, device);
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  const int32_t h = login(device.toStdString(), &info);
  // Login handles come from the range 1000 to 1999, which leaves 0 free to mean failure.
  QVERIFY(h >= 1000 && h < 2000);
  QTEST(int(info.channelCount), "channels");
  QTEST(int(info.deviceKind), "kind");
  QCOMPARE(info.alarmInCount, 4);
  QCOMPARE(info.alarmOutCount, 1);
  QCOMPARE(info.audioCount, 1);
  // A logout answers non-zero once. The same handle given again is unknown and answers 0.
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) != 0);
  QCOMPARE(KVAR_CALL(m_lib, Kvar_Logout, h), 0);  // released
}

void TestHcbridgeSim::wrongPasswordFails() {
  simdev::Device &d = *m_sim->device("hc-ipc");
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  // A value that is neither 0 nor a likely error code, so that any write by the adapter would
  // show.
  int32_t error = 12345;
  QCOMPARE(KVAR_CALL(m_lib, Kvar_LoginDevice, d.boundAddress().c_str(), int32_t(d.boundPort()),
                     "admin", "wrong", &info, &error, int32_t(LOGIN_KIND_DIRECT)),
           0);
  QCOMPARE(error, 12345);  // left as it was
}

void TestHcbridgeSim::liveOnEveryChannel_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("stream");
  QTest::newRow("analog 0 main") << 0 << 0;
  QTest::newRow("analog 3 sub") << 3 << 2;
  QTest::newRow("ip 4") << 4 << 0;
  QTest::newRow("ip 8") << 8 << 0;
  QTest::newRow("ip 11 sub") << 11 << 4;
}

void TestHcbridgeSim::liveOnEveryChannel() {
  QFETCH(int, channel);
  QFETCH(int, stream);
  const int32_t h = login("hc-hvr");
  QVERIFY(h);
  // The adapter keeps the address of this recorder while the stream runs, so the stream is stopped
  // before the recorder goes out of scope.
  CallbackRecorder rec;
  int32_t error = 0;
  const int32_t live =
      KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(channel), int32_t(stream), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live >= 1000);
  // Several frames are awaited rather than one, which shows that the stream keeps coming after its
  // start.
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 5; }));
  const QList<FrameCall> frames = rec.frames();
  // Even the first frame must carry the handle that Kvar_StartRealPlay returned, although it may
  // arrive before that call has come back.
  QCOMPARE(frames.first().handle, live);
  QVERIFY(frames.first().bytes.startsWith("ZFRM"));
  // Like a logout, a stop succeeds once and answers 0 for a stream that is already gone.
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(channel)) != 0);
  QCOMPARE(KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(channel)), 0);
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::liveBeyondChannelsFails() {
  const int32_t h = login("hc-hvr");
  CallbackRecorder rec;
  int32_t error = 0;
  // Channel 12 is one past the last of the recorder, which has 0 to 11.
  QCOMPARE(KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(12), int32_t(0), int32_t(0),
                     &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error),
           0);
  // A refused live start does write its error code, unlike a refused login, which leaves the
  // caller's value alone.
  QCOMPARE(error, -10009);
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::liveStartsOnTheFirstKeyFrame() {
  const int32_t h = login("hc-hvr");
  QVERIFY(h);
  // Every channel started at the same moment, as the client opens a layout:
  // no stream loses the frames that come while its start is under way.
  constexpr int kChannels = 12;
  // Held by pointer so that each recorder keeps its address: the adapter is given that address,
  // and the vector may move its elements as it grows.
  std::vector<std::unique_ptr<CallbackRecorder>> recs;
  for (int i = 0; i < kChannels; ++i) recs.push_back(std::make_unique<CallbackRecorder>());
  // Sized before the threads start, and each thread writes only the element of its own channel, so
  // no lock is needed.
  std::vector<int32_t> lives(kChannels, 0);
  // Holds all threads back until the last one has been created. Without it the first channels
  // would be live before the last were asked for.
  std::atomic<bool> go{false};
  std::vector<std::thread> starters;
  for (int i = 0; i < kChannels; ++i)
    starters.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      int32_t error = 0;
      // The index is captured by value, because the loop variable has moved on by the time the
      // thread gets here.
      lives[size_t(i)] = KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(i), int32_t(0), int32_t(0),
                                   &CallbackRecorder::OnStream,
                                   static_cast<void *>(recs[size_t(i)].get()), &error);
    });
  go = true;
  // The handles may be read only after the join, which makes the writes of the threads visible
  // here.
  for (std::thread &t : starters) t.join();
  std::vector<zframe::Header> first(kChannels);
  // Written by this thread alone. A vector of bool packs its elements into shared words, so
  // several threads could not fill it without a lock.
  std::vector<bool> got(kChannels, false);
  for (int i = 0; i < kChannels; ++i)
    got[size_t(i)] = WaitFor([&] { return firstVideo(*recs[size_t(i)], &first[size_t(i)]); });
  // All streams are stopped before anything is checked. A failing check returns from the method at
  // once, which would destroy the recorders while the adapter still delivers to them.
  for (int i = 0; i < kChannels; ++i)
    if (lives[size_t(i)]) KVAR_CALL(m_lib, Kvar_StopRealPlay, lives[size_t(i)], h, int32_t(i));
  KVAR_CALL(m_lib, Kvar_Logout, h);
  for (int i = 0; i < kChannels; ++i) {
    QVERIFY(lives[size_t(i)] >= 1000);
    QVERIFY(got[size_t(i)]);
    // The device's frame 0, a key frame.
    QCOMPARE(int(first[size_t(i)].sequence), 0);
    // Sequence 0 alone would not show that a decoder can start here, so the key frame flag is
    // checked as well.
    QVERIFY(first[size_t(i)].flags & zframe::FlagKeyFrame);
  }
}

void TestHcbridgeSim::alarms_data() {
  QTest::addColumn<int>("channel");
  // The type number raised on the simulated device; the kind column holds what the adapter must
  // turn it into.
  QTest::addColumn<int>("simType");
  QTest::addColumn<int>("kind");
  QTest::newRow("input") << 0 << 1 << int(ALARM_KIND_INPUT);
  QTest::newRow("motion") << 2 << 4 << int(ALARM_KIND_MOTION);
  QTest::newRow("video loss") << 3 << 5 << int(ALARM_KIND_VIDEO_LOSS);
  QTest::newRow("tampering ip") << 9 << 6 << int(ALARM_KIND_TAMPERING);
  // Two types share one kind: a disk error, type 11, is expected as an input alarm, just like type
  // 1.
  QTest::newRow("disk error") << 1 << 11 << int(ALARM_KIND_INPUT);
}

void TestHcbridgeSim::alarms() {
  QFETCH(int, channel);
  QFETCH(int, simType);
  const int32_t h = login("hc-hvr");
  QVERIFY(h);
  // The recorder is shared by all tests, and an alarm left from an earlier one would end the wait
  // below too soon.
  m_recorder.clear();
  // raiseAlarm answers how many sessions it told, so 1 means this login and no other is
  // subscribed.
  QCOMPARE(m_sim->device("hc-hvr")->raiseAlarm(channel, simType, true), 1);
  QVERIFY(WaitFor([&] { return !m_recorder.alarms().isEmpty(); }));
  const AlarmCall a = m_recorder.alarms().first();
  QCOMPARE(a.login, h);
  QTEST(int(a.kind), "kind");
  QCOMPARE(a.buffer.size(), 32);
  // The buffer has one element for each of 32 channels, and only the one that raised the alarm is
  // set. In the row for channel 9, element 9 is 1 and the other 31 are 0.
  for (int i = 0; i < 32; ++i) QCOMPARE(int(a.buffer[i]), i == channel ? 1 : 0);
  KVAR_CALL(m_lib, Kvar_Logout, h);
  m_recorder.clear();
  // After logout the device has no subscriber left.
  QCOMPARE(m_sim->device("hc-hvr")->raiseAlarm(channel, simType, true), 0);
}

void TestHcbridgeSim::alarmsGoToLowestLoginOfAddress() {
  const int32_t first = login("hc-ipc");
  const int32_t second = login("hc-ipc");
  QVERIFY(first && second && first != second);
  m_recorder.clear();
  // Both sessions are subscribed, so the device sends the alarm twice and two calls must arrive.
  QCOMPARE(m_sim->device("hc-ipc")->raiseAlarm(0, 4, true), 2);
  QVERIFY(WaitFor([&] { return m_recorder.alarms().size() >= 2; }));
  // Neither call names the second login: alarms are assigned by the device's address, and both
  // logins share it.
  for (const AlarmCall &a : m_recorder.alarms()) QCOMPARE(a.login, first);
  KVAR_CALL(m_lib, Kvar_Logout, first);
  KVAR_CALL(m_lib, Kvar_Logout, second);
  m_recorder.clear();
}

void TestHcbridgeSim::droppedSessionReachesStateCallback() {
  // A second login that is not dropped. The single state call expected below shows that nothing
  // was reported for it.
  const int32_t kept = login("hc-hvr");
  const int32_t dropped = login("hc-ipc");
  QVERIFY(kept && dropped);
  m_states.clear();
  // rfind with position 0 tests whether the answer starts with this text; what follows it is left
  // open.
  QVERIFY(m_sim->control("drop hc-ipc").rfind("OK dropped", 0) == 0);
  QVERIFY(WaitFor([&] { return !m_states.states().isEmpty(); }));
  // Both logouts come before the states are read, so a report wrongly caused by an orderly logout
  // would be counted too.
  KVAR_CALL(m_lib, Kvar_Logout, dropped);
  KVAR_CALL(m_lib, Kvar_Logout, kept);
  // Once, for that login only, as every family reports a lost session.
  const QList<StateCall> states = m_states.states();
  QCOMPARE(states.size(), 1);
  QCOMPARE(states.first().login, dropped);
  QCOMPARE(states.first().event, 1);
  QCOMPARE(states.first().value, 0);
}

void TestHcbridgeSim::clearedAlarmCallbackLeavesLossAndStallsReported_data() {
  QTest::addColumn<bool>("stall");
  QTest::newRow("lost session") << false;
  QTest::newRow("stalled stream") << true;
}

// The engine clears its alarm callback when it no longer wants alarms; the
// state of its logins and streams must still reach it.
void TestHcbridgeSim::clearedAlarmCallbackLeavesLossAndStallsReported() {
  QFETCH(bool, stall);
  const int32_t h = login("hc-ipc");
  QVERIFY(h);
  CallbackRecorder rec;
  int32_t live = 0, error = 0;
  // Only the stall needs a stream. A first frame is awaited so that the stream is really running
  // before it is made to stop.
  if (stall) {
    live = KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(0), int32_t(0), int32_t(0),
                     &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
    QVERIFY(live);
    QVERIFY(WaitFor([&] { return rec.frameCount() > 0; }));
  }
  // A null callback takes away the alarm callback only. The one for connection states, set in
  // initTestCase, stays registered.
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            static_cast<void *>(nullptr), static_cast<void *>(nullptr));
  // Cleared before the fault is caused, otherwise a state from an earlier test would pass for its
  // report.
  m_states.clear();
  simdev::Device &d = *m_sim->device("hc-ipc");
  if (stall)
    d.setStall(0, -1, true);
  else
    QVERIFY(m_sim->control("drop hc-ipc").rfind("OK dropped", 0) == 0);
  // Kept in a variable instead of being checked here. A failing check leaves the method, and the
  // device would stay stalled and the alarm callback cleared for the tests that follow.
  const bool told = WaitFor([&] { return !m_states.states().isEmpty(); });
  // Runs in both rows; after a dropped session there is simply no stall to lift.
  d.setStall(0, -1, false);
  if (live) KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(0));
  KVAR_CALL(m_lib, Kvar_Logout, h);
  // Puts back what initTestCase registered, because the other alarm tests rely on it.
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            reinterpret_cast<void *>(&CallbackRecorder::OnMessage),
            static_cast<void *>(&m_recorder));
  QVERIFY(told);
  // Safe to take only after the check above, as an empty list has no first element.
  const StateCall first = m_states.states().first();
  QCOMPARE(first.login, h);
  // The event tells the two faults apart: 1 for a lost session, 2 for a stalled stream.
  QCOMPARE(first.event, stall ? 2 : 1);
}

// The handles 1000, 1500 and 1999 lie within the adapter's own range but belong to nothing open in
// this test, and 0 is its failure value. Each call has to refuse them instead of reaching for a
// device.
void TestHcbridgeSim::unknownHandlesAnswerZero() {
  int32_t error = 0;
  CallbackRecorder rec;
  QCOMPARE(KVAR_CALL(m_lib, Kvar_StartRealPlay, int32_t(1999), int32_t(0), int32_t(0), int32_t(0),
                     &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error),
           0);
  QCOMPARE(KVAR_CALL(m_lib, Kvar_Logout, int32_t(0)), 0);
  QCOMPARE(KVAR_CALL(m_lib, Kvar_SynDeviceTime, int32_t(1500)), 0);
  QVERIFY(!KVAR_CALL(m_lib, Kvar_MakeKeyFrame, int32_t(1500), int32_t(0), int32_t(0)));
  QVERIFY(!KVAR_CALL(m_lib, Kvar_StopPlayback, int32_t(1500), int32_t(0), int32_t(0)));
  QVERIFY(!KVAR_CALL(m_lib, Kvar_GetDevConfig, int32_t(1000), int32_t(1), int32_t(0), int32_t(4),
                     static_cast<void *>(&error), int32_t(0), int32_t(0), false));
}

void TestHcbridgeSim::ptzPresetsAndCruise() {
  const int32_t h = login("hc-hvr");
  CallbackRecorder rec;
  int32_t error = 0;
  const int channel = 5;  // an IP channel
  // The live stream is a condition for what follows: without one on the channel, PTZ commands are
  // refused, as ptzWithoutLiveGoesNowhere shows.
  const int32_t live =
      KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(channel), int32_t(0), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live);
  PtzParam p;
  std::memset(&p, 0, sizeof p);
  p.speed = 3;  // the preset number
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_SET_PRESET), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_GOTO_PRESET), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  // This is a copy of the camera's state at one moment, so it has to be fetched again after each
  // command.
  simdev::PtzState s = m_sim->device("hc-hvr")->ptz(channel);
  QVERIFY(s.presets.count(3));
  QCOMPARE(s.position, 3);
  // The same field now means a speed. For preset commands and cruise points it carries the preset
  // number instead.
  p.speed = 100;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_TILT_UP), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  s = m_sim->device("hc-hvr")->ptz(channel);
  QCOMPARE(s.tilt, 7);  // speed clamped to 7
  // A tour point: route 2, first point, preset 3, dwell 5, speed 4.
  p.route = 2;
  // The preset of the point goes into speed, while the speed of the tour has its own field,
  // cruiseSpeed.
  p.speed = 3;
  p.dwellTime = 5;
  p.cruiseSpeed = 4;
  p.pointIndex = 0;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_ADD_CRUISE_POINT), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  // The read fills the block the engine's cache reads: the head's count,
  // then one record per route that has points.
  std::vector<uint8_t> block(kCruiseBlockBytes, 0xEE);
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_READ_CRUISE), &p,
                    static_cast<void *>(block.data()), int32_t(0), int32_t(0)));
  PTZ_CRUISE_LIST_HEAD head;
  // The block is plain bytes, so head and record are copied out rather than read through cast
  // pointers.
  std::memcpy(&head, block.data(), sizeof head);
  // The block was filled with 0xEE beforehand. Where that value is still found, the adapter has
  // written nothing.
  QCOMPARE(head.nReserved, int32_t(0xEEEEEEEE));  // not the adapter's
  QCOMPARE(head.nCount, 1u);
  PTZ_CRUISE route;
  // The first record follows the head directly, without a gap.
  std::memcpy(&route, block.data() + sizeof head, sizeof route);
  QCOMPARE(int(route.byCruiseNo), 2);
  QCOMPARE(int(route.byPointCount), 1);
  QCOMPARE(int(route.points[0].byReserved), 0);  // its index
  QCOMPARE(int(route.points[0].byPresetNo), 3);
  QCOMPARE(int(route.points[0].byParam1), 4);              // speed
  QCOMPARE(int(route.points[0].byParam2), 5);              // dwell
  // The byte right behind the first record still has its fill value, which confirms the count of
  // 1.
  QCOMPARE(int(block[sizeof head + sizeof route]), 0xEE);  // no second record
  // Auto-pan stop forces the stop flag.
  p.stop = 0;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_AUTO_PAN_STOP), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  // The flag is set in the caller's own block, so a caller that uses the block again finds stop at
  // 1.
  QCOMPARE(int(p.stop), 1);
  // Clearing a route deletes its points on the device, the last first.
  p.route = 2;
  // The second point of the same route. Dwell time and speed stay as they were set for the first
  // one.
  p.pointIndex = 1;
  p.speed = 6;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_ADD_CRUISE_POINT), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  // Two points are needed for the clearing to prove anything: a clear that removed only one would
  // leave the other behind.
  QCOMPARE(m_sim->device("hc-hvr")->cruisePoints(channel, 2).size(), size_t(2));
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_CLEAR_CRUISE), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QCOMPARE(m_sim->device("hc-hvr")->cruisePoints(channel, 2).size(), size_t(0));
  // Commands without a vendor command send nothing.
  const int before = m_sim->device("hc-hvr")->ptz(channel).commands;
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_VENDOR_42), &p,
                     static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(50), &p,
                     static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  // The device counts each command it receives, so an unchanged count shows that the refusal came
  // from the adapter.
  QCOMPARE(m_sim->device("hc-hvr")->ptz(channel).commands, before);
  KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(channel));
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

// A route keeps a point's dwell time and speed in a byte each: a point
// asking for more is refused before anything reaches the camera, rather
// than kept with another value.
void TestHcbridgeSim::cruisePointBeyondWhatARouteKeepsIsRefused_data() {
  QTest::addColumn<int>("dwell");
  QTest::addColumn<int>("speed");
  QTest::addColumn<bool>("taken");
  // In a single byte, 300 would be kept as 300 - 256 = 44, 256 as 0 and -1 as 255. Each would be a
  // different value from the one asked for.
  QTest::newRow("dwell 300") << 300 << 4 << false;
  QTest::newRow("speed 256") << 5 << 256 << false;
  QTest::newRow("negative dwell") << -1 << 4 << false;
  // 255 is the most a byte holds, so this row marks the limit that must still be accepted.
  QTest::newRow("both 255") << 255 << 255 << true;
}

void TestHcbridgeSim::cruisePointBeyondWhatARouteKeepsIsRefused() {
  QFETCH(int, dwell);
  QFETCH(int, speed);
  QFETCH(bool, taken);
  const int32_t h = login("hc-hvr");
  CallbackRecorder rec;
  int32_t error = 0;
  const int channel = 3;
  const int32_t live =
      KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(channel), int32_t(0), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live);
  PtzParam p;
  std::memset(&p, 0, sizeof p);
  p.route = 5;
  // The rows share one camera, so a point kept by another row would spoil the comparison. Clearing
  // must also succeed on a route that has no points.
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), int32_t(PTZ_CLEAR_CRUISE), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  p.speed = 7;  // the preset
  p.dwellTime = dwell;
  p.cruiseSpeed = speed;
  QCOMPARE(bool(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel),
                          int32_t(PTZ_ADD_CRUISE_POINT), &p, static_cast<void *>(nullptr),
                          int32_t(0), int32_t(0))),
           taken);
  const simdev::PtzState s = m_sim->device("hc-hvr")->ptz(channel);
  using Points = std::vector<std::pair<int, int>>;
  const Points none;
  // A kept point is a pair of preset and dwell time. Its speed is not part of the pair, so for
  // speed only the accepting or refusing is checked here.
  const Points want = taken ? Points{{7, dwell}} : none;
  // The simulator numbers its routes from 0 and the adapter from 1, so route 5 is found under key
  // 4. A route without an entry counts as an empty one.
  QCOMPARE(s.cruises.count(5 - 1) ? s.cruises.at(5 - 1) : none, want);
  KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(channel));
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::ptzWithoutLiveGoesNowhere() {
  const int32_t h = login("hc-hvr");
  PtzParam p;
  std::memset(&p, 0, sizeof p);
  p.speed = 8;
  // No live stream was started on channel 6, and that is the only thing that sets this case apart
  // from an ordinary movement.
  const int before = m_sim->device("hc-hvr")->ptz(6).commands;
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(6), int32_t(PTZ_PAN_LEFT), &p,
                     static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QCOMPARE(m_sim->device("hc-hvr")->ptz(6).commands, before);
  // No route can be read: the read fails rather than report no cruises.
  std::vector<uint8_t> block(kCruiseBlockBytes, 0);
  // The caller can tell a failed read from a camera without cruises only by this answer, as the
  // zeroed block looks the same in both cases.
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(6), int32_t(PTZ_READ_CRUISE), &p,
                     static_cast<void *>(block.data()), int32_t(1), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

// The pattern (the vendor's track) runs only once one was recorded; its
// stop, a stopped movement, ends the run on the camera; line scan has no
// vendor command and reaches nothing.
void TestHcbridgeSim::patternRunsOnceRecordedAndStops() {
  const int32_t h = login("hc-hvr");
  CallbackRecorder rec;
  int32_t error = 0;
  const int channel = 7;
  const int32_t live =
      KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(channel), int32_t(0), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live);
  simdev::Device &camera = *m_sim->device("hc-hvr");
  // Each command gets a fresh block, so a flag the adapter sets in one call, such as stop, does
  // not reach the next.
  auto send = [&](int32_t command) {
    PtzParam p;
    std::memset(&p, 0, sizeof p);
    p.route = 1;
    return KVAR_CALL(m_lib, Kvar_SendPtzCtrl, h, int32_t(channel), command, &p,
                     static_cast<void *>(nullptr), int32_t(0), int32_t(0));
  };
  QVERIFY(!send(PTZ_TRACK_RUN));  // nothing recorded yet
  // The track value goes through three states in this test: 0 with nothing recorded, 2 when
  // recorded but at rest, and 3 while it runs.
  QCOMPARE(camera.ptz(channel).track, 0);
  const int before = camera.ptz(channel).commands;
  QVERIFY(!send(PTZ_VENDOR_44));
  QCOMPARE(camera.ptz(channel).commands, before);
  QVERIFY(send(PTZ_TRACK_RECORD_START));
  QVERIFY(send(PTZ_TRACK_RECORD_STOP));
  QVERIFY(send(PTZ_TRACK_RUN));
  QCOMPARE(camera.ptz(channel).track, 3);
  QVERIFY(send(PTZ_TRACK_STOP));
  QCOMPARE(camera.ptz(channel).track, 2);  // still recorded, no longer running
  // Stopping must not lose the recording: the pattern runs a second time without being recorded
  // again.
  QVERIFY(send(PTZ_TRACK_RUN));
  QCOMPARE(camera.ptz(channel).track, 3);
  QVERIFY(send(PTZ_TRACK_STOP));
  KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(channel));
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

// Searches one channel over the whole record day and waits for the answer. The caller owns the
// returned result. It is null when the search was not accepted or not answered in time; a search
// that failed is a result with count -1.
QueryResult *TestHcbridgeSim::query(int32_t h, int channel, int32_t kind, uint8_t pictureFlag) {
  auto *result = new QueryResult;
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.loginHandle = h;
  // An arbitrary number that the adapter has to hand back in each entry, as
  // recordSearchReportsSixty checks.
  c.deviceId = 77;
  c.channel = channel;
  c.startTime = static_cast<int32_t>(kRecordDay);
  // The last second of the day, 24 * 3600 - 1 = 86399 after its start.
  c.endTime = static_cast<int32_t>(kRecordDay + 86399);
  c.recordKind = kind;
  c.pictureFlag = pictureFlag;
  // The adapter answers -1 while its previous search still runs.
  if (!WaitFor([&] {
        return KVAR_CALL(m_lib, Kvar_QueryRecrodFile, &c, &onQuery, static_cast<void *>(result)) ==
               0;
      })) {
    delete result;
    return nullptr;
  }
  if (!WaitFor([&] {
        // The callback may be writing at this moment, so the count of calls is read under the
        // lock.
        QMutexLocker lock(&result->mutex);
        return result->calls > 0;
      })) {
    delete result;
    return nullptr;
  }
  return result;
}

// A search asks for its next channel as soon as it has handled an answer:
// the worker that answered is waited for, not a reason to refuse.
void TestHcbridgeSim::queryAfterAnAnswerIsAcceptedWhileItsWorkerReturns() {
  const int32_t h = login("hc-hvr");
  QVERIFY(h);
  RecordQueryCond c;
  // Leaves the channel at 0, the one with sixty recordings.
  std::memset(&c, 0, sizeof c);
  c.loginHandle = h;
  c.deviceId = 77;
  c.startTime = static_cast<int32_t>(kRecordDay);
  c.endTime = static_cast<int32_t>(kRecordDay + 86399);
  c.recordKind = RECORD_KIND_ALL;
  // Each search has its own answer, so the two cannot be mixed up when the second begins before
  // the first worker has ended.
  SlowAnswer first, second;
  const QueryAsk ask = [this](RecordQueryCond *q, RecordQueryCallback cb, void *user) {
    return KVAR_CALL(m_lib, Kvar_QueryRecrodFile, q, cb, user);
  };
  QCOMPARE(AskTwiceBackToBack(ask, &c, &first, &second,
                              [](const std::function<bool()> &done) { return WaitFor(done); }),
           0);
  // Both searches used the same condition, so they must also report the same number of records.
  QCOMPARE(second.count.load(), first.count.load());
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::recordSearchReportsSixty() {
  const int32_t h = login("hc-hvr");
  std::unique_ptr<QueryResult> r(query(h, 0));
  QVERIFY(r);
  QCOMPARE(r->calls, 1);
  QCOMPARE(r->count, 60);
  // The types repeat every four recordings: entry 5 has 5 % 4 = 1 and must be of type 2, manual.
  const int expectedType[] = {1, 2, 0, 3};  // normal, manual, alarm, motion
  for (int i = 0; i < 60; ++i) {
    const RecordFileInfo &e = r->entries[size_t(i)];
    QCOMPARE(e.deviceId, 77);
    QCOMPARE(int(e.recordType), expectedType[i % 4]);
    QCOMPARE(int(e.channel), 0);
    // Recordings start at 08:00 and then every 600 seconds. The last, entry 59, starts 28800 +
    // 35400 = 64200 seconds into the day, at 17:50. The list must be in this order.
    QCOMPARE(int64_t(e.startTime), kRecordDay + 8 * 3600 + i * 600);
    QCOMPARE(e.endTime - e.startTime, kRecordSeconds);
    QVERIFY(e.fileSize > 0);
    // The names count channels from 1 where the adapter counts from 0, so channel 0 is found as
    // ch01 and channel 9 as ch10.
    QVERIFY(QByteArray(e.fileName).startsWith("hc-hvr_ch01_"));
  }
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::recordSearchReachesIpChannel() {
  const int32_t h = login("hc-hvr");
  std::unique_ptr<QueryResult> r(query(h, 9));
  QVERIFY(r);
  QCOMPARE(r->count, 1);
  QCOMPARE(int(r->entries[0].channel), 9);
  QVERIFY(QByteArray(r->entries[0].fileName).startsWith("hc-hvr_ch10_"));
  std::unique_ptr<QueryResult> none(query(h, 1));
  QVERIFY(none);
  // A channel without recordings is a successful search with count 0, not a failure.
  QCOMPARE(none->count, 0);
  KVAR_CALL(m_lib, Kvar_Logout, h);
  // With the login gone the search is still accepted, and its failure comes through the callback
  // as count -1. A refusal would have made query return null.
  std::unique_ptr<QueryResult> gone(query(h, 0));
  QVERIFY(gone);
  QCOMPARE(gone->count, -1);
}

// The recorder's channel 1 holds recordings and no picture: a picture
// search, however the page asks for it, finds nothing, where a search for
// recordings finds them.
void TestHcbridgeSim::pictureSearchListsNoRecordings_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("pictureFlag");
  QTest::addColumn<int>("count");
  // The control row: it asks for the same channel without any sign of pictures, so the zeros of
  // the other rows cannot come from an empty channel.
  QTest::newRow("recordings") << int(RECORD_KIND_ALL) << 0 << 60;
  QTest::newRow("pictures of one channel, all types") << 10 << 1 << 0;
  QTest::newRow("pictures of one channel, normal") << 13 << 1 << 0;
  QTest::newRow("pictures of one channel, motion") << 12 << 1 << 0;
  QTest::newRow("pictures of several channels") << int(RECORD_KIND_PICTURE) << 1 << 0;
  QTest::newRow("picture kind without the flag") << int(RECORD_KIND_PICTURE) << 0 << 0;
  QTest::newRow("picture flag with kind all") << int(RECORD_KIND_ALL) << 1 << 0;
}

void TestHcbridgeSim::pictureSearchListsNoRecordings() {
  QFETCH(int, kind);
  QFETCH(int, pictureFlag);
  const int32_t h = login("hc-hvr");
  // Channel 0 here is the recorder's channel 1.
  std::unique_ptr<QueryResult> r(query(h, 0, kind, uint8_t(pictureFlag)));
  QVERIFY(r);
  QCOMPARE(r->calls, 1);
  QTEST(r->count, "count");
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::downloadsReportCompletionOnce() {
  const int32_t h = login("hc-hvr");
  std::unique_ptr<QueryResult> r(query(h, 0));
  QVERIFY(r && r->count >= 2);
  // Two downloads at once: both are followed to the end.
  Progress progress[2];
  int32_t handles[2];
  QString paths[2];
  for (int i = 0; i < 2; ++i) {
    paths[i] = m_dir.filePath(QString("download%1.h264").arg(i));
    // Both downloads are started before either is waited for. Each has its own target file and its
    // own Progress, so a mix-up between them would show.
    handles[i] = KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, h, int32_t(0), &r->entries[size_t(i)],
                           paths[i].toLocal8Bit().constData(), &onProgress,
                           static_cast<void *>(&progress[i]));
    QVERIFY(handles[i] >= 1000);
  }
  for (int i = 0; i < 2; ++i) {
    QVERIFY(WaitFor([&] { return progress[i].doneCount() > 0; }));
  }
  QTest::qWait(100);  // a finished download is not polled again
  for (int i = 0; i < 2; ++i) {
    // The callback writes to this list from the adapter's side, so the lock is held while it is
    // read through.
    QMutexLocker lock(&progress[i].mutex);
    // The end is told as -1 with the total still at 100, and nothing may come after it.
    QCOMPARE(progress[i].calls.last(), qMakePair(100, -1));
    int done = 0;
    for (auto &c : progress[i].calls) {
      QCOMPARE(c.first, 100);
      // Progress is a percentage that stays below 100. A run may look like 0, 57, 99, -1; a done
      // value of 100 would fail here.
      QVERIFY(c.second == -1 || (c.second >= 0 && c.second < 100));
      done += c.second == -1;
    }
    QCOMPARE(done, 1);
  }
  for (int i = 0; i < 2; ++i) {
    // A download that has completed keeps its handle until it is stopped, so this call must still
    // succeed.
    QVERIFY(KVAR_CALL(m_lib, Kvar_StopDownLoad, handles[i], int32_t(0), int32_t(0)));
    // The recordings have 25 pictures a second. Counting decoded pictures shows that nothing is
    // missing from the file, which a look at its size would not.
    QCOMPARE(DecodedPictures(paths[i]), kRecordSeconds * 25);
  }
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::downloadIntoAFileThatFailsIsToldOnce_data() { AddUnwrittenRows(); }

// A file that cannot take the download, from its first write or only at
// its close, is told once as not written, and never as complete.
void TestHcbridgeSim::downloadIntoAFileThatFailsIsToldOnce() {
  QFETCH(bool, lastBytes);
  const int32_t h = login("hc-hvr");
  std::unique_ptr<QueryResult> r(query(h, 0));
  QVERIFY(r && r->count >= 1);
  // Captures the login and the search result by reference, so it can be used only while this
  // method runs.
  const auto download = [&](const QString &target, PosCalls *calls) {
    return KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, h, int32_t(0), &r->entries[0],
                     target.toLocal8Bit().constData(), &PosCalls::On, static_cast<void *>(calls));
  };
  // The outcome comes back as a text, empty when all went well. It is checked after the logout, so
  // a failure does not leave the session open for the tests that follow.
  const QString failed = UnwrittenDownloadText(
      lastBytes, m_dir.path(), download,
      [this](int32_t d) { KVAR_CALL(m_lib, Kvar_StopDownLoad, d, int32_t(0), int32_t(0)); },
      [this] { return m_sim->device("hc-hvr")->playbackCount() == 0; }, kDownloadEndMarker);
  KVAR_CALL(m_lib, Kvar_Logout, h);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestHcbridgeSim::playbackDeliversFrames() {
  const int32_t h = login("hc-hvr");
  std::unique_ptr<QueryResult> r(query(h, 0));
  QVERIFY(r && r->count > 0);
  CallbackRecorder rec;
  const int32_t play = KVAR_CALL(m_lib, Kvar_PlaybackByRecordFile, h, int32_t(0), &r->entries[0],
                                 static_cast<DownloadPosCallback>(nullptr),
                                 &CallbackRecorder::OnStream, static_cast<void *>(&rec));
  QVERIFY(play >= 1000);
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 3; }));
  QCOMPARE(rec.frames().first().handle, play);
  // Same level twice: nothing to send, true.
  QVERIFY(
      KVAR_CALL(m_lib, Kvar_PlaybackControl, play, int32_t(0), int32_t(1), int32_t(0), int32_t(0)));
  QVERIFY(
      KVAR_CALL(m_lib, Kvar_PlaybackControl, play, int32_t(0), int32_t(1), int32_t(0), int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_PausePlayback, play, int32_t(0), int32_t(0), true));
  // The playback was paused just before and has not been resumed, so both the seek and the stop
  // have to work in that state.
  QVERIFY(KVAR_CALL(m_lib, Kvar_SeekPlayBack, play, int32_t(-1), r->entries[0].fileSize / 2,
                    int32_t(0), int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopPlayback, play, int32_t(0), int32_t(0)));
  // The handle went with the first stop, so the second is refused.
  QVERIFY(!KVAR_CALL(m_lib, Kvar_StopPlayback, play, int32_t(0), int32_t(0)));
  // Playback can also be asked for by channel and time, without a search before it. This one
  // begins at 09:00 and lasts as long as one recording.
  const int32_t byTime = KVAR_CALL(
      m_lib, Kvar_PlaybackByTime, h, int32_t(9), int32_t(kRecordDay + 9 * 3600),
      int32_t(kRecordDay + 9 * 3600 + kRecordSeconds), static_cast<DownloadPosCallback>(nullptr),
      &CallbackRecorder::OnStream, static_cast<void *>(&rec), int32_t(0), int32_t(0));
  QVERIFY(byTime >= 1000);
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopPlayback, byTime, int32_t(0), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, h);
}

void TestHcbridgeSim::playbackSpeedFollowsTheAskedSpeed_data() { AddSpeedRows(); }

// HCNetSDK plays one step faster or slower from where a playback stands; the
// engine names the speed it is to stand at.
void TestHcbridgeSim::playbackSpeedFollowsTheAskedSpeed() {
  QFETCH(QVector<int>, speeds);
  const int32_t h = login("hc-hvr");
  CallbackRecorder rec;
  // The hour from 09:00 to 10:00 takes in the starts of six recordings of this channel, entries 6
  // to 11 of the search.
  const int32_t play =
      KVAR_CALL(m_lib, Kvar_PlaybackByTime, h, int32_t(0), int32_t(kRecordDay + 9 * 3600),
                int32_t(kRecordDay + 10 * 3600), static_cast<DownloadPosCallback>(nullptr),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), int32_t(0), int32_t(0));
  QVERIFY(play >= 1000);
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 1; }));
  QString error;
  // Kept until the logout is done, since a failing check would leave the method with the session
  // and its playback still open.
  const bool followed = FollowsSpeeds(m_lib, *m_sim->device("hc-hvr"), play, speeds, &error);
  KVAR_CALL(m_lib, Kvar_Logout, h);
  QVERIFY2(followed, qPrintable(error));
}

void TestHcbridgeSim::searchListsHcbridgeDevices() {
  // The search is not told the size of this array, so it must have room for the most devices the
  // adapter may list.
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  // Starts at -1 so that a count the adapter did not write is not taken for an empty network.
  int32_t count = -1;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SearchDevice, found.data(), &count, int32_t(300)));
  QCOMPARE(count, 3);  // the Netbridge device does not answer
  // Collected by name because the devices may answer in any order; the kinds are compared after
  // the loop.
  QMap<QString, int> kinds;
  for (int i = 0; i < count; ++i) {
    const SearchDeviceInfo &d = found[size_t(i)];
    const QString name = QString::fromLatin1(d.displayText);
    kinds[name] = d.deviceKind;
    const simdev::Device *dev = m_sim->device(name.toStdString());
    // A name the simulator does not know would give a null pointer, which the checks below would
    // follow.
    QVERIFY2(dev, qPrintable(name));
    QCOMPARE(QString(d.address), QString::fromStdString(dev->boundAddress()));
    QCOMPARE(d.port, int32_t(dev->boundPort()));
    QCOMPARE(QString(d.serial), QString::fromStdString(dev->def().serial));
    QCOMPARE(QString(d.user), QString("admin"));
    QCOMPARE(QString(d.password), QString("80864"));
    QCOMPARE(d.sdkId, kSdkId);
  }
  // A missing name makes value() return 0, so the lookup itself cannot fail.
  QCOMPARE(kinds.value("hc-hvr"), int(DEVICE_KIND_DVR));
  QCOMPARE(kinds.value("hc-ipc"), int(DEVICE_KIND_IPC));
  QCOMPARE(kinds.value("hc-zud"), int(DEVICE_KIND_ZUD));
}

void TestHcbridgeSim::searchPasswordComesFromSetting() {
  const QString ini = QFileInfo(adapterPath()).absolutePath() + "/Hcbridge.ini";
  // Removes what an aborted run may have left behind.
  QFile::remove(ini);
  {
    // The file object lives only in this inner block. Its end closes the file, so the text is on
    // disk before the search reads it.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Search]\nDefaultPassword=changed-42\n");
  }
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  int32_t count = -1;
  const bool ok = KVAR_CALL(m_lib, Kvar_SearchDevice, found.data(), &count, int32_t(300));
  // Removed before the first check. If it stayed after a failure, searchListsHcbridgeDevices would
  // find the changed password instead of the default one in the next run.
  QFile::remove(ini);
  QVERIFY(ok);
  QVERIFY(count > 0);
  QCOMPARE(QString(found[0].password), QString("changed-42"));
}

// Runs the tests with an event loop but without a display. The moc file has to be included after
// it, because a class with Q_OBJECT that is declared in a .cpp file gets its generated code this
// way.
QTEST_GUILESS_MAIN(TestHcbridgeSim)
#include "tst_hcbridge_sim.moc"
