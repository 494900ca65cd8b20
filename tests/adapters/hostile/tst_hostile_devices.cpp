// One adapter family (HOSTILE_FAMILY) against a simulated device, and the
// simulator's directory, that misbehave on purpose: every call ends with an
// error instead of hanging, logout comes back, lost sessions are reported,
// and the same adapter works again once the device behaves. Also the
// adapter's exports called from several threads at once.
#include <QtTest>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "netbridgeharness.h"

namespace {

constexpr int64_t kRecordStart = 1797152400;  // 2026-12-13 01:00:00 UTC
// Bounds a broken run only: an adapter that honours its deadlines is done
// long before.
constexpr int kGiveUpMs = 30000;

simdev::Family family() {
  const std::string f = HOSTILE_FAMILY;
  if (f == "Hcbridge") return simdev::Family::Hcbridge;
  if (f == "Modelbridge") return simdev::Family::Modelbridge;
  return simdev::Family::Netbridge;
}

struct Query {
  std::atomic<int> calls{0};
  std::atomic<int> count{-100};
  static void On(RecordFileInfo *, int32_t count, void *user) {
    auto *q = static_cast<Query *>(user);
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
  void stalledLive();
  void concurrentQueries();

 private:
  int32_t login(int32_t *error = nullptr);
  int32_t startLive(int32_t login);
  // Starts a record query and waits for its callback; the count reported,
  // or -100 when the query was not accepted.
  int queryRecords(int32_t login, int32_t start, int32_t end);
  bool search();
  void behave(const char *mode);
  void worksAgain();

  std::unique_ptr<simdev::Simulator> m_sim;
  AdapterLib m_lib;
  CallbackRecorder m_recorder;
};

void TstHostileDevices::initTestCase() {
  simdev::World w = SmallWorld();
  simdev::DeviceDef d = NetbridgeDevice("bad", 2);
  d.family = family();
  d.records.push_back({0, kRecordStart, kRecordStart + 4, 1});
  w.devices.push_back(d);
  m_sim = std::make_unique<simdev::Simulator>(w);
  std::string e;
  QVERIFY2(m_sim->start(true, &e), e.c_str());
  qputenv("ZORV_SIMDEV_DIRECTORY", QByteArray::fromStdString(m_sim->directoryAddress()) + ":" +
                                       QByteArray::number(m_sim->directoryPort()));
  const QString path =
      QString(ZORV_RUN_DIR) + "/bin/SDK/" + HOSTILE_FAMILY + "/lib" + HOSTILE_FAMILY + ".so";
  QString error;
  QVERIFY2(m_lib.load(path, &error), qPrintable(error));
  QVERIFY(KVAR_CALL(m_lib, Kvar_InitSDK, int32_t(HOSTILE_SDK_ID)));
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

int32_t TstHostileDevices::login(int32_t *error) {
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  int32_t local = 0;
  const std::string address = m_sim->device("bad")->boundAddress();
  const int port = m_sim->device("bad")->boundPort();
  bool ended = false;
  const int32_t h = runBounded(
      [&] {
        return KVAR_CALL(m_lib, Kvar_LoginDevice, address.c_str(), int32_t(port), "admin",
                         "bad-pass", &info, &local, int32_t(0));
      },
      &ended);
  if (error) *error = local;
  return h;
}

int32_t TstHostileDevices::startLive(int32_t login) {
  int32_t error = 0;
  bool ended = false;
  return runBounded(
      [&] {
        return KVAR_CALL(m_lib, Kvar_StartRealPlay, login, int32_t(0), int32_t(1), int32_t(0),
                         &CallbackRecorder::OnStream, static_cast<void *>(&m_recorder), &error);
      },
      &ended);
}

int TstHostileDevices::queryRecords(int32_t login, int32_t start, int32_t end) {
  Query q;
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.loginHandle = login;
  c.deviceId = 5;
  c.channel = 0;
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
  // A session that keeps failing to answer is reported lost (Hcbridge
  // reports no lost connections at all).
  if (family() != simdev::Family::Hcbridge) {
    for (int i = 0; i < 3 && m_recorder.states().isEmpty(); ++i)
      queryRecords(h, int32_t(kRecordStart - 60), int32_t(kRecordStart + 60));
    QVERIFY(WaitFor([&] { return !m_recorder.states().isEmpty(); }, kGiveUpMs));
    QCOMPARE(m_recorder.states().first().login, h);
  }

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
  // search: it must stop, not page on into the past. Netbridge pages and
  // takes only what ends after the start: it finds nothing; the others ask
  // once and hand on what the device listed.
  const int32_t start = int32_t(kRecordStart + 3600);
  const int found = queryRecords(h, start, start + 3600);
  if (family() == simdev::Family::Netbridge)
    QCOMPARE(found, 0);
  else
    QVERIFY(found >= 0);
  QVERIFY(KVAR_CALL(m_lib, Kvar_Logout, h) >= 0);
  worksAgain();
}

void TstHostileDevices::stalledLive() {
  const int32_t h = login();
  QVERIFY(h > 0);
  m_recorder.clear();
  CallbackRecorder frames;
  int32_t error = 0;
  const int32_t live = KVAR_CALL(m_lib, Kvar_StartRealPlay, h, int32_t(0), int32_t(1), int32_t(0),
                                 &CallbackRecorder::OnStream, static_cast<void *>(&frames), &error);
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

QTEST_GUILESS_MAIN(TstHostileDevices)
#include "tst_hostile_devices.moc"
