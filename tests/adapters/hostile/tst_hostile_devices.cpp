// One adapter family (named by ZORV_HOSTILE_FAMILY, its SDK id by
// ZORV_HOSTILE_SDK_ID) against a simulated device, and the
// simulator's directory, that misbehave on purpose: every call ends with an
// error instead of hanging, logout comes back, lost sessions are reported,
// and the same adapter works again once the device behaves. Also the
// adapter's exports called from several threads at once.
#include <QScopeGuard>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "netbridgeharness.h"

namespace {

constexpr int64_t kRecordStart = 1797152400;  // 2026-12-13 01:00:00 UTC
// A recording long enough to be sought in while it plays (channel 1).
constexpr int kLongRecordSeconds = 120;
// Bounds a broken run only: an adapter that honours its deadlines is done
// long before.
constexpr int kGiveUpMs = 30000;

// The family comes from the environment, so that one build of this test
// serves every family.
QString familyName() { return QString::fromLocal8Bit(qgetenv("ZORV_HOSTILE_FAMILY")); }

simdev::Family family() {
  const QString f = familyName();
  if (f == "Hcbridge") return simdev::Family::Hcbridge;
  if (f == "Modelbridge") return simdev::Family::Modelbridge;
  return simdev::Family::Netbridge;
}

struct Query {
  std::atomic<int> calls{0};
  std::atomic<int> count{-100};
  QMutex mutex;
  QVector<RecordFileInfo> entries;  // of the last answer
  static void On(RecordFileInfo *list, int32_t count, void *user) {
    auto *q = static_cast<Query *>(user);
    {
      QMutexLocker lock(&q->mutex);
      q->entries.clear();
      for (int32_t i = 0; list && i < count && i < 1000; ++i) q->entries.append(list[i]);
    }
    q->count = count;
    ++q->calls;
  }
};

// Runs `call` on a thread of its own; the result once it returned.
template <class F>
auto runBounded(F call, bool *ended) -> decltype(call()) {
  auto f = std::async(std::launch::async, call);
  *ended = f.wait_for(std::chrono::milliseconds(kGiveUpMs)) == std::future_status::ready;
  if (!*ended) {
    // Leaving the call behind would crash later; a hang is the failure.
    qFatal("a call against a misbehaving device did not end");
  }
  return f.get();
}

}  // namespace

class TstHostileDevices : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();
  void misbehaving_data();
  void misbehaving();
  void flooded();
  void stalePagesEnd();
  void onlyHeldRecordsInTheWindow_data();
  void onlyHeldRecordsInTheWindow();
  void configReadOfTheWrongLength_data();
  void configReadOfTheWrongLength();
  void seekOfTheOtherFormIsRefused_data();
  void seekOfTheOtherFormIsRefused();
  void stalledLive();
  void concurrentQueries();
  void ptzMoves_data();
  void ptzMoves();
  void ptzPresets_data();
  void ptzPresets();
  void liveWhilePlaybackWaits();
  void sessionLostDuringLoginIsNeverSilent();
  void logoutFromInsideTheStateCallback_data();
  void logoutFromInsideTheStateCallback();
  void libraryThreadsHaveASignalStack();

 private:
  int32_t login(int32_t *error = nullptr, const char *device = "bad");
  // Live video of a channel's main stream to `frames` (the shared recorder
  // when null); 0 when refused.
  int32_t startLive(int32_t login, int channel = 0, CallbackRecorder *frames = nullptr);
  bool ptz(int32_t login, int command, PtzParam *param);
  // A preset or cruise change as the engine's set-up sends it (sixth
  // argument 1), with `record` as the fifth argument.
  bool ptzManaged(int32_t login, int command, PtzParam *param, void *record);
  // Starts a record query and waits for its callback; the count reported,
  // or -100 when the query was not accepted.
  int queryRecords(int32_t login, int32_t start, int32_t end, int channel = 0,
                   QVector<RecordFileInfo> *entries = nullptr);
  bool search();
  void behave(const char *mode);
  void worksAgain();

  std::unique_ptr<simdev::Simulator> m_sim;
  AdapterLib m_lib;
  CallbackRecorder m_recorder;
};

void TstHostileDevices::initTestCase() {
  const QString name = familyName();
  QVERIFY2(QStringList({"Netbridge", "Hcbridge", "Modelbridge"}).contains(name),
           "ZORV_HOSTILE_FAMILY names no adapter family");
  bool idOk = false;
  const int sdkId = qEnvironmentVariableIntValue("ZORV_HOSTILE_SDK_ID", &idOk);
  QVERIFY2(idOk, "ZORV_HOSTILE_SDK_ID is not a number");
  simdev::World w = SmallWorld();
  simdev::DeviceDef d = NetbridgeDevice("bad", 2);
  d.family = family();
  d.records.push_back({0, kRecordStart, kRecordStart + 4, 1});
  d.records.push_back({1, kRecordStart, kRecordStart + kLongRecordSeconds, 1});
  w.devices.push_back(d);
  // A well-behaved device of the same family beside it.
  simdev::DeviceDef other = NetbridgeDevice("other", 1);
  other.family = family();
  w.devices.push_back(other);
  m_sim = std::make_unique<simdev::Simulator>(w);
  std::string e;
  QVERIFY2(m_sim->start(true, &e), e.c_str());
  qputenv("ZORV_SIMDEV_DIRECTORY", QByteArray::fromStdString(m_sim->directoryAddress()) + ":" +
                                       QByteArray::number(m_sim->directoryPort()));
  const QString path = QString(ZORV_RUN_DIR) + "/bin/SDK/" + name + "/lib" + name + ".so";
  QString error;
  QVERIFY2(m_lib.load(path, &error), qPrintable(error));
  QVERIFY(KVAR_CALL(m_lib, Kvar_InitSDK, int32_t(sdkId)));
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&CallbackRecorder::OnState), static_cast<void *>(&m_recorder));
}

void TstHostileDevices::cleanupTestCase() {
  behave("none");
  KVAR_CALL(m_lib, Kvar_UnInitSDK);
  if (m_sim) m_sim->stop();
}

void TstHostileDevices::cleanup() {
  m_sim->control("stall bad 0 all off");
  m_sim->control("misbehave bad none");
  m_sim->control("misbehave directory none");
}

void TstHostileDevices::behave(const char *mode) {
  QCOMPARE(m_sim->control(std::string("misbehave bad ") + mode), std::string("OK\n"));
  QCOMPARE(m_sim->control(std::string("misbehave directory ") + mode), std::string("OK\n"));
}

int32_t TstHostileDevices::login(int32_t *error, const char *device) {
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  int32_t local = 0;
  const simdev::Device *d = m_sim->device(device);
  const std::string address = d->boundAddress();
  const int port = d->boundPort();
  const std::string password = d->def().password;
  bool ended = false;
  const int32_t h = runBounded(
      [&] {
        return KVAR_CALL(m_lib, Kvar_LoginDevice, address.c_str(), int32_t(port), "admin",
                         password.c_str(), &info, &local, int32_t(0));
      },
      &ended);
  if (error) *error = local;
  return h;
}

int32_t TstHostileDevices::startLive(int32_t login, int channel, CallbackRecorder *frames) {
  int32_t error = 0;
  bool ended = false;
  void *user = frames ? frames : &m_recorder;
  return runBounded(
      [&] {
        return KVAR_CALL(m_lib, Kvar_StartRealPlay, login, int32_t(channel), int32_t(1), int32_t(0),
                         &CallbackRecorder::OnStream, user, &error);
      },
      &ended);
}

bool TstHostileDevices::ptz(int32_t login, int command, PtzParam *param) {
  return KVAR_CALL(m_lib, Kvar_SendPtzCtrl, login, int32_t(1), int32_t(command), param,
                   static_cast<void *>(nullptr), int32_t(0), int32_t(0));
}

bool TstHostileDevices::ptzManaged(int32_t login, int command, PtzParam *param, void *record) {
  return KVAR_CALL(m_lib, Kvar_SendPtzCtrl, login, int32_t(1), int32_t(command), param, record,
                   int32_t(1), int32_t(0));
}

int TstHostileDevices::queryRecords(int32_t login, int32_t start, int32_t end, int channel,
                                    QVector<RecordFileInfo> *entries) {
  Query q;
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.loginHandle = login;
  c.deviceId = 5;
  c.channel = channel;
  c.startTime = start;
  c.endTime = end;
  c.recordKind = RECORD_KIND_ALL;
  c.maxEntries = 100;
  // An adapter may refuse while its previous query still runs.
  if (!WaitFor(
          [&] {
            return KVAR_CALL(m_lib, Kvar_QueryRecrodFile, &c, &Query::On,
                             static_cast<void *>(&q)) == 0;
          },
          kGiveUpMs))
    return -100;
  if (!WaitFor([&] { return q.calls.load() > 0; }, kGiveUpMs))
    qFatal("a record query against a misbehaving device never called back");
  if (entries) {
    QMutexLocker lock(&q.mutex);
    *entries = q.entries;
  }
  return q.count.load();
}

bool TstHostileDevices::search() {
  std::vector<SearchDeviceInfo> found(64);
  int32_t count = static_cast<int32_t>(found.size());
  bool ended = false;
  const bool ok = runBounded(
      [&] { return KVAR_CALL(m_lib, Kvar_SearchDevice, found.data(), &count, int32_t(300)); },
      &ended);
  return ok && count > 0;
}

void TstHostileDevices::worksAgain() {
  behave("none");
  const int32_t h = login();
  QVERIFY(h > 0);
  const int32_t live = startLive(h);
  QVERIFY(live > 0);
  QVERIFY(WaitFor([&] { return m_recorder.frameCount() > 0; }));
  KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(0));
  QVERIFY(queryRecords(h, int32_t(kRecordStart - 60), int32_t(kRecordStart + 60)) > 0);
  QVERIFY(search());
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
}

void TstHostileDevices::misbehaving_data() {
  QTest::addColumn<QString>("mode");
  QTest::newRow("one byte at a time") << "trickle";
  QTest::newRow("garbage instead of replies") << "garbage";
  QTest::newRow("replies held back") << "stall";
}

void TstHostileDevices::misbehaving() {
  QFETCH(QString, mode);
  const int32_t h = login();
  QVERIFY(h > 0);
  m_recorder.clear();
  behave(qPrintable(mode));

  int32_t error = 0;
  QCOMPARE(login(&error), 0);
  QCOMPARE(startLive(h), 0);
  QVERIFY(queryRecords(h, int32_t(kRecordStart - 60), int32_t(kRecordStart + 60)) < 0);
  QVERIFY(!search());
  // A session that keeps failing to answer is reported lost.
  for (int i = 0; i < 3 && m_recorder.states().isEmpty(); ++i)
    queryRecords(h, int32_t(kRecordStart - 60), int32_t(kRecordStart + 60));
  QVERIFY(WaitFor([&] { return !m_recorder.states().isEmpty(); }, kGiveUpMs));
  QCOMPARE(m_recorder.states().first().login, h);

  bool ended = false;
  runBounded([&] { return KVAR_CALL(m_lib, Kvar_Logout, h); }, &ended);
  worksAgain();
}

void TstHostileDevices::flooded() {
  const int32_t h = login();
  QVERIFY(h > 0);
  behave("flood");
  // Unsolicited replies are dropped; the genuine answers still arrive.
  for (int i = 0; i < 3; ++i)
    QVERIFY(queryRecords(h, int32_t(kRecordStart - 60), int32_t(kRecordStart + 60)) > 0);
  const int32_t live = startLive(h);
  QVERIFY(live > 0);
  KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(0));
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
  worksAgain();
}

void TstHostileDevices::stalePagesEnd() {
  const int32_t h = login();
  QVERIFY(h > 0);
  QCOMPARE(m_sim->control("misbehave bad stale"), std::string("OK\n"));
  // Full pages of records that all ended before the start asked (an hour
  // after the fixture's recording, far from midnight) never advance the
  // search: it must stop, not page on into the past, and none of them is
  // reported.
  const int32_t start = int32_t(kRecordStart + 3600);
  QCOMPARE(queryRecords(h, start, start + 3600), 0);
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
  worksAgain();
}

void TstHostileDevices::onlyHeldRecordsInTheWindow_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("expected");
  // A count of a full page with no entry behind it.
  QTest::newRow("count without entries") << "countonly" << 0;
  // The recording asked for between recordings of the day before and after.
  QTest::newRow("entries outside the window") << "astray" << 1;
}

// Only the recordings the device's reply holds, and of those only the ones
// that overlap the asked window, reach the engine.
void TstHostileDevices::onlyHeldRecordsInTheWindow() {
  QFETCH(QString, mode);
  QFETCH(int, expected);
  const int32_t h = login();
  QVERIFY(h > 0);
  QCOMPARE(m_sim->control("misbehave bad " + mode.toStdString()), std::string("OK\n"));
  const int32_t from = int32_t(kRecordStart - 60), to = int32_t(kRecordStart + 60);
  QVector<RecordFileInfo> entries;
  QCOMPARE(queryRecords(h, from, to, 0, &entries), expected);
  QCOMPARE(entries.size(), expected);
  for (const RecordFileInfo &e : entries) {
    QCOMPARE(e.startTime, int32_t(kRecordStart));
    QCOMPARE(e.endTime, int32_t(kRecordStart + 4));
    QVERIFY(e.fileSize > 0);
  }
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
  worksAgain();
}

void TstHostileDevices::configReadOfTheWrongLength_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("whole record") << "none" << true;
  QTest::newRow("3 bytes") << "shortblock" << false;
  QTest::newRow("512 KiB") << "longblock" << false;
}

// A configuration read answers true only when the device's reply held the
// whole record; a refused read leaves the caller's buffer as it was.
void TstHostileDevices::configReadOfTheWrongLength() {
  QFETCH(QString, mode);
  QFETCH(bool, accepted);
  if (family() == simdev::Family::Hcbridge) QSKIP("Hcbridge reads no configuration");
  // Netbridge hands an unknown code to the device as it is; Modelbridge's
  // code 6 is a record of 224 bytes passed through.
  const bool raw = family() == simdev::Family::Netbridge;
  constexpr int kRecordBytes = 224;
  const int32_t h = login();
  QVERIFY(h > 0);
  QCOMPARE(m_sim->control("misbehave bad " + mode.toStdString()), std::string("OK\n"));
  QByteArray buffer(kRecordBytes + 16, char(0xEE));
  const QByteArray before = buffer;
  const bool ok =
      KVAR_CALL(m_lib, Kvar_GetDevConfig, h, int32_t(6), int32_t(-1), int32_t(kRecordBytes),
                static_cast<void *>(buffer.data()), int32_t(0), int32_t(0), raw);
  QCOMPARE(m_sim->control("misbehave bad none"), std::string("OK\n"));
  QCOMPARE(ok, accepted);
  QCOMPARE(buffer.mid(kRecordBytes), before.mid(kRecordBytes));  // nothing past the record
  if (!accepted) QCOMPARE(buffer, before);
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
}

void TstHostileDevices::seekOfTheOtherFormIsRefused_data() {
  QTest::addColumn<bool>("byFile");
  QTest::newRow("by time on a playback by file") << true;
  QTest::newRow("by file on a playback by time") << false;
}

// The engine seeks a playback by time with (time, -1) and one by file with
// (-1, position). The other form is refused, and the playback goes on.
void TstHostileDevices::seekOfTheOtherFormIsRefused() {
  QFETCH(bool, byFile);
  const int32_t h = login();
  QVERIFY(h > 0);
  const int32_t from = int32_t(kRecordStart), to = int32_t(kRecordStart + kLongRecordSeconds);
  QVector<RecordFileInfo> entries;
  QCOMPARE(queryRecords(h, from - 60, to + 60, 1, &entries), 1);
  CallbackRecorder frames;
  const int32_t play =
      byFile ? KVAR_CALL(m_lib, Kvar_PlaybackByRecordFile, h, int32_t(1), &entries[0],
                         static_cast<DownloadPosCallback>(nullptr), &CallbackRecorder::OnStream,
                         static_cast<void *>(&frames))
             : KVAR_CALL(m_lib, Kvar_PlaybackByTime, h, int32_t(1), from, to,
                         static_cast<DownloadPosCallback>(nullptr), &CallbackRecorder::OnStream,
                         static_cast<void *>(&frames), int32_t(0), int32_t(0));
  QVERIFY(play > 0);
  // A failure below leaves neither the playback nor the login behind.
  auto done = qScopeGuard([&] {
    KVAR_CALL(m_lib, Kvar_StopPlayback, play, int32_t(0), int32_t(0));
    KVAR_CALL(m_lib, Kvar_Logout, h);
  });
  QVERIFY(WaitFor([&] { return frames.frameCount() > 10; }));
  const int32_t time = from + kLongRecordSeconds / 2;
  const int32_t place = entries[0].fileSize / 2;
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SeekPlayBack, play, byFile ? time : int32_t(-1),
                     byFile ? int32_t(-1) : place, int32_t(0), int32_t(0)));
  const int before = frames.frameCount();
  QVERIFY2(WaitFor([&] { return frames.frameCount() > before + 25; }),
           "the playback stopped after a refused seek");
  // The playback's own form is still taken.
  QVERIFY(KVAR_CALL(m_lib, Kvar_SeekPlayBack, play, byFile ? int32_t(-1) : time,
                    byFile ? place : int32_t(-1), int32_t(0), int32_t(0)));
  done.dismiss();
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopPlayback, play, int32_t(0), int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
}

void TstHostileDevices::stalledLive() {
  const int32_t h = login();
  QVERIFY(h > 0);
  m_recorder.clear();
  CallbackRecorder frames;
  const int32_t live = startLive(h, 0, &frames);
  QVERIFY(live > 0);
  QVERIFY(WaitFor([&] { return frames.frameCount() > 0; }));
  QVERIFY(m_recorder.states().isEmpty());
  // The device holds the stream's frames back; the connection stays open.
  // Past the library's time-out the engine hears of it as of a lost device.
  QCOMPARE(m_sim->control("stall bad 0 all on"), std::string("OK\n"));
  QVERIFY(WaitFor([&] { return !m_recorder.states().isEmpty(); }, kGiveUpMs));
  const StateCall s = m_recorder.states().first();
  QCOMPARE(s.login, h);
  QCOMPARE(s.value, live);
  QCOMPARE(m_sim->control("stall bad 0 all off"), std::string("OK\n"));
  const int before = frames.frameCount();
  QVERIFY(WaitFor([&] { return frames.frameCount() > before; }));
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
}

void TstHostileDevices::concurrentQueries() {
  const int32_t h = login();
  QVERIFY(h > 0);
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.loginHandle = h;
  c.deviceId = 5;
  c.startTime = int32_t(kRecordStart - 60);
  c.endTime = int32_t(kRecordStart + 60);
  c.maxEntries = 100;
  // Two threads start a query at the same moment, round after round; each
  // has its own user value, so a callback lost or given to the other shows.
  constexpr int kRounds = 100;
  Query q[2];
  std::atomic<int> accepted[2] = {{0}, {0}};
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> starters;
    for (int t = 0; t < 2; ++t)
      starters.emplace_back([&, t] {
        ++ready;
        while (!go.load()) std::this_thread::yield();
        if (KVAR_CALL(m_lib, Kvar_QueryRecrodFile, &c, &Query::On, static_cast<void *>(&q[t])) == 0)
          ++accepted[t];
      });
    while (ready.load() < 2) std::this_thread::yield();
    go = true;
    for (std::thread &t : starters) t.join();
    QVERIFY2(
        WaitFor([&] { return q[0].calls == accepted[0] && q[1].calls == accepted[1]; }, kGiveUpMs),
        qPrintable(QString("round %1: %2/%3 and %4/%5 callbacks per accepted query")
                       .arg(round)
                       .arg(q[0].calls.load())
                       .arg(accepted[0].load())
                       .arg(q[1].calls.load())
                       .arg(accepted[1].load())));
  }
  QVERIFY(accepted[0] + accepted[1] > 0);
  QCOMPARE(q[0].calls.load(), accepted[0].load());
  QCOMPARE(q[1].calls.load(), accepted[1].load());
  for (const Query &one : q)
    if (one.calls > 0) QCOMPARE(one.count.load(), 1);
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
}

void TstHostileDevices::ptzMoves_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("speed");
  QTest::addColumn<int>("stop");
  // Expected direction of pan, tilt, zoom, focus and iris (each family
  // scales the speed in its own way).
  QTest::addColumn<QList<int>>("change");
  QTest::newRow("up") << int(PTZ_TILT_UP) << 5 << 0 << QList<int>{0, 1, 0, 0, 0};
  QTest::newRow("down") << int(PTZ_TILT_DOWN) << 2 << 0 << QList<int>{0, -1, 0, 0, 0};
  QTest::newRow("right") << int(PTZ_PAN_RIGHT) << 3 << 0 << QList<int>{1, 0, 0, 0, 0};
  QTest::newRow("up-left") << int(PTZ_UP_LEFT) << 4 << 0 << QList<int>{-1, 1, 0, 0, 0};
  QTest::newRow("zoom in") << int(PTZ_ZOOM_IN) << 3 << 0 << QList<int>{0, 0, 1, 0, 0};
  QTest::newRow("zoom out") << int(PTZ_ZOOM_OUT) << 1 << 0 << QList<int>{0, 0, -1, 0, 0};
  QTest::newRow("focus far") << int(PTZ_FOCUS_FAR) << 2 << 0 << QList<int>{0, 0, 0, 1, 0};
  QTest::newRow("iris close") << int(PTZ_IRIS_CLOSE) << 6 << 0 << QList<int>{0, 0, 0, 0, -1};
  QTest::newRow("stop") << int(PTZ_TILT_UP) << 5 << 1 << QList<int>{0, 0, 0, 0, 0};
}

// Each move is checked against the simulated camera's position, not only
// against the last command code it saw. A live stream of the channel runs,
// as in the client (Hcbridge steers through it).
void TstHostileDevices::ptzMoves() {
  QFETCH(int, command);
  QFETCH(int, speed);
  QFETCH(int, stop);
  QFETCH(QList<int>, change);
  const int32_t h = login();
  QVERIFY(h > 0);
  CallbackRecorder frames;
  const int32_t live = startLive(h, 1, &frames);
  QVERIFY(live > 0);
  auto state = [&] {
    const simdev::PtzState s = m_sim->device("bad")->ptz(1);
    return QList<int>{s.pan, s.tilt, s.zoom, s.focus, s.iris};
  };
  const QList<int> before = state();
  PtzParam p;
  std::memset(&p, 0, sizeof p);
  p.speed = speed;
  p.stop = static_cast<uint8_t>(stop);
  QVERIFY(ptz(h, command, &p));
  const QList<int> after = state();
  QList<int> moved;
  for (int i = 0; i < after.size(); ++i) moved << (after[i] > before[i]) - (after[i] < before[i]);
  QCOMPARE(moved, change);
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(1)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
}

void TstHostileDevices::ptzPresets_data() {
  QTest::addColumn<bool>("managed");      // the set-up's calls, not the plain PTZ call
  QTest::addColumn<bool>("otherClient");  // the preset was set by another session
  QTest::newRow("plain calls") << false << false;
  QTest::newRow("set-up, a preset set here") << true << false;
  QTest::newRow("set-up, a preset another client set") << true << true;
}

// A preset is set, called and deleted on the camera; the set-up sends the
// set with its record and the delete with none, the number in the speed
// field.
void TstHostileDevices::ptzPresets() {
  QFETCH(bool, managed);
  QFETCH(bool, otherClient);
  const int32_t h = login();
  QVERIFY(h > 0);
  const int32_t other = otherClient ? login() : h;
  QVERIFY(other > 0);
  CallbackRecorder frames, otherFrames;
  const int32_t live = startLive(h, 1, &frames);
  QVERIFY(live > 0);
  const int32_t otherLive = otherClient ? startLive(other, 1, &otherFrames) : live;
  QVERIFY(otherLive > 0);
  // Both sessions end however the row ends: a stream left running outlives
  // the test's recorders.
  auto end = qScopeGuard([&] {
    if (otherClient) {
      KVAR_CALL(m_lib, Kvar_StopRealPlay, otherLive, other, int32_t(1));
      KVAR_CALL(m_lib, Kvar_Logout, other);
    }
    KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(1));
    KVAR_CALL(m_lib, Kvar_Logout, h);
  });
  PtzParam p;
  std::memset(&p, 0, sizeof p);
  p.speed = 7;  // the preset number
  PTZ_POINT point;
  std::memset(&point, 0, sizeof point);
  point.byChannel = 1;
  point.byPresetNo = 7;
  QVERIFY(managed ? ptzManaged(other, PTZ_SET_PRESET, &p, &point) : ptz(other, PTZ_SET_PRESET, &p));
  simdev::PtzState s = m_sim->device("bad")->ptz(1);
  QVERIFY(s.presets.count(7));
  const int focus = s.focus;
  QVERIFY(ptz(h, PTZ_GOTO_PRESET, &p));
  s = m_sim->device("bad")->ptz(1);
  QCOMPARE(s.position, 7);
  QCOMPARE(s.focus, focus);
  QVERIFY(managed ? ptzManaged(h, PTZ_CLEAR_PRESET, &p, nullptr) : ptz(h, PTZ_CLEAR_PRESET, &p));
  QVERIFY(!m_sim->device("bad")->ptz(1).presets.count(7));
}

void TstHostileDevices::liveWhilePlaybackWaits() {
  const int32_t slow = login();
  QVERIFY(slow > 0);
  const int32_t other = login(nullptr, "other");
  QVERIFY(other > 0);
  CallbackRecorder live, played;
  const int32_t h = startLive(other, 0, &live);
  QVERIFY(h > 0);
  QVERIFY(WaitFor([&] { return live.frameCount() > 0; }));
  // The slow device never answers the playback's opening: its start waits
  // for the library's whole connect time.
  behave("stall");
  std::atomic<bool> returned{false};
  auto start = std::async(std::launch::async, [&] {
    const int32_t p = KVAR_CALL(
        m_lib, Kvar_PlaybackByTime, slow, int32_t(0), int32_t(kRecordStart),
        int32_t(kRecordStart + 4), static_cast<DownloadPosCallback>(nullptr),
        &CallbackRecorder::OnStream, static_cast<void *>(&played), int32_t(0), int32_t(0));
    returned = true;
    return p;
  });
  const int before = live.frameCount();
  QVERIFY(WaitFor([&] { return live.frameCount() >= before + 10 || returned; }, kGiveUpMs));
  const bool waitedMeanwhile = !returned;
  QCOMPARE(start.get(), 0);
  behave("none");
  QVERIFY2(waitedMeanwhile, "the other device's live frames stood still during the start");
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopRealPlay, h, other, int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, other) >= 0);
  bool ended = false;
  runBounded([&] { return KVAR_CALL(m_lib, Kvar_Logout, slow); }, &ended);
}

namespace {
// Whether each reported loss came after the login that gave the handle had
// returned: a report before that reaches a caller that cannot place it.
struct LossReports {
  std::atomic<bool> loginReturned{false};
  QMutex mutex;
  QList<QPair<int32_t, bool>> reports;  // login, after its login returned
  static void On(int32_t login, int32_t, int32_t, void *user) {
    auto *self = static_cast<LossReports *>(user);
    QMutexLocker lock(&self->mutex);
    self->reports.append({login, self->loginReturned.load()});
  }
  bool heardAfterReturn(int32_t login) {
    QMutexLocker lock(&mutex);
    for (const auto &r : reports)
      if (r.first == login && r.second) return true;
    return false;
  }
};
}  // namespace

// A device that answers the login and hangs up at once: the login fails,
// or the loss of the handle it gave is reported once the caller has it.
// Never a handle nobody hears was lost.
void TstHostileDevices::sessionLostDuringLoginIsNeverSilent() {
  LossReports losses;
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&LossReports::On), static_cast<void *>(&losses));
  QCOMPARE(m_sim->control("misbehave bad hangup"), std::string("OK\n"));
  QList<int32_t> unheard;
  for (int i = 0; i < 5; ++i) {
    losses.loginReturned = false;
    const int32_t h = login();
    losses.loginReturned = true;
    if (h == 0) continue;
    if (!WaitFor([&] { return losses.heardAfterReturn(h); })) unheard << h;
    KVAR_CALL(m_lib, Kvar_Logout, h);
  }
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&CallbackRecorder::OnState), static_cast<void *>(&m_recorder));
  QVERIFY2(unheard.isEmpty(),
           qPrintable(QStringLiteral("%1 logins lost unheard").arg(unheard.size())));
  worksAgain();
}

namespace {
// Logs the reported login out from inside the callback, as an engine that
// drops a lost device (or one whose alarm says so) at once does.
struct LogoutOnLoss {
  AdapterLib *lib;
  std::atomic<int> calls{0};
  std::atomic<int32_t> loggedOut{0};
  void logout(int32_t login) {
    if (calls++ > 0) return;
    KVAR_CALL(*lib, Kvar_Logout, login);
    loggedOut = login;
  }
  static void OnState(int32_t login, int32_t, int32_t, void *user) {
    static_cast<LogoutOnLoss *>(user)->logout(login);
  }
  static void OnAlarm(int32_t login, int32_t, const char *, int32_t, void *user) {
    static_cast<LogoutOnLoss *>(user)->logout(login);
  }
};
}  // namespace

void TstHostileDevices::logoutFromInsideTheStateCallback_data() {
  QTest::addColumn<bool>("alarm");
  QTest::newRow("lost session") << false;
  QTest::newRow("alarm") << true;
}

// The session's reader runs the callback; a logout there must not pull the
// session away under it (an address-sanitizer build of this test sees any
// use of it after the logout).
void TstHostileDevices::logoutFromInsideTheStateCallback() {
  QFETCH(bool, alarm);
  LogoutOnLoss handler;
  handler.lib = &m_lib;
  const int32_t h = login();
  QVERIFY(h > 0);
  const int32_t kind =
      alarm ? int32_t(MESSAGE_CALLBACK_ALARM) : int32_t(MESSAGE_CALLBACK_CONNECTION);
  void *callback = alarm ? reinterpret_cast<void *>(&LogoutOnLoss::OnAlarm)
                         : reinterpret_cast<void *>(&LogoutOnLoss::OnState);
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, kind, callback, static_cast<void *>(&handler));
  if (alarm)
    QVERIFY(m_sim->device("bad")->raiseAlarm(0, 1, true) > 0);
  else
    QVERIFY(m_sim->control("drop bad").rfind("OK dropped", 0) == 0);
  const bool told = WaitFor([&] { return handler.loggedOut.load() != 0; });
  if (alarm)
    KVAR_CALL(m_lib, Kvar_SetMessageCallback, kind, static_cast<void *>(nullptr),
              static_cast<void *>(nullptr));
  else
    KVAR_CALL(m_lib, Kvar_SetMessageCallback, kind,
              reinterpret_cast<void *>(&CallbackRecorder::OnState),
              static_cast<void *>(&m_recorder));
  QVERIFY(told);
  QCOMPARE(handler.loggedOut.load(), h);
  // The handle is gone and the library serves on.
  QCOMPARE(KVAR_CALL(m_lib, Kvar_Logout, h) > 0, false);
  worksAgain();
}

namespace {
// Callbacks on threads without an alternate signal stack, where a stack
// overflow would leave no crash dump.
struct SignalStackProbe {
  std::atomic<int> frames{0}, states{0}, without{0};
  static void Check(SignalStackProbe *self) {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE)) ++self->without;
  }
  static void OnStream(int32_t, int32_t, const char *, int32_t, void *user) {
    auto *self = static_cast<SignalStackProbe *>(user);
    Check(self);
    ++self->frames;
  }
  static void OnState(int32_t, int32_t, int32_t, void *user) {
    auto *self = static_cast<SignalStackProbe *>(user);
    Check(self);
    ++self->states;
  }
};
}  // namespace

void TstHostileDevices::libraryThreadsHaveASignalStack() {
  SignalStackProbe probe;
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&SignalStackProbe::OnState), static_cast<void *>(&probe));
  const int32_t h = login();
  int32_t error = 0, live = 0;
  if (h > 0)
    live = KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(0), int32_t(1), int32_t(0),
                     &SignalStackProbe::OnStream, static_cast<void *>(&probe), &error);
  const bool streamed = live > 0 && WaitFor([&] { return probe.frames.load() > 5; });
  if (live > 0) KVAR_CALL(m_lib, Kvar_StopRealPlay, live, h, int32_t(0));
  const bool told = h > 0 && m_sim->control("drop bad").rfind("OK dropped", 0) == 0 &&
                    WaitFor([&] { return probe.states.load() > 0; });
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&CallbackRecorder::OnState), static_cast<void *>(&m_recorder));
  if (h > 0) KVAR_CALL(m_lib, Kvar_Logout, h);
  QVERIFY(streamed);
  QVERIFY(told);
  QCOMPARE(probe.without.load(), 0);
}

QTEST_GUILESS_MAIN(TstHostileDevices)
#include "tst_hostile_devices.moc"
