// The login module against the Netbridge adapter and the simulated world:
// request 202 and the retry list, the connect modes, the retry schedule on
// the injected clock, a dropped device logged in again, and alarm snapshots
// turned into start and end notices with the motion hold and disk full.
#include <QtTest>
#include <algorithm>

#include "cdatamanager.h"
#include "loginworld.h"
#include "netbridgeharness.h"
#include "ztextfield.h"

namespace {

bool inRetryList(CLoginDeviceMdl *module, int device) {
  const std::vector<RetryEntry> list = module->RetryList();
  return std::any_of(list.begin(), list.end(),
                     [device](const RetryEntry &e) { return e.device == device; });
}

int loginHandleOf(CDataManager *dm, int device) {
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return -1;
  const int handle = record->LoginHandle;
  ReleaseDevice(record);
  return handle;
}

void setPassword(CDataManager *dm, int device, const char *password) {
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return;
  std::memset(record->PassWord, 0, sizeof record->PassWord);
  std::strncpy(record->PassWord, password, sizeof record->PassWord - 1);
  ReleaseDevice(record);
}

}  // namespace

class TstLoginDeviceMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void loginRequestAnswersByListAndState();
  void connectModesReachTheDevice_data();
  void connectModesReachTheDevice();
  void failingDeviceIsTriedOnTheScheduledVisits();
  void droppedDeviceIsLoggedInAgainWhenAccepted();
  void lostLoginIsTheDeviceOfItsOwnAdapter();
  void alarmInputZeroOneZeroGivesOneStartOneEnd();
  void motionIsHeldTenSeconds();
  void diskFullReachesTheClientAsTheDevicesAlarm();
  void lostDeviceEndsItsAlarmsAndRaisesThoseStillOnWhenBack();

 private:
  // Puts the device on the retry list and lets one retry pass log it in.
  bool logIn(int device);
  // Wait (bounded) for a matching message and take it; with `wait` false
  // only what is already there counts.
  bool takeNotice(int code, int device, ModuleMessage *out = nullptr, bool wait = true);
  bool takeAlarm(int device, int type, int channel, ModuleMessage *out, bool wait = true);
  QString control(const std::string &line) {
    return QString::fromStdString(m_w.sim().control(line)).trimmed();
  }

  LoginWorld m_w;
};

void TstLoginDeviceMdlSim::initTestCase() {
  simdev::World world = SmallWorld();
  for (const char *name : {"plain", "counts", "m0", "m1", "m2", "m3", "m4", "m5", "refuser",
                           "dropper", "alarms", "motion", "twin", "diskfull", "lostalarm"})
    world.devices.push_back(NetbridgeDef(name));
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  QVERIFY(m_w.createModule());
}

void TstLoginDeviceMdlSim::cleanupTestCase() { m_w.destroyModule(); }

void TstLoginDeviceMdlSim::init() { m_w.sink().clear(); }

// A test that stopped early leaves no device on the retry list, where it
// would take the next test's retry passes.
void TstLoginDeviceMdlSim::cleanup() {
  for (const RetryEntry &e : m_w.module()->RetryList()) m_w.post(204, MESSAGE_NOTICE, e.device);
  QVERIFY(QTest::qWaitFor([&] { return m_w.module()->RetryList().empty(); }));
}

bool TstLoginDeviceMdlSim::takeNotice(int code, int device, ModuleMessage *out, bool wait) {
  return m_w.sink().take([&](const ModuleMessage &m) { return m_w.isNotice(m, code, device); }, out,
                         wait ? 15000 : 0);
}

bool TstLoginDeviceMdlSim::takeAlarm(int device, int type, int channel, ModuleMessage *out,
                                     bool wait) {
  return m_w.sink().take(
      [&](const ModuleMessage &m) {
        return m_w.isNotice(m, UI_ALARM, device) && m.intAt(20) == type && m.intAt(16) == channel;
      },
      out, wait ? 15000 : 0);
}

bool TstLoginDeviceMdlSim::logIn(int device) {
  m_w.post(203, MESSAGE_NOTICE, device);
  if (!QTest::qWaitFor([&] { return inRetryList(m_w.module(), device); })) return false;
  if (!m_w.tick()) return false;
  ModuleMessage state;
  return takeNotice(UI_DEVICE_STATE, device, &state) && state.intAt(44) == 0 &&
         m_w.dataManager()->getLoginState(device) == 2;
}

void TstLoginDeviceMdlSim::loginRequestAnswersByListAndState() {
  const int device = m_w.addDevice("plain", kConnectIp);
  QVERIFY(device > 0);
  auto reply = [&](ModuleMessage *out) {
    return m_w.sink().take(
        [](const ModuleMessage &m) { return m.kind == MESSAGE_REPLY && m.code == 202; }, out);
  };
  ModuleMessage r;

  // Neither listed nor logged in: -1 without reaching the device.
  m_w.post(202, MESSAGE_REQUEST, device);
  QVERIFY(reply(&r));
  QCOMPARE(r.result, -1);
  QCOMPARE(r.id, 702);
  QCOMPARE(m_w.loginCount("plain"), 0);

  // Listed: logged in at once, then notice 1.
  m_w.post(203, MESSAGE_NOTICE, device);
  m_w.post(202, MESSAGE_REQUEST, device);
  QVERIFY(reply(&r));
  QCOMPARE(r.result, 0);
  QCOMPARE(r.source, int(MODULE_LOGIN));
  QCOMPARE(r.destination, int(MODULE_UI));
  QVERIFY(takeNotice(UI_DEVICE_STATE, device));
  QCOMPARE(m_w.dataManager()->getLoginState(device), 2);
  QVERIFY(loginHandleOf(m_w.dataManager(), device) != 0);
  QVERIFY(m_w.module()->HasAlarmState(device));
  QVERIFY(!inRetryList(m_w.module(), device));
  QCOMPARE(m_w.loginCount("plain"), 1);

  // Logged in and off the list: 1 and notice 1, no second login.
  m_w.post(202, MESSAGE_REQUEST, device);
  QVERIFY(reply(&r));
  QCOMPARE(r.result, 1);
  QVERIFY(takeNotice(UI_DEVICE_STATE, device));
  QCOMPARE(m_w.loginCount("plain"), 1);

  // The same counts as the catalogue holds send no notice 8; other counts do.
  QVERIFY(!takeNotice(UI_DEVICE_INFO, device, nullptr, false));
  const int counts = m_w.addDevice("counts", kConnectIp);
  DEVICE_INFO *record = m_w.dataManager()->getDevice(counts);
  record->TotalChannel = 1;
  ReleaseDevice(record);
  QVERIFY(logIn(counts));
  QVERIFY(takeNotice(UI_DEVICE_INFO, counts));
  record = m_w.dataManager()->getDevice(counts);
  QCOMPARE(record->TotalChannel, 4);
  QCOMPARE(record->AlarmChannel, 4);
  ReleaseDevice(record);

  // A normal logout: notice 1 with handle 0, state 0, off the list.
  m_w.post(206, MESSAGE_NOTICE, device);
  ModuleMessage state;
  QVERIFY(takeNotice(UI_DEVICE_STATE, device, &state));
  QCOMPARE(state.intAt(44), 0);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 0);
  QCOMPARE(loginHandleOf(m_w.dataManager(), device), 0);
  QVERIFY(QTest::qWaitFor([&] { return m_w.device("plain").sessionCount() == 0; }));
}

void TstLoginDeviceMdlSim::connectModesReachTheDevice_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("via");
  QTest::addColumn<bool>("byId");
  QTest::newRow("address") << "m0" << int(kConnectIp) << "direct" << false;
  QTest::newRow("domain name") << "m1" << int(kConnectDomain) << "direct" << false;
  QTest::newRow("serial through DDNS") << "m2" << int(kConnectSerial) << "direct" << false;
  QTest::newRow("cloud id, P2P") << "m3" << int(kConnectCloud1) << "p2p" << true;
  QTest::newRow("cloud id, direct kind") << "m4" << int(kConnectCloud2) << "direct" << false;
  QTest::newRow("cloud id, relay") << "m5" << int(kConnectCloud3) << "relay" << false;
}

void TstLoginDeviceMdlSim::connectModesReachTheDevice() {
  QFETCH(QString, name);
  QFETCH(int, mode);
  QFETCH(QString, via);
  QFETCH(bool, byId);
  const std::string n = name.toStdString();
  const int device = m_w.addDevice(n, mode);
  QVERIFY(device > 0);
  if (mode == kConnectCloud2) {
    // Kind 2 logs in to the address itself.
    DEVICE_INFO *record = m_w.dataManager()->getDevice(device);
    CopyTextField(record->Adress, sizeof record->Adress, m_w.device(n).boundAddress().c_str());
    ReleaseDevice(record);
  }
  const bool namedOrCloud = mode == kConnectDomain || mode >= kConnectCloud1;
  if (namedOrCloud) {
    // Such a device's record holds no serial number: only its login tells.
    DEVICE_INFO *record = m_w.dataManager()->getDevice(device);
    CopyTextField(record->MAC, sizeof record->MAC, "");
    ReleaseDevice(record);
  }
  QVERIFY(logIn(device));
  // What the login told about the device identifies it: its serial number
  // (a domain-name or cloud device) and where a domain name reached it.
  CDataManager::ManagedMatch how = CDataManager::kNotManaged;
  const QString serial = QString::fromStdString(m_w.device(n).def().serial);
  QCOMPARE(m_w.dataManager()->findManagedDevice(QStringLiteral("10.255.0.1"), 1, serial, &how),
           device);
  QCOMPARE(int(how), int(namedOrCloud ? CDataManager::kSameReported : CDataManager::kSameSerial));
  if (mode == kConnectDomain) {
    QCOMPARE(
        m_w.dataManager()->findManagedDevice(QString::fromStdString(m_w.device(n).boundAddress()),
                                             int(m_w.device(n).boundPort()), QString(), &how),
        device);
    QCOMPARE(int(how), int(CDataManager::kSameReported));
  }
  const std::vector<simdev::LoginRecord> logins = m_w.device(n).logins();
  QCOMPARE(int(logins.size()), 1);
  QCOMPARE(QString::fromStdString(logins.back().via), via);
  QCOMPARE(logins.back().status, 0);
  if (byId) QCOMPARE(logins.back().id, m_w.device(n).def().p2pId);
  if (mode == kConnectSerial) {
    DEVICE_INFO *record = m_w.dataManager()->getDevice(device);
    QCOMPARE(QByteArray(record->Adress), QByteArray::fromStdString(m_w.device(n).boundAddress()));
    QCOMPARE(record->Port, int(m_w.device(n).boundPort()));
    ReleaseDevice(record);
  }
  m_w.post(206, MESSAGE_NOTICE, device);
  QVERIFY(takeNotice(UI_DEVICE_STATE, device));
  QCOMPARE(m_w.dataManager()->getLoginState(device), 0);
}

void TstLoginDeviceMdlSim::failingDeviceIsTriedOnTheScheduledVisits() {
  const int device = m_w.addDevice("refuser", kConnectIp);
  setPassword(m_w.dataManager(), device, "wrong");
  m_w.post(203, MESSAGE_NOTICE, device);
  m_w.post(203, MESSAGE_NOTICE, device);  // already listed: no second entry
  QVERIFY(QTest::qWaitFor([&] { return inRetryList(m_w.module(), device); }));
  QList<int> tried;
  for (int visit = 1; visit <= 16; ++visit) {
    const int before = m_w.loginCount("refuser");
    QVERIFY(m_w.tick());
    if (m_w.loginCount("refuser") > before) tried << visit;
  }
  QCOMPARE(tried, (QList<int>{1, 2, 3, 6, 11, 16}));
  QCOMPARE(int(m_w.module()->RetryList().size()), 1);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 0);
  QVERIFY(!takeNotice(UI_DEVICE_STATE, device, nullptr, false));
  m_w.post(204, MESSAGE_NOTICE, device);
  QVERIFY(QTest::qWaitFor([&] { return !inRetryList(m_w.module(), device); }));
}

void TstLoginDeviceMdlSim::droppedDeviceIsLoggedInAgainWhenAccepted() {
  const int device = m_w.addDevice("dropper", kConnectIp);
  QVERIFY(logIn(device));
  const int handle = loginHandleOf(m_w.dataManager(), device);
  QVERIFY(handle != 0);

  // The device refuses the next logins until the password is right again.
  setPassword(m_w.dataManager(), device, "changed-on-the-device");
  QVERIFY(control("drop dropper").startsWith("OK"));
  ModuleMessage lost;
  QVERIFY(takeNotice(UI_DEVICE_STATE, device, &lost));
  QCOMPARE(lost.intAt(44), handle);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 3);

  // A channel that streamed, with a live-grid open in flight, when the
  // device went.
  const QString key = CDataManager::channelKey(device, 1);
  ChannelStateValues streaming;
  const int words[6] = {1, 2, 1, 0, 1, 1};
  std::copy(words, words + 6, streaming.Values);
  m_w.dataManager()->setChannelState(key, streaming);

  // The user interface answers with a logout for re-login.
  m_w.post(206, MESSAGE_NOTICE, device, handle, CLoginDeviceMdl::kReloginReason);
  QVERIFY(QTest::qWaitFor([&] { return inRetryList(m_w.module(), device); }));
  // Its channels read as never opened, so that they can be opened again:
  // no stream, the last open answered, a switch allowed.
  ChannelStateValues after;
  QVERIFY(m_w.dataManager()->getChannelState(key, after));
  QCOMPARE(QVector<int>(after.Values, after.Values + 6), (QVector<int>{0, 0, 0, 1, 0, 1}));
  QCOMPARE(loginHandleOf(m_w.dataManager(), device), 0);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 3);
  const int before = m_w.loginCount("dropper");
  for (int visit = 1; visit <= 3; ++visit) QVERIFY(m_w.tick());
  QCOMPARE(m_w.loginCount("dropper"), before + 3);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 3);

  setPassword(m_w.dataManager(), device, m_w.device("dropper").def().password.c_str());
  ModuleMessage back;
  bool loggedIn = false;
  for (int visit = 4; visit <= 6 && !loggedIn; ++visit) {
    QVERIFY(m_w.tick());
    loggedIn = m_w.dataManager()->getLoginState(device) == 2;
  }
  QVERIFY(loggedIn);
  QVERIFY(takeNotice(UI_DEVICE_STATE, device, &back));
  QCOMPARE(back.intAt(44), 0);
  QVERIFY(loginHandleOf(m_w.dataManager(), device) != 0);
  QVERIFY(!inRetryList(m_w.module(), device));
  // The logout for re-login itself sent no notice 1.
  QVERIFY(!takeNotice(UI_DEVICE_STATE, device, nullptr, false));
}

// Adapters number their logins each on their own: a device of another
// adapter that holds the same handle number, listed first, is not the one
// that was lost.
void TstLoginDeviceMdlSim::lostLoginIsTheDeviceOfItsOwnAdapter() {
  DEVICE_INFO other;
  other.OrgID = 1;
  other.DevFac = 13;
  CopyTextField(other.DevName, sizeof other.DevName, "other-family");
  const int impostor = m_w.dataManager()->addDevice(&other);
  QVERIFY(impostor > 0);
  const int device = m_w.addDevice("twin", kConnectIp);
  QVERIFY(impostor < device);
  QVERIFY(logIn(device));
  const int handle = loginHandleOf(m_w.dataManager(), device);
  DEVICE_INFO *record = m_w.dataManager()->getDevice(impostor);
  record->LoginHandle = handle;
  ReleaseDevice(record);
  m_w.dataManager()->setLoginState(impostor, 2);

  QVERIFY(control("drop twin").startsWith("OK"));
  ModuleMessage lost;
  QVERIFY(takeNotice(UI_DEVICE_STATE, device, &lost));
  QCOMPARE(lost.intAt(44), handle);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 3);
  QCOMPARE(m_w.dataManager()->getLoginState(impostor), 2);
  QVERIFY(!takeNotice(UI_DEVICE_STATE, impostor, nullptr, false));
  m_w.post(206, MESSAGE_NOTICE, device, handle, CLoginDeviceMdl::kReloginReason);
  QVERIFY(QTest::qWaitFor([&] { return inRetryList(m_w.module(), device); }));
  record = m_w.dataManager()->getDevice(impostor);
  record->LoginHandle = 0;
  ReleaseDevice(record);
  m_w.dataManager()->setLoginState(impostor, 0);
}

void TstLoginDeviceMdlSim::alarmInputZeroOneZeroGivesOneStartOneEnd() {
  const int device = m_w.addDevice("alarms", kConnectIp);
  QVERIFY(logIn(device));
  const int now = int(m_w.clock().nowMs() / 1000);
  // Vendor type 1 is an alarm input.
  QVERIFY(control("alarm alarms 1 1 off").startsWith("OK sent 1"));
  QVERIFY(control("alarm alarms 1 1 on").startsWith("OK sent 1"));
  ModuleMessage start, end, marker;
  QVERIFY(takeAlarm(device, 0, 1, &start));
  QCOMPARE(start.intAt(24), 1);
  QCOMPARE(start.intAt(44), now);
  QCOMPARE(start.source, int(MODULE_LOGIN));
  QCOMPARE(start.destination, int(MODULE_UI));
  QVERIFY(control("alarm alarms 1 1 off").startsWith("OK sent 1"));
  QVERIFY(takeAlarm(device, 0, 1, &end));
  QCOMPARE(end.intAt(24), 0);
  QVERIFY(control("alarm alarms 1 1 off").startsWith("OK sent 1"));
  // A later alarm of another channel marks that the repeated 0 was handled.
  QVERIFY(control("alarm alarms 2 1 on").startsWith("OK sent 1"));
  QVERIFY(takeAlarm(device, 0, 2, &marker));
  QVERIFY(!takeAlarm(device, 0, 1, nullptr, false));
}

void TstLoginDeviceMdlSim::motionIsHeldTenSeconds() {
  const int device = m_w.addDevice("motion", kConnectIp);
  QVERIFY(logIn(device));
  const int start = int(m_w.clock().nowMs() / 1000);
  // Vendor type 4 is motion, 5 video loss.
  QVERIFY(control("alarm motion 0 4 on").startsWith("OK"));
  ModuleMessage m;
  QVERIFY(takeAlarm(device, 1, 0, &m));
  QCOMPARE(m.intAt(24), 1);
  QCOMPARE(m.intAt(44), start);
  QVERIFY(control("alarm motion 0 4 off").startsWith("OK"));
  QVERIFY(control("alarm motion 3 5 on").startsWith("OK"));
  QVERIFY(takeAlarm(device, 3, 3, &m));  // the idle motion report came before it
  for (int second = 1; second < 10; ++second) {
    QVERIFY(m_w.tick());
    QVERIFY(!takeAlarm(device, 1, 0, nullptr, false));
  }
  QVERIFY(m_w.tick());
  QVERIFY(takeAlarm(device, 1, 0, &m));
  QCOMPARE(m.intAt(24), 0);
  QCOMPARE(m.intAt(44), start + 10);
  // The video loss is still active on the device: its end is reported once.
  QVERIFY(takeAlarm(device, 3, 3, &m));
  QCOMPARE(m.intAt(24), 0);
  for (int second = 0; second < 3; ++second) QVERIFY(m_w.tick());
  QVERIFY(control("alarm motion 3 5 off").startsWith("OK"));
  QVERIFY(control("alarm motion 0 4 on").startsWith("OK"));
  QVERIFY(takeAlarm(device, 1, 0, &m));
  QCOMPARE(m.intAt(24), 1);
  QVERIFY(!takeAlarm(device, 3, 3, nullptr, false));
}

void TstLoginDeviceMdlSim::diskFullReachesTheClientAsTheDevicesAlarm() {
  const int device = m_w.addDevice("diskfull", kConnectIp);
  QVERIFY(logIn(device));
  const int now = int(m_w.clock().nowMs() / 1000);
  // Vendor type 12 is disk full; the adapter reports its whole row, with the
  // byte of the disk (here 2) set.
  QVERIFY(control("alarm diskfull 2 12 on").startsWith("OK sent 1"));
  ModuleMessage m;
  QVERIFY(takeAlarm(device, 4, 0, &m));
  QCOMPARE(m.intAt(24), 1);
  QCOMPARE(m.intAt(44), now);
  // Disk alarms never expire: only the device's clearing ends it.
  for (int second = 0; second < 11; ++second) QVERIFY(m_w.tick());
  QVERIFY(!takeAlarm(device, 4, 0, nullptr, false));
  QVERIFY(control("alarm diskfull 2 12 off").startsWith("OK sent 1"));
  QVERIFY(takeAlarm(device, 4, 0, &m));
  QCOMPARE(m.intAt(24), 0);
}

// A device lost while its alarms are on: the logout for re-login ends them
// as the device's clearing would (nothing else would ever end them), and
// the device, back, reports them still on (it tells a new subscriber of
// its alarms): they start again.
void TstLoginDeviceMdlSim::lostDeviceEndsItsAlarmsAndRaisesThoseStillOnWhenBack() {
  QVERIFY(control("alarm-replay lostalarm on").startsWith("OK"));
  const int device = m_w.addDevice("lostalarm", kConnectIp);
  QVERIFY(logIn(device));
  const int handle = loginHandleOf(m_w.dataManager(), device);
  // Motion on channel 0 (young, so held) and alarm input on channel 2.
  QVERIFY(control("alarm lostalarm 0 4 on").startsWith("OK sent 1"));
  QVERIFY(control("alarm lostalarm 2 1 on").startsWith("OK sent 1"));
  ModuleMessage m;
  QVERIFY(takeAlarm(device, 1, 0, &m));
  QCOMPARE(m.intAt(24), 1);
  QVERIFY(takeAlarm(device, 0, 2, &m));
  QCOMPARE(m.intAt(24), 1);

  QVERIFY(control("drop lostalarm").startsWith("OK"));
  QVERIFY(takeNotice(UI_DEVICE_STATE, device, &m));
  QVERIFY(!takeAlarm(device, 1, 0, nullptr, false));
  const int lostAt = int(m_w.clock().nowMs() / 1000);
  m_w.post(206, MESSAGE_NOTICE, device, handle, CLoginDeviceMdl::kReloginReason);
  for (const auto &alarm : {std::make_pair(1, 0), std::make_pair(0, 2)}) {
    QVERIFY2(takeAlarm(device, alarm.first, alarm.second, &m),
             qPrintable(QStringLiteral("no end of kind %1").arg(alarm.first)));
    QCOMPARE(m.intAt(24), 0);
    QCOMPARE(m.intAt(44), lostAt);
    QCOMPARE(m.source, int(MODULE_LOGIN));
  }

  QVERIFY(QTest::qWaitFor([&] { return inRetryList(m_w.module(), device); }));
  bool loggedIn = false;
  for (int visit = 1; visit <= 3 && !loggedIn; ++visit) {
    QVERIFY(m_w.tick());
    loggedIn = m_w.dataManager()->getLoginState(device) == 2;
  }
  QVERIFY(loggedIn);
  for (const auto &alarm : {std::make_pair(1, 0), std::make_pair(0, 2)}) {
    QVERIFY2(takeAlarm(device, alarm.first, alarm.second, &m),
             qPrintable(QStringLiteral("kind %1 not raised again").arg(alarm.first)));
    QCOMPARE(m.intAt(24), 1);
  }
  QVERIFY(control("alarm lostalarm 0 4 off").startsWith("OK sent 1"));
  QVERIFY(control("alarm lostalarm 2 1 off").startsWith("OK sent 1"));
}

QTEST_GUILESS_MAIN(TstLoginDeviceMdlSim)
#include "tst_logindevicemdl_sim.moc"
