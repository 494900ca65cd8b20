// The login kinds of the Netbridge adapter (direct, P2P id, RVP2P through a
// port mapping, TUTK) as they reach the simulated device.
#include <QtTest>
#include <cstring>

#include "netbridgeharness.h"

namespace {
// Both ids are given to the same simulated device, so every route ends at "cloud" and its login
// records show which way was taken.
const char kP2PId[] = "NBP2P-TEST-1";
const char kTutkId[] = "TUTK-TEST-1";
const char kRelayUser[] = "relay";
const char kRelayPassword[] = "relay-test";
}  // namespace

// Unlike a suite with a shared login, each test here makes and ends its own logins, since the
// logins themselves are under test. Each test should leave the device without sessions or relay
// mappings, as later tests count them.
class TstNetbridgeLoginKinds : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();

  void loginKindReachesDeviceItsWay_data();
  void loginKindReachesDeviceItsWay();
  void unknownP2PIdFails();
  void heldP2PIdIsReleasedAndLoginFails();
  void secondRvp2pLoginReturnsExistingHandle();
  void rvp2pLoginAfterLogoutMapsAgain();
  void liveOverP2PLoginStreams();

 private:
  int32_t login(const char *address, int port, const char *password, int32_t kind,
                int32_t *error = nullptr);
  simdev::LoginRecord lastLogin();

  NetbridgeHarness m_h;
};

void TstNetbridgeLoginKinds::initTestCase() {
  simdev::World w = SmallWorld();
  // The same pair is passed to KVAR_InitP2PServerAddress below; the two have to match for the
  // relay logins.
  w.relayUser = kRelayUser;
  w.relayPassword = kRelayPassword;
  simdev::DeviceDef d = NetbridgeDevice("cloud", 2);
  d.type = "HVR";
  d.p2pId = kP2PId;
  d.tutkId = kTutkId;
  w.devices.push_back(d);
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
  // The stand-ins find the simulator's directory and relay here, as the
  // ports are ephemeral.
  m_h.useDirectory();
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
  QVERIFY(KVAR_CALL(m_h.lib(), KVAR_InitP2PServerAddress, "127.0.0.1", int32_t(9999), kRelayUser,
                    kRelayPassword, int32_t(LOGIN_KIND_RVP2P)));
}

void TstNetbridgeLoginKinds::cleanupTestCase() { m_h.stop(); }

// Logs in as "admin" and returns the handle, or 0 on failure. A caller that does not care about
// the error code passes nothing, and a local variable takes it.
int32_t TstNetbridgeLoginKinds::login(const char *address, int port, const char *password,
                                      int32_t kind, int32_t *error) {
  LoginDeviceInfo info;
  memset(&info, 0, sizeof info);
  int32_t localError = 0;
  return KVAR_CALL(m_h.lib(), Kvar_LoginDevice, address, int32_t(port), "admin", password, &info,
                   error ? error : &localError, kind);
}

simdev::LoginRecord TstNetbridgeLoginKinds::lastLogin() {
  const auto logins = m_h.device("cloud").logins();
  // Without any login an empty record is returned, as back() on an empty vector is undefined; the
  // comparison in the test then fails cleanly.
  return logins.empty() ? simdev::LoginRecord() : logins.back();
}

// Each row gives the login kind, the sort of address to use, and the route and id the device must
// see. For RVP2P the address is the P2P id, but the device sees a relay connection without an id,
// because the login comes in through a mapped port.
void TstNetbridgeLoginKinds::loginKindReachesDeviceItsWay_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("target");  // "address", "p2p" or "tutk"
  QTest::addColumn<QString>("via");
  QTest::addColumn<QString>("id");
  QTest::newRow("direct 0") << 0 << "address"
                            << "direct"
                            << "";
  QTest::newRow("direct 2") << 2 << "address"
                            << "direct"
                            << "";
  QTest::newRow("P2P id") << 1 << "p2p"
                          << "p2p" << kP2PId;
  // The additional bit must not change the route: 1 with the bit set arrives just as 1 does.
  QTest::newRow("P2P id, second relay family") << (1 | kLoginKindP2PExtraBit) << "p2p"
                                               << "p2p" << kP2PId;
  QTest::newRow("RVP2P") << 3 << "p2p"
                         << "relay"
                         << "";
  QTest::newRow("TUTK 5") << 5 << "tutk"
                          << "tutk" << kTutkId;
  QTest::newRow("TUTK 6") << 6 << "tutk"
                          << "tutk" << kTutkId;
}

void TstNetbridgeLoginKinds::loginKindReachesDeviceItsWay() {
  QFETCH(int, kind);
  QFETCH(QString, target);
  QFETCH(QString, via);
  QFETCH(QString, id);
  // Kept in a std::string for the length of the test, so that c_str() stays valid during the
  // login.
  const std::string address = target == "address" ? m_h.address("cloud")
                              : target == "p2p"   ? std::string(kP2PId)
                                                  : std::string(kTutkId);
  const size_t before = m_h.device("cloud").logins().size();
  const int32_t handle =
      login(address.c_str(), m_h.port("cloud"), m_h.device("cloud").def().password.c_str(), kind);
  QVERIFY(handle != 0);
  // Exactly one more login, so the record read next belongs to this row and not to an earlier one.
  QCOMPARE(m_h.device("cloud").logins().size(), before + 1);
  const simdev::LoginRecord r = lastLogin();
  QCOMPARE(QString::fromStdString(r.via), via);
  QCOMPARE(QString::fromStdString(r.id), id);
  QCOMPARE(QString::fromStdString(r.user), QString("admin"));
  KVAR_CALL(m_h.lib(), Kvar_Logout, handle);
  // The device notices the end of a session some time after the logout call, so this is awaited
  // before the next row starts.
  QVERIFY(WaitFor([&] { return m_h.device("cloud").sessionCount() == 0; }));
  if (kind == LOGIN_KIND_RVP2P)
    QCOMPARE(m_h.sim().relayMappings(), 0);  // the logout removed the mapping
}

// Tries an unknown id over the P2P, TUTK and relay routes. Besides the 0 handle, no login may
// reach the device and no mapping may be left behind, so a failed attempt has to undo its own
// preparation.
void TstNetbridgeLoginKinds::unknownP2PIdFails() {
  const size_t before = m_h.device("cloud").logins().size();
  QCOMPARE(login("NO-SUCH-ID", 0, "x", LOGIN_KIND_P2P_ID), 0);
  QCOMPARE(login("NO-SUCH-ID", 0, "x", LOGIN_KIND_TUTK_A), 0);
  QCOMPARE(login("NO-SUCH-ID", 0, "x", LOGIN_KIND_RVP2P), 0);
  QCOMPARE(m_h.device("cloud").logins().size(), before);
  QCOMPARE(m_h.sim().relayMappings(), 0);
}

void TstNetbridgeLoginKinds::heldP2PIdIsReleasedAndLoginFails() {
  const char *password = m_h.device("cloud").def().password.c_str();
  const int32_t first = login(kP2PId, 0, password, LOGIN_KIND_P2P_ID);
  QVERIFY(first != 0);
  // The id is held by the first login: the preparation asks for a release,
  // the adapter releases it and this login fails...
  int32_t error = 4242;
  QCOMPARE(login(kP2PId, 0, password, LOGIN_KIND_P2P_ID, &error), 0);
  QCOMPARE(error, 4242);
  // ...so that the next attempt goes through.
  const int32_t third = login(kP2PId, 0, password, LOGIN_KIND_P2P_ID);
  QVERIFY(third != 0);
  // The first login was never ended by the test, even though its id was released, so both handles
  // are logged out before the sessions are counted.
  KVAR_CALL(m_h.lib(), Kvar_Logout, first);
  KVAR_CALL(m_h.lib(), Kvar_Logout, third);
  QVERIFY(WaitFor([&] { return m_h.device("cloud").sessionCount() == 0; }));
}

// With the RVP2P kind, a second login to an id that is already logged in yields the handle in use
// instead of a new session.
void TstNetbridgeLoginKinds::secondRvp2pLoginReturnsExistingHandle() {
  const char *password = m_h.device("cloud").def().password.c_str();
  const int32_t first = login(kP2PId, 0, password, LOGIN_KIND_RVP2P);
  QVERIFY(first != 0);
  QCOMPARE(m_h.sim().relayMappings(), 1);
  const size_t logins = m_h.device("cloud").logins().size();
  const int32_t second = login(kP2PId, 0, password, LOGIN_KIND_RVP2P);
  QCOMPARE(second, first);
  QCOMPARE(m_h.device("cloud").logins().size(), logins);  // no new device login
  QCOMPARE(m_h.sim().relayMappings(), 1);                 // and no new mapping
  // One logout ends it although two logins returned the handle: logins are not counted, so whoever
  // logs out first ends the session for both.
  KVAR_CALL(m_h.lib(), Kvar_Logout, first);
  QVERIFY(WaitFor([&] { return m_h.device("cloud").sessionCount() == 0; }));
  QCOMPARE(m_h.sim().relayMappings(), 0);
}

void TstNetbridgeLoginKinds::rvp2pLoginAfterLogoutMapsAgain() {
  const char *password = m_h.device("cloud").def().password.c_str();
  const int32_t first = login(kP2PId, 0, password, LOGIN_KIND_RVP2P);
  QVERIFY(first != 0);
  KVAR_CALL(m_h.lib(), Kvar_Logout, first);
  // Counted after the logout, so the new login must add exactly one.
  const size_t logins = m_h.device("cloud").logins().size();
  const int32_t again = login(kP2PId, 0, password, LOGIN_KIND_RVP2P);
  QVERIFY(again != 0);
  // A new handle shows that the adapter dropped its entry for the id at logout and did not hand
  // out the old one again.
  QVERIFY(again != first);
  QCOMPARE(m_h.device("cloud").logins().size(), logins + 1);
  QCOMPARE(QString::fromStdString(lastLogin().via), QString("relay"));
  // A wrong password fails and gives the mapping back.
  KVAR_CALL(m_h.lib(), Kvar_Logout, again);
  QCOMPARE(login(kP2PId, 0, "wrong", LOGIN_KIND_RVP2P), 0);
  QCOMPARE(m_h.sim().relayMappings(), 0);
}

// Goes by the TUTK id and streams channel 1, to show that a handle from an id login works for live
// video just as a direct one does.
void TstNetbridgeLoginKinds::liveOverP2PLoginStreams() {
  const int32_t handle =
      login(kTutkId, 0, m_h.device("cloud").def().password.c_str(), LOGIN_KIND_TUTK_A);
  QVERIFY(handle != 0);
  CallbackRecorder rec;
  int32_t error = 0;
  const int32_t live =
      KVAR_CALL(m_h.lib(), Kvar_StartRealPlay, handle, int32_t(1), int32_t(2), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live != 0);
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 5; }));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopRealPlay, live, handle, int32_t(1)) != 0);
  KVAR_CALL(m_h.lib(), Kvar_Logout, handle);
}

QTEST_GUILESS_MAIN(TstNetbridgeLoginKinds)
#include "tst_netbridge_loginkinds.moc"
