/*
 * Runs the Vendril and Kalyx client libraries against a simulator inside the test process and
 * compares what both sides saw. Each test gets a new simulator and newly initialised library from
 * init, logs in to a device of the test world, and drives it through the library's C functions.
 * Callbacks put what they receive into Events or MediaEvents, which the test polls until enough
 * has arrived. Results are then checked on the client side and, where it matters, in the
 * simulator's own records. Library cleanup comes before the simulator and the event store are
 * destroyed, because callbacks hold plain pointers into that store.
 */
#include <arpa/inet.h>
#include <dlfcn.h>

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "../simdev/simclient.h"
#include "kalyx.h"
#include "vendril.h"
#include "vendril_ordinals.h"
#include "zframe.h"

namespace {

// Filled by the callbacks while the test reads it. The vectors need the mutex; the single counters
// are atomic so that a test can poll them without it. A test that holds the mutex must not call
// alarmCount or disconnectCount, which lock it again.
struct Events {
  std::mutex mutex;
  std::vector<VendrilAlarmRecord> alarms;
  std::vector<int32_t> alarmLogins;
  std::vector<int32_t> disconnects;
  // firstVideoKey is -1 until a video unit arrives, then 1 for a key frame and 0 for any other.
  std::atomic<int> video{0}, audio{0}, badUnits{0}, firstVideoKey{-1};
  // Device sequence numbers of the video frames: the first, and how many
  // did not follow the one before.
  std::atomic<long long> firstVideoSequence{-1}, lastVideoSequence{-1};
  std::atomic<int> sequenceGaps{0};
  // Counts units that arrive once stopped is set. The test sets the flag after clearing the
  // callback, so the count must stay 0.
  std::atomic<int> afterStop{0};
  std::atomic<bool> stopped{false};
  int alarmCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return int(alarms.size());
  }
  int disconnectCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return int(disconnects.size());
  }
};
Events *g_events = nullptr;

// The same idea for playback, download and talk. A test makes its own on the stack and passes its
// address as the user pointer.
struct MediaEvents {
  std::mutex mutex;
  std::vector<int> percents;
  std::vector<int64_t> times;  // time stamps of video units
  std::atomic<int> units{0};
  // Returns -1 before the first report, which no test can mistake for progress.
  int lastPercent() {
    std::lock_guard<std::mutex> lock(mutex);
    return percents.empty() ? -1 : percents.back();
  }
};

void onPos(int32_t, int32_t total, int32_t done, void *user) {
  auto *e = static_cast<MediaEvents *>(user);
  std::lock_guard<std::mutex> lock(e->mutex);
  // Only reports on a scale of 100 are kept, so that done can be read as a percentage.
  if (total == 100) e->percents.push_back(done);
}

void onData(int32_t, int32_t type, const char *buffer, int32_t size, void *user) {
  auto *e = static_cast<MediaEvents *>(user);
  zframe::Header h;
  if (size < int32_t(sizeof h)) return;
  // Copied out because the buffer is a plain char pointer with no promise of alignment for the
  // header.
  std::memcpy(&h, buffer, sizeof h);
  if (type == VENDRIL_DATA_VIDEO && zframe::isValid(h)) {
    std::lock_guard<std::mutex> lock(e->mutex);
    e->times.push_back(h.timestampMs);
  }
  // Any unit at least as long as a header is counted, but only valid video units leave a time
  // stamp.
  ++e->units;
}

void onTalk(int32_t, int32_t type, const char *, int32_t size, void *user) {
  auto *e = static_cast<MediaEvents *>(user);
  // A unit that is no longer than its header carries no sound and is not counted.
  if (type == VENDRIL_DATA_AUDIO && size > int32_t(sizeof(zframe::Header))) ++e->units;
}

void onConnState(int32_t login, int32_t event, int32_t, void *user) {
  auto *e = static_cast<Events *>(user);
  std::lock_guard<std::mutex> lock(e->mutex);
  if (event == VENDRIL_EVENT_DISCONNECTED) e->disconnects.push_back(login);
}

void onAlarm(int32_t login, const VendrilAlarmRecord *rec, int32_t size, void *user) {
  auto *e = static_cast<Events *>(user);
  if (size != int32_t(sizeof *rec)) return;
  // Both vectors grow under one lock, so the same index always means the same alarm.
  std::lock_guard<std::mutex> lock(e->mutex);
  e->alarms.push_back(*rec);
  e->alarmLogins.push_back(login);
}

// Checks the framing of each unit and keeps count. A unit is bad if it is shorter than a header,
// has an invalid header, has a size other than header plus payload, or is announced as another
// kind than its header says. Bad units are counted and go no further.
int32_t onStream(int32_t, const VendrilFrame *frame, void *user) {
  auto *e = static_cast<Events *>(user);
  if (e->stopped) ++e->afterStop;
  zframe::Header h;
  if (frame->size < int32_t(sizeof h)) {
    ++e->badUnits;
    return 1;
  }
  std::memcpy(&h, frame->data, sizeof h);
  if (!zframe::isValid(h) || frame->size != int32_t(sizeof h + h.payloadSize) ||
      frame->dataType != h.kind) {
    ++e->badUnits;
    return 1;
  }
  if (h.kind == zframe::KindVideo) {
    // The first video unit sets the starting number; later ones must be one higher than the last.
    // The numbers 0, 1, 3 make one gap, and counting goes on from 3.
    if (e->video == 0)
      e->firstVideoSequence = h.sequence;
    else if (h.sequence != e->lastVideoSequence + 1)
      ++e->sequenceGaps;
    e->lastVideoSequence = h.sequence;
    // The counter goes up only after the sequence numbers are stored, so a test that has seen it
    // rise can read them. firstVideoKey follows the counter, so tests wait for more than one unit
    // before they use it.
    if (e->video++ == 0) e->firstVideoKey = (h.flags & zframe::FlagKeyFrame) ? 1 : 0;
  } else {
    ++e->audio;
  }
  return 1;
}

}  // namespace

class TestVendril : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void ordinalMapNamesExports();
  void loginFillsDeviceInformation_data();
  void loginFillsDeviceInformation();
  void loginFailuresCarryAnError_data();
  void loginFailuresCarryAnError();
  void loginKindsReachTheSimulator_data();
  void loginKindsReachTheSimulator();
  void relayMappingThroughKalyx();
  void kalyxRefusals();
  void liveDeliversFramedUnitsUntilStopped();
  void liveRefusesUnknownChannel();
  void lateCallbackGetsTheFirstKeyFrame();
  void alarmRaisedThroughControlReachesCallback();
  void droppedDeviceReportsDisconnection();
  void p2pPreparation();
  void ptzCommandsMoveTheDevice();
  void recordSearchPagesThroughADay();
  void configurationBlocksRoundTrip();
  void lanSearchListsNetbridgeDevices();
  void downloadByFileWritesTheWholeRecording();
  void playbackByTimeDeliversTheRange();
  void playbackRefusals();
  void talkCarriesAudioBothWays();

 private:
  int32_t loginTo(const std::string &dev, const std::string &password,
                  VendrilDeviceInfo *info = nullptr, int32_t *error = nullptr);
  std::unique_ptr<simdev::Simulator> m_sim;
  std::unique_ptr<Events> m_events;
};

// A device with 130 five-minute recordings, one every six minutes from
// midnight UTC of 2026-12-13.
static std::string recordingWorld() {
  std::string text = "[device rec]\nfamily = Netbridge\nchannels = 2\npassword = rec-pass\n";
  char line[128];
  for (int i = 0; i < 130; ++i) {
    // Seconds since midnight. The last one, i = 129, starts at 46440 seconds, which is 12:54, and
    // ends at 12:59.
    const int s = i * 6 * 60, e = s + 5 * 60;
    std::snprintf(line, sizeof line,
                  "record = 0 2026-12-13T%02d:%02d:%02d 2026-12-13T%02d:%02d:%02d 1\n", s / 3600,
                  s / 60 % 60, s % 60, e / 3600, e / 60 % 60, e % 60);
    text += line;
  }
  return text;
}

void TestVendril::init() {
  // Local time eight hours ahead of UTC, so that conversions show.
  setenv("TZ", "CST-8", 1);
  // In a POSIX TZ value the sign counts westward, so CST-8 lies east of UTC. tzset makes the C
  // library take up the new value.
  tzset();
  simdev::World w;
  std::string error;
  // The recording device is appended to the common test world, so it comes after dvr and nvr, an
  // order the LAN search test relies on.
  QVERIFY2(simdev::parseWorld(simtest::testWorldText() + recordingWorld(), &w, &error),
           error.c_str());
  m_sim = std::make_unique<simdev::Simulator>(w);
  QVERIFY2(m_sim->start(true, &error), error.c_str());
  const std::string dir = m_sim->directoryAddress() + ":" + std::to_string(m_sim->directoryPort());
  // The directory's port is known only after the simulator has started, so the variable is set
  // here, before the library is initialised.
  setenv("ZORV_SIMDEV_DIRECTORY", dir.c_str(), 1);
  m_events = std::make_unique<Events>();
  g_events = m_events.get();
  QCOMPARE(Vendril_Init(onConnState, m_events.get()), 1);
  QCOMPARE(Vendril_SetAlarmCallback(onAlarm, m_events.get()), 1);
  QCOMPARE(Vendril_SetConnectTime(5000, 1), 1);
}

// The order matters: the library is shut down first, so that no callback can still use m_events
// when it is freed.
void TestVendril::cleanup() {
  Vendril_Cleanup();
  m_sim.reset();
  m_events.reset();
}

// Logs in as admin at the address and port where the device really listens. A caller that leaves
// out info or error gets local ones, since the library is given a place for both each time.
int32_t TestVendril::loginTo(const std::string &dev, const std::string &password,
                             VendrilDeviceInfo *info, int32_t *error) {
  VendrilDeviceInfo local;
  int32_t err = -1;
  const simdev::Device *d = m_sim->device(dev);
  return Vendril_Login(d->boundAddress().c_str(), d->boundPort(), "admin", password.c_str(),
                       info ? info : &local, 0, error ? error : &err, 0, 0);
}

void TestVendril::ordinalMapNamesExports() {
  // A null name opens the running program itself, so dlsym also finds what the libraries loaded
  // with it export.
  void *self = dlopen(nullptr, RTLD_NOW);
  QCOMPARE(QString(vendrilOrdinalName(5)), QString("Vendril_Login"));
  // 16 is a hole in the ordinal table, and a hole must give null rather than a neighbour's name.
  QVERIFY(vendrilOrdinalName(16) == nullptr);
  for (const auto &o : kVendrilOrdinals) QVERIFY2(dlsym(self, o.name) != nullptr, o.name);
  for (const char *named :
       {"NET_SDK_InitTUTK", "NET_SDK_InitPelk", "NET_SDK_ClickMouse", "NET_SDK_GetDevConfigV2"})
    QVERIFY2(dlsym(self, named) != nullptr, named);
  dlclose(self);
}

void TestVendril::loginFillsDeviceInformation_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("password");
  QTest::addColumn<int>("analog");
  QTest::addColumn<int>("ip");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("model");
  QTest::newRow("dvr") << "dvr"
                       << "dvr-pass" << 4 << 0 << 0 << "NB-ZT8";
  QTest::newRow("nvr") << "nvr"
                       << "nvr-pass" << 0 << 2 << 4 << "";
}

void TestVendril::loginFillsDeviceInformation() {
  QFETCH(QString, device);
  QFETCH(QString, password);
  QFETCH(int, analog);
  QFETCH(int, ip);
  QFETCH(int, type);
  QFETCH(QString, model);
  VendrilDeviceInfo info;
  // Filled with a pattern, so that a field the login fails to set shows up as a wrong value
  // instead of a lucky zero.
  std::memset(&info, 0x5A, sizeof info);
  int32_t error = -1;
  const int32_t login = loginTo(device.toStdString(), password.toStdString(), &info, &error);
  QVERIFY(login > 0);
  QCOMPARE(error, int32_t(VENDRIL_OK));
  QCOMPARE(info.analogChannels, analog);
  QCOMPARE(info.ipChannels, ip);
  QCOMPARE(info.deviceType, type);
  QCOMPARE(QString(info.model), model);
  QCOMPARE(QString(info.deviceName), device);
  if (device == "dvr") {
    QCOMPARE(info.alarmInputs, 4);
    QCOMPARE(info.alarmOutputs, 1);
    QCOMPARE(info.audioChannels, 4);
    QCOMPARE(info.buildTime.year, 2016);
    QCOMPARE(info.buildTime.month, 12);
    QCOMPARE(info.buildTime.day, 21);
  }
  QCOMPARE(Vendril_Logout(login), 1);
  // The handle is gone after the first logout, so the second is refused and sets the last error.
  QCOMPARE(Vendril_Logout(login), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_BAD_HANDLE));
}

void TestVendril::loginFailuresCarryAnError_data() {
  QTest::addColumn<QString>("what");
  QTest::addColumn<int>("error");
  QTest::newRow("wrong password") << "password" << int(VENDRIL_ERR_PASSWORD);
  QTest::newRow("nobody listening") << "port" << int(VENDRIL_ERR_CONNECT);
  QTest::newRow("not initialised") << "uninit" << int(VENDRIL_ERR_NOT_INITIALISED);
  QTest::newRow("unknown p2p id") << "p2p" << int(VENDRIL_ERR_P2P_UNKNOWN);
  QTest::newRow("missing password") << "null" << int(VENDRIL_ERR_ARGUMENT);
}

void TestVendril::loginFailuresCarryAnError() {
  QFETCH(QString, what);
  QFETCH(int, error);
  const simdev::Device *d = m_sim->device("dvr");
  std::string address = d->boundAddress();
  uint16_t port = d->boundPort();
  std::string password = "dvr-pass";
  int32_t flags = 0;
  if (what == "password") password = "guess";
  if (what == "port") {
    // Listening on port 0 makes the system pick a free port. Closing it at once leaves a number on
    // which nobody is listening.
    uint16_t free = 0;
    const int fd = simwire::tcpListen("127.0.0.1", 0, &free);
    simwire::closeSocket(fd);
    address = "127.0.0.1";
    port = free;
  }
  // The library is shut down before the login; the test's cleanup then calls Vendril_Cleanup a
  // second time.
  if (what == "uninit") Vendril_Cleanup();
  if (what == "p2p") {
    address = "P2P-NOBODY";
    flags = VENDRIL_LOGIN_P2P;
  }
  VendrilDeviceInfo info;
  int32_t err = -1;
  const int32_t login =
      Vendril_Login(address.c_str(), port, "admin", what == "null" ? nullptr : password.c_str(),
                    &info, flags, &err, 2000, 0);
  QCOMPARE(login, 0);
  // The error must come back both through the pointer and through the last error.
  QCOMPARE(err, int32_t(error));
  QCOMPARE(Vendril_GetLastError(), int32_t(error));
}

void TestVendril::loginKindsReachTheSimulator_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("via");
  // An empty address stands for the device's own address and port. The other rows give an id
  // instead, and the port is then 0.
  QTest::newRow("direct") << 0 << ""
                          << "direct";
  QTest::newRow("p2p id") << int(VENDRIL_LOGIN_P2P) << "P2P-DVR-1"
                          << "p2p";
  QTest::newRow("p2p id, second family") << int(VENDRIL_LOGIN_P2P_ALT) << "P2P-DVR-1"
                                         << "p2p";
  QTest::newRow("tutk") << int(VENDRIL_LOGIN_TUTK) << "TUTK-DVR-1"
                        << "tutk";
  QTest::newRow("tutk, second kind") << int(VENDRIL_LOGIN_TUTK_ALT) << "TUTK-DVR-1"
                                     << "tutk";
}

void TestVendril::loginKindsReachTheSimulator() {
  QFETCH(int, flags);
  QFETCH(QString, address);
  QFETCH(QString, via);
  const simdev::Device *d = m_sim->device("dvr");
  const std::string target = address.isEmpty() ? d->boundAddress() : address.toStdString();
  VendrilDeviceInfo info;
  int32_t err = -1;
  const int32_t login = Vendril_Login(target.c_str(), address.isEmpty() ? d->boundPort() : 0,
                                      "admin", "dvr-pass", &info, flags, &err, 0, 0);
  QVERIFY(login > 0);
  // The simulator notes how each login came in. This proves that the flags chose the route, which
  // the returned handle alone would not show.
  const auto logins = d->logins();
  QCOMPARE(int(logins.size()), 1);
  QCOMPARE(QString::fromStdString(logins[0].via), via);
  QCOMPARE(QString::fromStdString(logins[0].id), address);
  QCOMPARE(logins[0].status, 0);
  QCOMPARE(Vendril_Logout(login), 1);
}

void TestVendril::relayMappingThroughKalyx() {
  char server[33];
  // The buffer is filled without a zero, so the text compares equal only if the call writes its
  // own terminator.
  std::memset(server, 'x', sizeof server);
  uint16_t serverPort = 0;
  // The relay port given is replaced by the test's directory (environment).
  QCOMPARE(GetBestSrv("127.0.1.254", 8888, server, &serverPort), int32_t(KALYX_OK));
  QCOMPARE(QString(server), QString::fromStdString(m_sim->directoryAddress()));
  QCOMPARE(serverPort, m_sim->directoryPort());
  // Connects with the server and port just returned, as a client of the relay would. The handle is
  // needed for all later port calls.
  const int32_t srv = CreateDevNetPortServer(server, serverPort, "relay", "relay-secret", 1);
  QVERIFY(srv > 0);
  QCOMPARE(CheckSrvConnState(srv), int32_t(KALYX_STATE_CONNECTED));
  uint16_t local = 0;
  QCOMPARE(AddPortByChNo(srv, "P2P-DVR-1", 1, &local, 20000), int32_t(KALYX_OK));
  QVERIFY(local > 0);
  VendrilDeviceInfo info;
  int32_t err = -1;
  const int32_t login =
      Vendril_Login("127.0.0.1", local, "admin", "dvr-pass", &info, 0, &err, 10000, 1);
  QVERIFY(login > 0);
  QCOMPARE(info.analogChannels, 4);
  QCOMPARE(QString::fromStdString(m_sim->device("dvr")->logins().back().via), QString("relay"));
  // Live video runs through the mapped port too.
  VendrilClientInfo client{0, 1, {0, 0}};
  const int32_t live = Vendril_StartLive(login, &client, 10000);
  QVERIFY(live > 0);
  QCOMPARE(Vendril_SetStreamCallback(live, onStream, m_events.get()), 1);
  QTRY_VERIFY(m_events->video >= 5);
  QCOMPARE(Vendril_ClearStreamCallback(live, onStream, m_events.get()), 1);
  QCOMPARE(Vendril_StopLive(live), 1);
  QCOMPARE(Vendril_Logout(login), 1);
  QCOMPARE(DelPort(srv, local), int32_t(KALYX_OK));
  // The mapping is gone, so a second removal is refused, and the login below finds no device
  // behind the port.
  QCOMPARE(DelPort(srv, local), int32_t(KALYX_ERR_REFUSED));
  QCOMPARE(Vendril_Login("127.0.0.1", local, "admin", "dvr-pass", &info, 0, &err, 2000, 1), 0);
}

void TestVendril::kalyxRefusals() {
  char server[33];
  uint16_t serverPort = 0;
  QCOMPARE(GetBestSrv("127.0.1.254", 8888, server, &serverPort), int32_t(KALYX_OK));
  // With a wrong password there is no handle: the result is 0, and this call has no error code to
  // compare.
  QCOMPARE(CreateDevNetPortServer(server, serverPort, "relay", "wrong", 1), 0);
  const int32_t srv = CreateDevNetPortServer(server, serverPort, "relay", "relay-secret", 1);
  QVERIFY(srv > 0);
  uint16_t local = 0;
  QCOMPARE(AddPortByChNo(srv, "NOBODY", 1, &local, 2000), int32_t(KALYX_ERR_UNKNOWN_ID));
  // No server was made with this number, so the call must report a bad handle before the id
  // matters.
  QCOMPARE(AddPortByChNo(srv + 100, "P2P-DVR-1", 1, &local, 2000), int32_t(KALYX_ERR_BAD_HANDLE));
  QCOMPARE(CheckSrvConnState(srv + 100), int32_t(KALYX_STATE_NONE));
  // A server whose relay went away is reported as not connected.
  m_sim->stop();
  // Polled, because the client may notice the lost relay only a little later.
  QTRY_COMPARE(CheckSrvConnState(srv), int32_t(KALYX_STATE_NONE));
  QVERIFY(GetBestSrv("127.0.1.254", 8888, server, &serverPort) != KALYX_OK);
}

void TestVendril::liveDeliversFramedUnitsUntilStopped() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  // Channel 2 of the dvr, the same channel for which key frames are requested below.
  VendrilClientInfo client{2, 0, {0, 0}};
  const int32_t live = Vendril_StartLive(login, &client, 0);
  QVERIFY(live > 0);
  QCOMPARE(Vendril_SetStreamCallback(live, onStream, m_events.get()), 1);
  QTRY_VERIFY_WITH_TIMEOUT(m_events->video >= 30, 10000);
  QCOMPARE(m_events->badUnits.load(), 0);
  QVERIFY(m_events->audio > 0);
  // Either kind of first frame is accepted; only -1, no video at all, would fail. The stricter
  // rule is tested in lateCallbackGetsTheFirstKeyFrame.
  QVERIFY(m_events->firstVideoKey == 1 || m_events->firstVideoKey == 0);
  QCOMPARE(Vendril_EnableAudio(live, 0), 1);
  QCOMPARE(Vendril_MakeKeyFrame(login, 2, 0), 1);
  // Channel 9 does not exist on the dvr, so the request is refused while the stream goes on.
  QCOMPARE(Vendril_MakeKeyFrame(login, 9, 0), 0);
  // Once the callback is cleared, no further unit may reach it. Setting stopped before this call
  // would wrongly count a unit that was already on its way.
  QCOMPARE(Vendril_ClearStreamCallback(live, onStream, m_events.get()), 1);
  m_events->stopped = true;
  QCOMPARE(Vendril_StopLive(live), 1);
  QCOMPARE(Vendril_StopLive(live), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_BAD_HANDLE));
  QCOMPARE(m_events->afterStop.load(), 0);
  // The device learns of the end over the connection, so its stream count is polled down to 0.
  QTRY_COMPARE(m_sim->device("dvr")->streamCount(), 0);
  QCOMPARE(Vendril_Logout(login), 1);
}

void TestVendril::lateCallbackGetsTheFirstKeyFrame() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  const simdev::Device *dvr = m_sim->device("dvr");
  // Counted from here, so that frames sent earlier are not taken for frames of this stream.
  const long long before = dvr->liveFramesSent();
  VendrilClientInfo client{1, 0, {0, 0}};
  const int32_t live = Vendril_StartLive(login, &client, 0);
  QVERIFY(live > 0);
  // Frames arrive before the callback is set, as on a loaded machine; the
  // stream opens on a key frame (the device's frame 0).
  QTRY_VERIFY(dvr->liveFramesSent() >= before + 5);
  QCOMPARE(Vendril_SetStreamCallback(live, onStream, m_events.get()), 1);
  QTRY_VERIFY_WITH_TIMEOUT(m_events->video >= 10, 10000);
  // At least five frames had been sent before the callback was set. Number 0 first and no gaps
  // after it means that the library kept them and handed them over in order.
  QCOMPARE(m_events->firstVideoSequence.load(), 0LL);
  QCOMPARE(m_events->firstVideoKey.load(), 1);
  QCOMPARE(m_events->sequenceGaps.load(), 0);
  QCOMPARE(Vendril_ClearStreamCallback(live, onStream, m_events.get()), 1);
  QCOMPARE(Vendril_StopLive(live), 1);
  QCOMPARE(Vendril_Logout(login), 1);
}

void TestVendril::liveRefusesUnknownChannel() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  // The dvr has four channels, 0 to 3, so 4 is the first number past the end.
  VendrilClientInfo client{4, 0, {0, 0}};
  QCOMPARE(Vendril_StartLive(login, &client, 0), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_NO_CHANNEL));
  QCOMPARE(Vendril_StartLive(login + 1000, &client, 0), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_BAD_HANDLE));
  QCOMPARE(Vendril_Logout(login), 1);
}

void TestVendril::alarmRaisedThroughControlReachesCallback() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  QCOMPARE(Vendril_OpenAlarmChan(login), 1);
  // The words after the device are channel, type and state. The answer counts the clients reached,
  // here the one alarm channel opened above.
  QCOMPARE(m_sim->control("alarm dvr 5 4 on"), std::string("OK sent 1\n"));
  QCOMPARE(m_sim->control("alarm dvr 40 12 off"), std::string("OK sent 1\n"));
  // Waits before taking the lock, because alarmCount locks the same mutex and would otherwise
  // block for ever.
  QTRY_COMPARE(m_events->alarmCount(), 2);
  std::lock_guard<std::mutex> lock(m_events->mutex);
  QCOMPARE(m_events->alarmLogins[0], login);
  QCOMPARE(m_events->alarms[0].channel, 5);
  QCOMPARE(m_events->alarms[0].type, int32_t(VENDRIL_ALARM_MOTION));
  QCOMPARE(m_events->alarms[0].state, 0);  // active
  QCOMPARE(m_events->alarms[1].channel, 40);
  QCOMPARE(m_events->alarms[1].type, int32_t(VENDRIL_ALARM_DISK_FULL));
  QCOMPARE(m_events->alarms[1].state, 1);  // cleared
}

void TestVendril::droppedDeviceReportsDisconnection() {
  const int32_t dvr = loginTo("dvr", "dvr-pass");
  const int32_t nvr = loginTo("nvr", "nvr-pass");
  QVERIFY(dvr > 0 && nvr > 0);
  QCOMPARE(m_sim->control("drop dvr"), std::string("OK dropped 1\n"));
  QTRY_COMPARE(m_events->disconnectCount(), 1);
  {
    // The lock ends with this inner block, since disconnectCount takes it again at the end of the
    // test.
    std::lock_guard<std::mutex> lock(m_events->mutex);
    QCOMPARE(m_events->disconnects[0], dvr);
  }
  // A logout is not a disconnection.
  QCOMPARE(Vendril_Logout(nvr), 1);
  // The handle of a dropped login is still valid and has to be logged out like any other.
  QCOMPARE(Vendril_Logout(dvr), 1);
  QCOMPARE(m_events->disconnectCount(), 1);
}

void TestVendril::p2pPreparation() {
  QCOMPARE(Vendril_P2PPrepare("NOBODY"), -1);
  QCOMPARE(Vendril_P2PPrepare("P2P-DVR-1"), 0);
  // Preparing the same id twice is answered with a request to release it first; after the release
  // it works as at the start.
  QCOMPARE(Vendril_P2PPrepare("P2P-DVR-1"), int32_t(VENDRIL_P2P_RELEASE_FIRST));
  QCOMPARE(Vendril_P2PRelease("P2P-DVR-1"), 1);
  QCOMPARE(Vendril_P2PPrepare("P2P-DVR-1"), 0);
}

void TestVendril::ptzCommandsMoveTheDevice() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  // The arguments after the channel are the command and its value, a speed or a preset number.
  // Right at 4 gives pan 4, and up at 2 gives tilt 2. The last argument is the stop flag, which is
  // set only for command 29.
  QCOMPARE(Vendril_PtzControl(login, 1, 3, 4, 0, 0, 0), 1);   // right
  QCOMPARE(Vendril_PtzControl(login, 1, 0, 2, 0, 0, 0), 1);   // up
  QCOMPARE(Vendril_PtzControl(login, 1, 17, 5, 0, 0, 0), 1);  // set preset 5
  QCOMPARE(Vendril_PtzControl(login, 1, 19, 5, 0, 0, 0), 1);  // go to preset 5
  QCOMPARE(Vendril_PtzControl(login, 1, 29, 0, 0, 0, 1), 1);  // stop cruise
  const simdev::PtzState p = m_sim->device("dvr")->ptz(1);
  QCOMPARE(p.pan, 4);
  QCOMPARE(p.tilt, 2);
  QVERIFY(p.presets.count(5));
  QCOMPARE(p.position, 5);
  QCOMPARE(p.lastCommand, 29);
  QVERIFY(p.stopped);
  // Commands for channel 1 must leave channel 0 untouched.
  QCOMPARE(m_sim->device("dvr")->ptz(0).commands, 0);
  QCOMPARE(Vendril_PtzControl(login, 4, 3, 4, 0, 0, 0), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_NO_CHANNEL));
  QCOMPARE(Vendril_PtzControl(login + 99, 0, 3, 4, 0, 0, 0), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_BAD_HANDLE));
}

void TestVendril::recordSearchPagesThroughADay() {
  const int32_t login = loginTo("rec", "rec-pass");
  QVERIFY(login > 0);
  VendrilTimeCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.channel = 0;
  cond.start = {2026, 12, 13, 8, 0, 0};  // local: midnight UTC
  // This is 15:59:59 UTC, well after the last recording ends at 12:59 UTC, so the end of the range
  // cuts nothing off.
  cond.end = {2026, 12, 13, 23, 59, 59};
  std::vector<VendrilRecordEntry> page(64);
  const int32_t pageBytes = int32_t(page.size() * sizeof(VendrilRecordEntry));
  int32_t count = -1;
  QCOMPARE(Vendril_FindRecord(login, &cond, page.data(), pageBytes, &count, 5000), 64);
  QCOMPARE(count, 64);
  QCOMPARE(page[0].index, 0);
  QCOMPARE(page[0].start.hour, 8);
  QCOMPARE(page[0].start.minute, 0);
  QCOMPARE(page[0].end.minute, 5);
  // Five minutes are 300 seconds, at 64000 bytes for each second.
  QCOMPARE(page[0].size, 300 * 64000);
  QCOMPARE(page[0].recordType, 1);  // the world's normal recording
  // The name carries UTC and a channel counted from 1, while the entry's times are local and its
  // channel is counted from 0.
  QCOMPARE(QString(page[0].name), QString("rec_ch01_20261213000000.264"));
  int total = 64;
  for (int expected : {64, 2}) {
    // Next page from one second after the last end.
    const VendrilLongTime &last = page[63].end;
    // Recordings end on a full minute, so adding one second never overflows the field. The first
    // page ends at 14:23:00 local time; the search resumes at 14:23:01 and meets the next
    // recording at 14:24.
    cond.start = {last.year, last.month, last.day, last.hour, last.minute, last.second + 1};
    QCOMPARE(Vendril_FindRecord(login, &cond, page.data(), pageBytes, &count, 5000), expected);
    total += expected;
  }
  QCOMPARE(total, 130);
  // The index runs on over all pages: entry 1 of the last page is number 129 of 0 to 129.
  QCOMPARE(page[1].index, 129);
  QCOMPARE(page[1].start.hour, 8 + 12);
  QCOMPARE(page[1].start.minute, 54);
  // Nothing after the last recording; a small page holds what fits; an empty
  // channel finds nothing.
  cond.start = {2026, 12, 13, 21, 0, 0};
  QCOMPARE(Vendril_FindRecord(login, &cond, page.data(), pageBytes, &count, 5000), 0);
  cond.start = {2026, 12, 13, 8, 0, 0};
  QCOMPARE(
      Vendril_FindRecord(login, &cond, page.data(), 10 * int32_t(sizeof page[0]), &count, 5000),
      10);
  cond.channel = 1;
  QCOMPARE(Vendril_FindRecord(login, &cond, page.data(), pageBytes, &count, 5000), 0);
  cond.channel = 7;
  // A channel the device lacks gives -1 and an error, unlike an existing channel without
  // recordings, which gives 0.
  QCOMPARE(Vendril_FindRecord(login, &cond, page.data(), pageBytes, &count, 5000), -1);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_NO_CHANNEL));
}

void TestVendril::configurationBlocksRoundTrip() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  // back starts with other bytes than block, so the comparison cannot succeed unless the read
  // fills it.
  std::vector<uint8_t> block(520), back(520, 0xEE);
  // The cast keeps the low eight bits: i = 37 gives 259, stored as 3.
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
  QCOMPARE(Vendril_SetConfig(login, 92, -1, block.data(), 520, 2000), 520);
  int32_t returned = 0;
  QCOMPARE(Vendril_GetConfig(login, 92, -1, back.data(), 520, &returned, 2000), 520);
  QCOMPARE(returned, 520);
  QVERIFY(back == block);
  // Also looked up in the simulator itself, so a copy held only by the library would not pass.
  QVERIFY(m_sim->device("dvr")->configBlock(92, -1) == block);
  // Blocks never written read as zeros; other channels are other blocks.
  QCOMPARE(Vendril_GetConfig(login, 92, 3, back.data(), 520, &returned, 2000), 520);
  // back still held the written pattern, so the zeros must come from this read.
  QVERIFY(std::all_of(back.begin(), back.end(), [](uint8_t b) { return b == 0; }));
  // Command 17 gives the device information of the login.
  VendrilDeviceInfo info;
  QCOMPARE(Vendril_GetConfig(login, 17, 0, &info, sizeof info, &returned, 2000),
           int32_t(sizeof info));
  QCOMPARE(info.analogChannels, 4);
  QCOMPARE(info.buildTime.year, 2016);
  QCOMPARE(Vendril_GetRemoteList(login, back.data(), 100, &returned, 2000), 100);
  QCOMPARE(Vendril_GetConfig(login, 92, -1, back.data(), 0, &returned, 2000), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_ARGUMENT));
  QCOMPARE(Vendril_DeviceControl(login, 1, 2000), 1);
  QCOMPARE(m_sim->device("dvr")->lastControl(), 1);
  const VendrilClickPoint click{4, 0, 640, 360, 0};
  QCOMPARE(NET_SDK_ClickMouse(login, &click), 1);
  // Of the five values sent, the first and the two coordinates must arrive in the simulator.
  QCOMPARE(m_sim->device("dvr")->lastClick(), (std::vector<int>{4, 640, 360}));
}

void TestVendril::lanSearchListsNetbridgeDevices() {
  std::vector<VendrilSearchRecord> records(100);
  int32_t bytes = -1;
  QCOMPARE(Vendril_SearchDevice(records.data(), int32_t(records.size() * sizeof records[0]), &bytes,
                                5000),
           1);
  QCOMPARE(bytes, int32_t(3 * sizeof(VendrilSearchRecord)));  // dvr, nvr, rec
  const VendrilSearchRecord &dvr = records[0];
  const simdev::Device *d = m_sim->device("dvr");
  // inet_addr gives network byte order, so the record must hold the address in that order as well,
  // while the port is a plain number.
  QCOMPARE(dvr.address, inet_addr(d->boundAddress().c_str()));
  QCOMPARE(dvr.port, int32_t(d->boundPort()));
  QCOMPARE(QString(dvr.deviceName), QString("dvr"));
  QCOMPARE(records[1].deviceType, 4);  // IVR
  // Mask and gateway of the simulated LAN, first octet first, as the
  // network dialog shows them.
  const uint8_t mask[4] = {255, 0, 0, 0}, gateway[4] = {127, 0, 0, 1};
  QVERIFY(std::memcmp(dvr.netmask, mask, 4) == 0);
  QVERIFY(std::memcmp(dvr.gateway, gateway, 4) == 0);
  // Network set-up of a searched device reaches the simulator.
  const std::vector<uint8_t> net(144, 0x42);
  QCOMPARE(Vendril_SetConfigOverNet(20, -1, net.data(), 144, 10000), 1);
  QCOMPARE(m_sim->lastSearchConfig().first, 20);
  QVERIFY(m_sim->lastSearchConfig().second == net);
  // Room for one answer only.
  QCOMPARE(Vendril_SearchDevice(records.data(), int32_t(sizeof records[0]), &bytes, 5000), 1);
  // The byte count tells how much was written into the buffer, not how many devices answered.
  QCOMPARE(bytes, int32_t(sizeof(VendrilSearchRecord)));
}

void TestVendril::downloadByFileWritesTheWholeRecording() {
  const int32_t login = loginTo("rec", "rec-pass");
  QVERIFY(login > 0);
  VendrilTimeCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.start = {2026, 12, 13, 8, 0, 0};
  // The second recording runs from 08:06 to 08:11, past this end. It is still found, so
  // overlapping the range is enough.
  cond.end = {2026, 12, 13, 8, 10, 0};
  VendrilRecordEntry entry[64];
  int32_t count = 0;
  QCOMPARE(Vendril_FindRecord(login, &cond, entry, sizeof entry, &count, 5000), 2);
  QTemporaryDir dir;
  const QByteArray target = dir.filePath("rec.bin").toUtf8();
  MediaEvents events;
  const int32_t h = Vendril_DownloadByFile(login, &entry[1], target.constData(), onPos, &events);
  QVERIFY(h > 0);
  QTRY_VERIFY_WITH_TIMEOUT(events.lastPercent() == 100, 20000);
  QCOMPARE(Vendril_StopDownload(h), 1);
  QCOMPARE(Vendril_StopDownload(h), 0);
  // The file holds every frame of the five minutes, in the frame framing.
  QFile file(QString::fromUtf8(target));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  zframe::Parser parser;
  parser.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
  zframe::Parser::Frame f;
  int frames = 0;
  int64_t first = -1;
  // Splits the file into frames again and counts the video ones. The first must be a key frame, or
  // the file could not be decoded from its start.
  while (parser.next(&f))
    if (f.header.kind == zframe::KindVideo) {
      if (first < 0) {
        first = f.header.timestampMs;
        QVERIFY(f.header.flags & zframe::FlagKeyFrame);
      }
      ++frames;
    }
  // 300 seconds at 25 frames a second make 7500 frames. No skipped bytes means that nothing lies
  // between the frames.
  QCOMPARE(frames, 300 * 25);
  QCOMPARE(parser.skippedBytes(), uint64_t(0));
  // The second recording starts at 00:06 UTC.
  QCOMPARE(first, QDateTime(QDate(2026, 12, 13), QTime(0, 6), Qt::UTC).toMSecsSinceEpoch());
  // Progress may repeat a value but must never go back.
  QVERIFY(std::is_sorted(events.percents.begin(), events.percents.end()));
  QCOMPARE(Vendril_DownloadByFile(login, &entry[1], "/nonexistent/dir/x.bin", onPos, &events), 0);
}

void TestVendril::playbackByTimeDeliversTheRange() {
  const int32_t login = loginTo("rec", "rec-pass");
  QVERIFY(login > 0);
  VendrilTimeCond cond;
  std::memset(&cond, 0, sizeof cond);
  // The record search finds nothing on channel 1, yet this range has to be delivered in full.
  cond.channel = 1;
  cond.start = {2026, 12, 13, 8, 0, 0};
  cond.end = {2026, 12, 13, 8, 0, 4};
  MediaEvents events;
  const int32_t h = Vendril_PlayByTime(login, &cond, onData, &events, onPos, &events);
  QVERIFY(h > 0);
  QCOMPARE(Vendril_PlayControl(h, 3, 4), 1);  // sixteen times as fast
  QTRY_VERIFY_WITH_TIMEOUT(events.lastPercent() == 100, 20000);
  {
    std::lock_guard<std::mutex> lock(events.mutex);
    // Four seconds at 25 frames a second are 100 frames, 40 ms apart, so the last lies 99 * 40 =
    // 3960 ms after the first. The faster speed must not drop frames or change their time stamps.
    QCOMPARE(int(events.times.size()), 4 * 25);
    QCOMPARE(events.times.front(),
             QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    QCOMPARE(events.times.back(),
             QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + 99 * 40);
  }
  // Control code 7 is refused although the playback is still open; after the stop even a good code
  // fails, then for the handle.
  QCOMPARE(Vendril_PlayControl(h, 7, 0), 0);
  QCOMPARE(Vendril_StopPlayback(h), 1);
  QCOMPARE(Vendril_PlayControl(h, 0, 0), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_BAD_HANDLE));
}

void TestVendril::playbackRefusals() {
  const int32_t login = loginTo("rec", "rec-pass");
  QVERIFY(login > 0);
  MediaEvents events;
  VendrilRecordEntry entry;
  std::memset(&entry, 0, sizeof entry);
  std::strcpy(entry.name, "rec_ch01_19990101000000.264");
  // Here the position callback comes before the data callback and both share one user pointer.
  // Vendril_PlayByTime takes them the other way round, each with its own.
  QCOMPARE(Vendril_PlayByFile(login, &entry, onPos, onData, &events), 0);
  VendrilTimeCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.channel = 5;
  cond.start = {2026, 12, 13, 8, 0, 0};
  cond.end = {2026, 12, 13, 8, 0, 4};
  QCOMPARE(Vendril_PlayByTime(login, &cond, onData, &events, onPos, &events), 0);
  QCOMPARE(Vendril_GetLastError(), int32_t(VENDRIL_ERR_NO_CHANNEL));
  cond.channel = 0;
  // A range whose end equals its start holds nothing to play and is refused.
  cond.end = cond.start;
  QCOMPARE(Vendril_PlayByTime(login, &cond, onData, &events, onPos, &events), 0);
  QCOMPARE(Vendril_StopPlayback(12345), 0);
}

void TestVendril::talkCarriesAudioBothWays() {
  const int32_t login = loginTo("dvr", "dvr-pass");
  QVERIFY(login > 0);
  MediaEvents events;
  const int32_t talk = Vendril_StartTalk(login, onTalk, &events);
  QVERIFY(talk > 0);
  // Sound from the device must arrive before anything is sent, so this direction is proved by
  // itself.
  QTRY_VERIFY(events.units >= 3);
  const std::vector<char> block(320, char(0xD5));
  for (int i = 0; i < 3; ++i) QCOMPARE(Vendril_SendTalk(talk, block.data(), 320), 1);
  QCOMPARE(Vendril_SendTalk(talk, block.data(), 0), 0);
  // Three blocks of 320 bytes make 960. The refused empty block adds nothing, and the count is
  // polled because the data is still travelling.
  QTRY_COMPARE(m_sim->device("dvr")->talkBytes(), 960LL);
  QCOMPARE(Vendril_StopTalk(talk), 1);
  QCOMPARE(Vendril_StopTalk(talk), 0);
  QCOMPARE(Vendril_SendTalk(talk, block.data(), 320), 0);
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestVendril)
#include "tst_vendril.moc"
