// Login, logout and the message callbacks of the Netbridge adapter, driven
// against the simulated devices.
#include <QtTest>
#include <cstring>

#include "netbridgeharness.h"

namespace {

// Counts the non-zero bytes of a state row. The tests pair it with a check of one byte: byte 3 set
// and a count of 1 together prove that channel 3 is on and that no other channel is.
int activeChannels(const QByteArray &row) {
  int n = 0;
  for (char c : row) n += c ? 1 : 0;
  return n;
}

}  // namespace

// The simulated devices and the initialised library are shared by the whole run, so device logs
// and session counts carry over from one test to the next. Only the recorder, the callback
// registrations and the open logins are renewed around each test. Qt Test runs the slots in the
// order declared here, and the test that uninitialises the library comes last.
class TstNetbridgeSession : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void directLoginFillsInfoFromDevice_data();
  void directLoginFillsInfoFromDevice();
  void wrongPasswordFailsWithVendorError();
  void deviceWithoutChannelsIsRefusedAndLoggedOut();
  void alarmReachesMessageCallbackAsStateRow();
  void alarmKindsKeepTheirOwnRows();
  void unreportedAlarmsMakeNoCall_data();
  void unreportedAlarmsMakeNoCall();
  void droppedConnectionReachesStateCallback();
  void unregisteredCallbacksAreNotCalled();
  void logoutEndsTheDeviceSession();
  void uninitDropsCallbacksAndInitStartsAfresh();

 private:
  void registerCallbacks();
  std::string control(const std::string &line);

  NetbridgeHarness m_h;
  CallbackRecorder m_rec;
  // Logins that cleanup() still has to end. A test adds its handle right after checking it, so the
  // session is closed even when a later check returns early.
  QList<int32_t> m_logins;
};

void TstNetbridgeSession::initTestCase() {
  simdev::World w = SmallWorld();
  w.devices.push_back(NetbridgeDevice("dvr", 4));
  simdev::DeviceDef ipc = NetbridgeDevice("ipc", 1);
  ipc.type = "IPC";
  w.devices.push_back(ipc);
  // With 0 channels of its own and 8 IP channels, this device must still log in with a channel
  // count of 8. "empty" below has neither sort and is refused.
  simdev::DeviceDef nvr = NetbridgeDevice("nvr", 0);
  nvr.type = "ZUD";
  nvr.ipChannels = 8;
  nvr.audioChannels = 2;
  w.devices.push_back(nvr);
  simdev::DeviceDef zt = NetbridgeDevice("zt", 2);
  // The type alone would make this an IPC. The table expects DEVICE_KIND_ZT, so the model has to
  // outrank the type.
  zt.type = "IPC";
  zt.model = "NB-ZT2008";
  w.devices.push_back(zt);
  w.devices.push_back(NetbridgeDevice("empty", 0));
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
}

void TstNetbridgeSession::cleanupTestCase() { m_h.stop(); }

// Registering before each test also puts back the alarm callback that
// unregisteredCallbacksAreNotCalled() takes away.
void TstNetbridgeSession::init() {
  m_rec.clear();
  registerCallbacks();
}

void TstNetbridgeSession::cleanup() {
  for (int32_t login : m_logins) KVAR_CALL(m_h.lib(), Kvar_Logout, login);
  m_logins.clear();
}

void TstNetbridgeSession::registerCallbacks() {
  KVAR_CALL(m_h.lib(), Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&CallbackRecorder::OnState), static_cast<void *>(&m_rec));
  KVAR_CALL(m_h.lib(), Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            reinterpret_cast<void *>(&CallbackRecorder::OnMessage), static_cast<void *>(&m_rec));
}

// Sends one command line to the simulator and returns its reply. Callers test the start of the
// reply with rfind(text, 0) == 0, since more text may follow.
std::string TstNetbridgeSession::control(const std::string &line) {
  return m_h.sim().control(line);
}

void TstNetbridgeSession::directLoginFillsInfoFromDevice_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("ipChannels");
  QTest::addColumn<int>("audio");
  QTest::addColumn<int>("kind");
  QTest::newRow("dvr") << "dvr" << 4 << 0 << 1 << int(DEVICE_KIND_DVR);
  QTest::newRow("ipc") << "ipc" << 1 << 0 << 1 << int(DEVICE_KIND_IPC);
  // The device was set up with 2 audio channels, yet 8 are expected: the audio count follows the
  // IP channels here.
  QTest::newRow("recorder reports IP channels as audio")
      << "nvr" << 8 << 8 << 8 << int(DEVICE_KIND_ZUD);
  QTest::newRow("ZT model") << "zt" << 2 << 0 << 1 << int(DEVICE_KIND_ZT);
}

void TstNetbridgeSession::directLoginFillsInfoFromDevice() {
  QFETCH(QString, device);
  QFETCH(int, channels);
  QFETCH(int, ipChannels);
  QFETCH(int, audio);
  QFETCH(int, kind);
  const std::string name = device.toStdString();
  // The device keeps its login log for the whole run, so only the growth by one entry can be
  // checked, not the absolute size.
  const size_t before = m_h.device(name).logins().size();
  LoginDeviceInfo info;
  memset(&info, 0, sizeof info);
  const int32_t login = m_h.login(name, &info);
  QVERIFY(login != 0);
  m_logins << login;
  QCOMPARE(info.channelCount, channels);
  QCOMPARE(info.ipChannelCount, ipChannels);
  QCOMPARE(info.audioCount, audio);
  QCOMPARE(info.deviceKind, kind);
  QCOMPARE(info.alarmInCount, 4);
  QCOMPARE(info.alarmOutCount, 1);
  const auto logins = m_h.device(name).logins();
  QCOMPARE(logins.size(), before + 1);
  QCOMPARE(QString::fromStdString(logins.back().via), QString("direct"));
  QCOMPARE(QString::fromStdString(logins.back().user), QString("admin"));
}

void TstNetbridgeSession::wrongPasswordFailsWithVendorError() {
  LoginDeviceInfo info;
  memset(&info, 0, sizeof info);
  // A marker that differs from the 4 channels of "dvr", so a record written in spite of the
  // failure would show.
  info.channelCount = 77;
  int32_t error = 0;
  const std::string a = m_h.address("dvr");
  const int32_t login =
      KVAR_CALL(m_h.lib(), Kvar_LoginDevice, a.c_str(), int32_t(m_h.port("dvr")), "admin",
                "not-the-password", &info, &error, int32_t(LOGIN_KIND_DIRECT));
  QCOMPARE(login, 0);
  QVERIFY(error != 0);
  QCOMPARE(info.channelCount, 77);  // a failed login leaves the record alone
  // The device logs refused attempts too. Its last entry shows that the password reached it and
  // was turned down there, not by an earlier failure on the way.
  QCOMPARE(m_h.device("dvr").logins().back().status, int(simwire::StatusBadPassword));
}

// Here the refusal comes from the adapter, not from the device: the device logs StatusOk, yet the
// caller gets login 0. The session already opened must then be closed, which is awaited because
// the device notices it a little later.
void TstNetbridgeSession::deviceWithoutChannelsIsRefusedAndLoggedOut() {
  int32_t error = 12345;
  QCOMPARE(m_h.login("empty", nullptr, &error), 0);
  QCOMPARE(error, 12345);  // the device accepted the account; no vendor error
  QCOMPARE(int(m_h.device("empty").logins().back().status), int(simwire::StatusOk));
  QVERIFY(WaitFor([&] { return m_h.device("empty").sessionCount() == 0; }));
}

// Each call carries the whole row of 32 channels, not just the change. The active channels go from
// {3} to {0, 3} and, after the "off", to {0}, so the adapter has to remember the state between
// alarms.
void TstNetbridgeSession::alarmReachesMessageCallbackAsStateRow() {
  const int32_t login = m_h.login("dvr");
  QVERIFY(login != 0);
  m_logins << login;
  // The command is repeated until the reply says that one was sent, as the login may return before
  // the device can deliver alarms to it. The exact count of 1 on the next line relies on the
  // earlier attempts having delivered nothing.
  QVERIFY(WaitFor([&] { return control("alarm dvr 3 4 on").rfind("OK sent 1", 0) == 0; }));
  QVERIFY(WaitFor([&] { return m_rec.alarms().size() == 1; }));
  AlarmCall a = m_rec.alarms().at(0);
  QCOMPARE(a.login, login);
  QCOMPARE(a.kind, int32_t(ALARM_KIND_MOTION));
  QCOMPARE(a.buffer.size(), 32);
  QCOMPARE(int(a.buffer.at(3)), 1);
  QCOMPARE(activeChannels(a.buffer), 1);

  control("alarm dvr 0 4 on");
  QVERIFY(WaitFor([&] { return m_rec.alarms().size() == 2; }));
  a = m_rec.alarms().at(1);
  QCOMPARE(int(a.buffer.at(0)), 1);
  QCOMPARE(int(a.buffer.at(3)), 1);
  QCOMPARE(activeChannels(a.buffer), 2);

  control("alarm dvr 3 4 off");
  QVERIFY(WaitFor([&] { return m_rec.alarms().size() == 3; }));
  a = m_rec.alarms().at(2);
  QCOMPARE(int(a.buffer.at(3)), 0);
  QCOMPARE(activeChannels(a.buffer), 1);
}

// Vendor types 11, 15 and 16 all map to ALARM_KIND_DISK_ERROR and fill one common row: channels 1,
// 2 and 4 make 3 active. Type 1 has a row of its own, so its call shows channel 5 alone and not 4
// active channels.
void TstNetbridgeSession::alarmKindsKeepTheirOwnRows() {
  const int32_t login = m_h.login("dvr");
  QVERIFY(login != 0);
  m_logins << login;
  QVERIFY(WaitFor([&] { return control("alarm dvr 1 11 on").rfind("OK sent 1", 0) == 0; }));
  control("alarm dvr 2 15 on");
  control("alarm dvr 4 16 on");
  control("alarm dvr 5 1 on");
  QVERIFY(WaitFor([&] { return m_rec.alarms().size() == 4; }));
  const QList<AlarmCall> calls = m_rec.alarms();
  for (int i = 0; i < 3; ++i) QCOMPARE(calls.at(i).kind, int32_t(ALARM_KIND_DISK_ERROR));
  QCOMPARE(activeChannels(calls.at(2).buffer), 3);
  QCOMPARE(calls.at(3).kind, int32_t(ALARM_KIND_INPUT));
  QCOMPARE(activeChannels(calls.at(3).buffer), 1);
  QCOMPARE(int(calls.at(3).buffer.at(5)), 1);
}

void TstNetbridgeSession::unreportedAlarmsMakeNoCall_data() {
  QTest::addColumn<QString>("alarm");
  QTest::newRow("vendor type 3") << "alarm dvr 2 3 on";
  QTest::newRow("unknown type") << "alarm dvr 2 99 on";
  // Channel 40 has no byte in a row of 32, so the alarm must be dropped without a write past the
  // end.
  QTest::newRow("channel beyond the row") << "alarm dvr 40 4 on";
}

void TstNetbridgeSession::unreportedAlarmsMakeNoCall() {
  QFETCH(QString, alarm);
  const int32_t login = m_h.login("dvr");
  QVERIFY(login != 0);
  m_logins << login;
  QVERIFY(WaitFor([&] { return control(alarm.toStdString()).rfind("OK sent 1", 0) == 0; }));
  // Alarms of one session arrive in order: once the marker alarm is in, the
  // one before it would have been too.
  control("alarm dvr 6 5 on");
  QVERIFY(WaitFor([&] { return !m_rec.alarms().isEmpty(); }));
  const QList<AlarmCall> calls = m_rec.alarms();
  // A count of 1 means that only the marker came through. Its kind and channel 6 confirm that it
  // is the marker and not the alarm under test.
  QCOMPARE(calls.size(), 1);
  QCOMPARE(calls.at(0).kind, int32_t(ALARM_KIND_VIDEO_LOSS));
  QCOMPARE(activeChannels(calls.at(0).buffer), 1);
  QCOMPARE(int(calls.at(0).buffer.at(6)), 1);
}

void TstNetbridgeSession::droppedConnectionReachesStateCallback() {
  const int32_t login = m_h.login("ipc");
  QVERIFY(login != 0);
  // The handle is still logged out in cleanup(), although its connection is gone by then.
  m_logins << login;
  QVERIFY(control("drop ipc").rfind("OK dropped", 0) == 0);
  QVERIFY(WaitFor([&] { return !m_rec.states().isEmpty(); }));
  QCOMPARE(m_rec.states().at(0).login, login);
}

void TstNetbridgeSession::unregisteredCallbacksAreNotCalled() {
  const int32_t login = m_h.login("dvr");
  QVERIFY(login != 0);
  m_logins << login;
  // Null removes the alarm callback only. The connection callback has to stay, because its report
  // is what tells the test when to stop waiting.
  KVAR_CALL(m_h.lib(), Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            static_cast<void *>(nullptr), static_cast<void *>(nullptr));
  QVERIFY(WaitFor([&] { return control("alarm dvr 1 4 on").rfind("OK sent 1", 0) == 0; }));
  // The device's connection carries the alarm before its end, so once the
  // disconnection is reported the alarm has been handled.
  control("drop dvr");
  QVERIFY(WaitFor([&] { return !m_rec.states().isEmpty(); }));
  QCOMPARE(m_rec.alarms().size(), 0);
}

// The handle is kept out of m_logins because the test logs it out itself; otherwise cleanup()
// would log it out a second time.
void TstNetbridgeSession::logoutEndsTheDeviceSession() {
  const int before = m_h.device("ipc").sessionCount();
  const int32_t login = m_h.login("ipc");
  QVERIFY(login != 0);
  QVERIFY(WaitFor([&] { return m_h.device("ipc").sessionCount() == before + 1; }));
  KVAR_CALL(m_h.lib(), Kvar_Logout, login);
  QVERIFY(WaitFor([&] { return m_h.device("ipc").sessionCount() == before; }));
}

void TstNetbridgeSession::uninitDropsCallbacksAndInitStartsAfresh() {
  KVAR_CALL(m_h.lib(), Kvar_UnInitSDK);
  m_logins.clear();  // the vendor SDK was cleaned up with them
  QVERIFY(WaitFor([&] { return m_h.device("dvr").sessionCount() == 0; }));
  // A new adapter object: the callbacks registered before are gone.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
  // First pass, with nothing registered: an alarm and a disconnection both happen, and the
  // recorder must stay empty.
  int32_t login = m_h.login("dvr");
  QVERIFY(login != 0);
  m_logins << login;
  QVERIFY(WaitFor([&] { return control("alarm dvr 1 4 on").rfind("OK sent 1", 0) == 0; }));
  control("drop dvr");
  QVERIFY(WaitFor([&] { return m_h.device("dvr").sessionCount() == 0; }));
  QCOMPARE(m_rec.alarms().size(), 0);
  QCOMPARE(m_rec.states().size(), 0);
  // Registered on the new object, they work again.
  registerCallbacks();
  // Second pass. The alarm is looked up by the new handle instead of by count, since a late one
  // from the first login may be in the list as well.
  login = m_h.login("dvr");
  QVERIFY(login != 0);
  m_logins << login;
  QVERIFY(WaitFor([&] { return control("alarm dvr 1 4 on").rfind("OK sent 1", 0) == 0; }));
  // The dropped session's alarm may still be on its way through the client's
  // reader when the callbacks come back; the new session's alarm must arrive.
  QVERIFY(WaitFor([&] {
    for (const auto &alarm : m_rec.alarms())
      if (alarm.login == login) return true;
    return false;
  }));
}

QTEST_GUILESS_MAIN(TstNetbridgeSession)
#include "tst_netbridge_session.moc"
