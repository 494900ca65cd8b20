// PTZ, talk, LAN search and the small device operations of the Netbridge
// adapter against simulated devices.
#include <QtTest>
#include <atomic>
#include <cstring>

#include "netbridgeharness.h"

namespace {

// Atomic, so the talk callback may run on a thread other than the one that polls the count.
std::atomic<int> g_talkUnits{0};
void onTalk(int32_t, int32_t, const char *, int32_t size, void *) {
  // Empty deliveries are not counted, so a count of 3 means three blocks that carried audio.
  if (size > 0) ++g_talkUnits;
}

// Builds a PTZ argument block. The memset clears the fields that are not set here, so nothing
// random reaches the adapter. What speed means depends on the command: for the preset commands it
// carries the preset number, and for a cruise point it is the preset to visit. ptz(4, 3, 15)
// therefore adds preset 3 to route 4 with a dwell time of 15.
PtzParam ptz(int route, int speed, int dwell, int stop = 0) {
  PtzParam p;
  memset(&p, 0, sizeof p);
  p.route = route;
  p.speed = speed;
  p.dwellTime = dwell;
  p.stop = uint8_t(stop);
  return p;
}

}  // namespace

// Tests share one running simulator and one login to "dvr". Qt Test runs the slots in the order
// they are declared, so device state left by one test is still there for the next.
class TstNetbridgeDevice : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void presetSetThenRecalledMovesTheCamera();
  void cruisePointsBuildARoute();
  void unsupportedPtzCommandsReachNoDevice_data();
  void unsupportedPtzCommandsReachNoDevice();
  void talkSendsAndReceivesAudio();
  void searchFindsTheDevicesWithDefaultAccount();
  void clockAndKeyFrameAndClickReachTheDevice();
  void networkSetUpOfASearchedDevice();

 private:
  NetbridgeHarness m_h;
  // 0 means not logged in; cleanupTestCase then skips the logout.
  int32_t m_login = 0;
};

void TstNetbridgeDevice::initTestCase() {
  simdev::World w = SmallWorld();
  w.devices.push_back(NetbridgeDevice("dvr", 2));
  simdev::DeviceDef ipc = NetbridgeDevice("ipc", 1);
  // The type is what the LAN search test tells the two devices apart by: it expects
  // DEVICE_KIND_IPC for this one and DEVICE_KIND_DVR for the other.
  ipc.type = "IPC";
  w.devices.push_back(ipc);
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
  m_h.useDirectory();
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
  m_login = m_h.login("dvr");
  QVERIFY(m_login != 0);
}

void TstNetbridgeDevice::cleanupTestCase() {
  if (m_login) KVAR_CALL(m_h.lib(), Kvar_Logout, m_login);
  m_h.stop();
}

// Stores preset 6 on channel 1, pans away and recalls it, then reads the simulated camera's state
// to see that each command arrived with its number.
void TstNetbridgeDevice::presetSetThenRecalledMovesTheCamera() {
  PtzParam p = ptz(0, 6, 0);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(1), int32_t(PTZ_SET_PRESET), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  simdev::PtzState s = m_h.device("dvr").ptz(1);
  QVERIFY(s.presets.count(6));
  // A move between storing and recalling, so that the recall is the last command that can bring
  // the position to 6.
  PtzParam right = ptz(0, 8, 0);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(1), int32_t(PTZ_PAN_RIGHT),
                    &right, static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(1), int32_t(PTZ_GOTO_PRESET), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  s = m_h.device("dvr").ptz(1);
  QCOMPARE(s.position, 6);
  QCOMPARE(s.lastCommand, 19);
  // Channel 0 must have no presets, which shows that the channel argument was passed on and not
  // replaced by a default.
  QVERIFY(m_h.device("dvr").ptz(0).presets.empty());
}

// Adds presets 2 and 3 to route 4 one call at a time, then starts and stops that route. The state
// is read from the device again after each step, because s is a copy that does not follow later
// commands.
void TstNetbridgeDevice::cruisePointsBuildARoute() {
  for (int preset : {2, 3}) {
    PtzParam p = ptz(4, preset, 15);
    QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(0),
                      int32_t(PTZ_ADD_CRUISE_POINT), &p, static_cast<void *>(nullptr), int32_t(0),
                      int32_t(0)));
  }
  simdev::PtzState s = m_h.device("dvr").ptz(0);
  QCOMPARE(int(s.cruises[4].size()), 2);
  // Each point is a pair of preset and dwell time, kept in the order of adding: index 1 is the
  // second call, preset 3 with dwell 15.
  QCOMPARE(s.cruises[4][1].first, 3);
  QCOMPARE(s.cruises[4][1].second, 15);
  PtzParam run = ptz(4, 0, 0);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(0), int32_t(PTZ_RUN_CRUISE), &run,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QVERIFY(m_h.device("dvr").ptz(0).cruising);
  // Stopping uses the same command as running; only the stop field differs.
  PtzParam stop = ptz(4, 0, 0, 1);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(0), int32_t(PTZ_RUN_CRUISE),
                    &stop, static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QVERIFY(!m_h.device("dvr").ptz(0).cruising);
}

void TstNetbridgeDevice::unsupportedPtzCommandsReachNoDevice_data() {
  QTest::addColumn<int>("command");
  QTest::newRow("read presets") << 10;
  QTest::newRow("read cruise") << 36;
  QTest::newRow("auxiliary on") << 53;
}

void TstNetbridgeDevice::unsupportedPtzCommandsReachNoDevice() {
  QFETCH(int, command);
  // Login and channel are valid, so the command number is the only reason for a refusal. The
  // device's command counter must not move either: a false return alone would not show that
  // nothing was sent.
  const int before = m_h.device("dvr").ptz(0).commands;
  PtzParam p = ptz(0, 1, 0);
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_SendPtzCtrl, m_login, int32_t(0), int32_t(command), &p,
                     static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QCOMPARE(m_h.device("dvr").ptz(0).commands, before);
}

// Audio in both directions: one block is sent and counted at the device, and blocks coming back
// are counted by onTalk. Both are awaited, as neither arrives within the call that causes it.
void TstNetbridgeDevice::talkSendsAndReceivesAudio() {
  g_talkUnits = 0;
  TalkAudioFormat format = {1, 2, 16, 8000};
  const int32_t talk =
      KVAR_CALL(m_h.lib(), Kvar_StartTalk, m_login, &format, &onTalk, static_cast<void *>(nullptr));
  QVERIFY(talk != 0);
  const QByteArray block(320, char(0xD5));
  QCOMPARE(KVAR_CALL(m_h.lib(), Kvar_SendTalkData, talk, block.constData(), int32_t(block.size())),
           1);
  QVERIFY(WaitFor([&] { return m_h.device("dvr").talkBytes() >= 320; }));
  QVERIFY(WaitFor([&] { return g_talkUnits.load() >= 3; }));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopTalk, talk, int32_t(0)));
  // After the stop the handle is dead, so the same send that returned 1 before must now return 0.
  QCOMPARE(KVAR_CALL(m_h.lib(), Kvar_SendTalkData, talk, block.constData(), int32_t(block.size())),
           0);
}

void TstNetbridgeDevice::searchFindsTheDevicesWithDefaultAccount() {
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  // A value no search would give, so the comparison with 2 passes only if the call wrote the
  // count.
  int32_t count = -7;
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SearchDevice, found.data(), &count, int32_t(5000)));
  QCOMPARE(count, 2);
  QSet<int> ports;
  for (int i = 0; i < count; ++i) {
    const SearchDeviceInfo &d = found[size_t(i)];
    QCOMPARE(QByteArray(d.user), QByteArray("admin"));
    QCOMPARE(QByteArray(d.password), QByteArray());
    QCOMPARE(d.sdkId, 7);
    QCOMPARE(QByteArray(d.address), QByteArray("127.0.0.1"));
    ports.insert(d.port);
    const bool isIpc = d.port == m_h.port("ipc");
    QCOMPARE(d.deviceKind, isIpc ? int(DEVICE_KIND_IPC) : int(DEVICE_KIND_DVR));
    QCOMPARE(QByteArray(d.serial), QByteArray(isIpc ? "ipc-serial" : "dvr-serial"));
  }
  QVERIFY(ports.contains(m_h.port("dvr")) && ports.contains(m_h.port("ipc")));
}

void TstNetbridgeDevice::clockAndKeyFrameAndClickReachTheDevice() {
  // The result is not checked here; the effect is read back from the device's stored block
  // instead.
  KVAR_CALL(m_h.lib(), Kvar_SynDeviceTime, m_login);
  const std::vector<uint8_t> clock = m_h.device("dvr").configBlock(45, -1);
  QCOMPARE(int(clock.size()), 32);
  int32_t year = 0;
  // The block starts with the year as a 32-bit integer. It is copied out because a byte buffer
  // should not be read through an int pointer.
  memcpy(&year, clock.data(), 4);
  QCOMPARE(year, QDate::currentDate().year());
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_MakeKeyFrame, m_login, int32_t(0), int32_t(2)));
  ClickPoint point = {1, 0, 120, 80, 0};
  QVERIFY(KVAR_CALL(m_h.lib(), KVAR_MouseClick, m_login, &point));
  // Only the first, third and fourth fields of the click are compared: 1, 120 and 80.
  QCOMPARE(m_h.device("dvr").lastClick(), (std::vector<int>{1, 120, 80}));
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_IoControl, m_login, int32_t(0),
                     static_cast<int32_t *>(nullptr), int32_t(0)));
}

// This call takes no login handle; the block goes out by way of the search side, and the simulator
// keeps the last one it received.
void TstNetbridgeDevice::networkSetUpOfASearchedDevice() {
  uint8_t block[144];
  // Each byte equals its index, so a shifted, shortened or reordered copy would not compare equal.
  for (int i = 0; i < 144; ++i) block[i] = uint8_t(i);
  QCOMPARE(KVAR_CALL(m_h.lib(), KVAR_SetConfigOverNet, int32_t(1), int32_t(3),
                     static_cast<void *>(block), int32_t(sizeof block), int32_t(1)),
           1);
  const auto last = m_h.sim().lastSearchConfig();
  // 20 is none of the arguments passed above, so it is supplied on the way to the device and has
  // to stay as it is.
  QCOMPARE(last.first, 20);
  QCOMPARE(last.second, std::vector<uint8_t>(block, block + 144));
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstNetbridgeDevice)
#include "tst_netbridge_device.moc"
