// The configuration module against the Netbridge adapter and the simulated
// world, with the login module behind it: PTZ presets reach the camera, a
// logged-out device is logged in before its request goes on, and the LAN
// search reports once per adapter that will search.
#include <QtTest>
#include <memory>

#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "csdkmanager.h"
#include "loginworld.h"
#include "netbridgeharness.h"

class TstConfigureMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void presetSetThenCalledMovesTheCamera();
  void loggedOutDeviceIsLoggedInFirstAndContinues();
  void failedLoginAnswersMinusOne();
  void unservedCodeIsAnsweredMinusOne();
  void searchOfEveryAdapterReportsOncePerAdapter();
  void searchCodeWithoutAdapterAnnouncesNothing();

 private:
  ModuleMessage request(int code, int device, int channel);
  bool reply(int code, ModuleMessage *out);
  bool logIn(int device);

  LoginWorld m_w;
  std::unique_ptr<CConfigureMdl> m_configure;
  int m_nextId = 1;
};

void TstConfigureMdlSim::initTestCase() {
  simdev::World world = SmallWorld();
  for (const char *name : {"ptz", "later", "unlisted"}) world.devices.push_back(NetbridgeDef(name));
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  QVERIFY(m_w.createModule());
  CConfigureMdl::Services services;
  services.dataManager = m_w.dataManager();
  services.sdkManager = m_w.sdk();
  m_configure = std::make_unique<CConfigureMdl>(&m_w.sink(), services);
  m_configure->Start(QThread::InheritPriority);
  // The router's part: requests between the modules and their replies.
  CProcessBase *login = m_w.module();
  CProcessBase *configure = m_configure.get();
  m_w.sink().setRoute([login, configure](ModuleMessage *m) {
    if (m->destination == MODULE_LOGIN) return login->Post(m) == 0;
    if (m->destination == MODULE_CONFIGURE) return configure->Post(m) == 0;
    return false;
  });
}

void TstConfigureMdlSim::cleanupTestCase() {
  if (m_configure) m_configure->Stop();
  m_w.sink().setRoute({});
  m_configure.reset();
  m_w.destroyModule();
}

void TstConfigureMdlSim::init() { m_w.sink().clear(); }

ModuleMessage TstConfigureMdlSim::request(int code, int device, int channel) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = code;
  m.kind = MESSAGE_REQUEST;
  m.id = m_nextId++;
  m.source = MODULE_UI;
  m.destination = MODULE_CONFIGURE;
  m.setIntAt(kDeviceIdOffset, device);
  m.setIntAt(16, channel);
  return m;
}

bool TstConfigureMdlSim::reply(int code, ModuleMessage *out) {
  return m_w.sink().take(
      [code](const ModuleMessage &m) {
        return m.kind == MESSAGE_REPLY && m.code == code && m.destination == MODULE_UI;
      },
      out);
}

bool TstConfigureMdlSim::logIn(int device) {
  m_w.post(203, MESSAGE_NOTICE, device);
  ModuleMessage m = request(202, device, 0);
  m.destination = MODULE_LOGIN;
  m_w.module()->Post(&m);
  ModuleMessage r;
  return m_w.sink().take(
             [](const ModuleMessage &x) { return x.kind == MESSAGE_REPLY && x.code == 202; }, &r) &&
         r.result == 0;
}

void TstConfigureMdlSim::presetSetThenCalledMovesTheCamera() {
  const int device = m_w.addDevice("ptz", kConnectIp);
  QVERIFY(logIn(device));
  const int channel = 1;

  ModuleMessage set = request(253, device, channel);
  set.setIntAt(20, 5);
  set.setIntAt(24, 5);
  set.setIntAt(44, 7);
  SetModuleMessageText(&set, 56, 64, "door of the yard, seen from the gate");
  m_configure->Post(&set);
  ModuleMessage r;
  QVERIFY(reply(253, &r));
  QCOMPARE(r.result, 0);
  QVERIFY(m_w.device("ptz").ptz(channel).presets.count(7));
  // The cached name is cut to the record's field, terminator kept.
  const PTZ_POINT *cached =
      m_w.dataManager()->findPreset(CDataManager::channelKey(device, channel), 7);
  QVERIFY(cached);
  QCOMPARE(QByteArray(cached->szName, int(strnlen(cached->szName, 32))),
           QByteArray("door of the yard, seen from the"));

  ModuleMessage go = request(261, device, channel);
  go.setIntAt(20, PTZ_GOTO_PRESET);
  go.setIntAt(24, 7);
  m_configure->Post(&go);
  QVERIFY(reply(261, &r));
  QCOMPARE(r.result, 0);
  QCOMPARE(m_w.device("ptz").ptz(channel).position, 7);
}

void TstConfigureMdlSim::loggedOutDeviceIsLoggedInFirstAndContinues() {
  const int device = m_w.addDevice("later", kConnectIp);
  // Queued for automatic login, as every device is at start, but not yet
  // logged in by the retry worker.
  m_w.post(203, MESSAGE_NOTICE, device);
  QVERIFY(QTest::qWaitFor([&] { return !m_w.module()->RetryList().empty(); }));
  QCOMPARE(m_w.dataManager()->getLoginState(device), 0);

  ModuleMessage go = request(261, device, 0);
  go.setIntAt(20, PTZ_GOTO_PRESET);
  go.setIntAt(24, 2);
  m_configure->Post(&go);
  ModuleMessage r;
  QVERIFY(reply(261, &r));
  QCOMPARE(r.result, 0);
  QCOMPARE(r.id, go.id);
  QCOMPARE(m_w.dataManager()->getLoginState(device), 2);
  // The command reached the camera once the login was there.
  QCOMPARE(m_w.device("later").ptz(0).commands, 1);
}

void TstConfigureMdlSim::failedLoginAnswersMinusOne() {
  // Not queued for login: the login module refuses the 202.
  const int device = m_w.addDevice("unlisted", kConnectIp);
  ModuleMessage go = request(261, device, 0);
  go.setIntAt(20, PTZ_GOTO_PRESET);
  go.setIntAt(24, 4);
  m_configure->Post(&go);
  ModuleMessage r;
  QVERIFY(reply(261, &r));
  QCOMPARE(r.result, -1);
  QCOMPARE(m_w.device("unlisted").ptz(0).commands, 0);
  QCOMPARE(m_configure->ParkedCount(), 0);
}

void TstConfigureMdlSim::unservedCodeIsAnsweredMinusOne() {
  for (int code : {266, 279}) {
    ModuleMessage m = request(code, 1, 0);
    m_configure->Post(&m);
    ModuleMessage r;
    QVERIFY(reply(code, &r));
    QCOMPARE(r.result, -1);
  }
}

namespace {
bool isSearchNotice(const ModuleMessage &m) {
  return m.kind == MESSAGE_NOTICE && m.code == UI_SEARCH_RESULT && m.source == MODULE_CONFIGURE;
}
}  // namespace

void TstConfigureMdlSim::searchOfEveryAdapterReportsOncePerAdapter() {
  m_w.dataManager()->clearSearchResults();
  ModuleMessage search;
  ClearModuleMessage(&search);
  search.code = 278;
  search.kind = MESSAGE_NOTICE;
  search.setIntAt(20, CConfigureMdl::kSearchAllCode);
  m_configure->Post(&search);

  ModuleMessage n;
  QVERIFY(m_w.sink().take(isSearchNotice, &n));
  QCOMPARE(n.intAt(20), -1);
  const int expected = n.intAt(16);
  QCOMPARE(expected, m_w.sdk()->NetSdkCount());
  QSet<int> reported;
  for (int i = 0; i < expected; ++i) {
    QVERIFY(m_w.sink().take(isSearchNotice, &n));
    QCOMPARE(n.intAt(16), 0);
    QVERIFY(m_w.sdk()->HasNetSdk(n.intAt(20)));
    reported.insert(n.intAt(20));
    if (n.intAt(20) == kNetbridgeFac) QCOMPARE(n.result, 0);
  }
  QCOMPARE(reported.size(), expected);
  // The Netbridge devices of the world answered and were stored.
  SearchDeviceInfo found;
  QCOMPARE(m_w.dataManager()->firstSearchResult(found, kNetbridgeFac), 0);
  QCOMPARE(found.sdkId, kNetbridgeFac);
}

void TstConfigureMdlSim::searchCodeWithoutAdapterAnnouncesNothing() {
  QVERIFY(!m_w.sdk()->HasNetSdk(7));
  ModuleMessage search;
  ClearModuleMessage(&search);
  search.code = 278;
  search.kind = MESSAGE_NOTICE;
  search.setIntAt(20, 7);
  m_configure->Post(&search);
  ModuleMessage n;
  QVERIFY(m_w.sink().take(isSearchNotice, &n));
  QCOMPARE(n.intAt(16), 0);
  // A later notice of the module proves the search handler has returned.
  ModuleMessage probe = request(266, 1, 0);
  m_configure->Post(&probe);
  QVERIFY(reply(266, &n));
  QVERIFY(!m_w.sink().take(isSearchNotice, &n, 0));
}

QTEST_GUILESS_MAIN(TstConfigureMdlSim)
#include "tst_configuremdl_sim.moc"
