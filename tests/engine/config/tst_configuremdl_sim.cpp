// The configuration module against the adapters and the simulated world,
// with the login module behind it: PTZ presets reach the camera, cruises
// read back from an Hcbridge device fill the PTZ cache and place an added
// point after those the camera holds, Modelbridge presets
// and cruises are kept on the camera, a move ends a running pattern, a
// logged-out device is logged in before its request goes on, a request to
// a device that is not connected is answered so, and the LAN search reports
// once per adapter that will search.
#include <QtTest>
#include <array>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cdeviceref.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "loginworld.h"
#include "netbridgeharness.h"
#include "ptzresults.h"

namespace {

constexpr int kHcbridgeFac = 4;
constexpr int kModelbridgeFac = 13;

simdev::DeviceDef OtherFamily(const std::string &name, simdev::Family family) {
  simdev::DeviceDef d = NetbridgeDef(name);
  d.family = family;
  return d;
}

void IgnoreStream(int32_t, int32_t, const char *, int32_t, void *) {}

// One cruise point as the set-up dialog sends it and the cache keeps it.
struct CruisePoint {
  int preset, dwell, speed;
};

}  // namespace

class TstConfigureMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void presetSetThenCalledMovesTheCamera();
  void hcbridgeCruisesReadBackIntoTheCacheInOrder();
  void hcbridgeAddGoesAfterThePointsTheCameraHolds_data();
  void hcbridgeAddGoesAfterThePointsTheCameraHolds();
  void modelbridgePresetsAndCruisesAreKeptOnTheCamera();
  void cruiseReadsWithoutADeviceAnswerLeaveCruisesUnasked_data();
  void cruiseReadsWithoutADeviceAnswerLeaveCruisesUnasked();
  void cruisePointDeleteTakesTheChosenPointOnly_data();
  void cruisePointDeleteTakesTheChosenPointOnly();
  void deleteOfAPointNotKnownToTheClientIsAnsweredUnchecked_data();
  void deleteOfAPointNotKnownToTheClientIsAnsweredUnchecked();
  void hcbridgeDeleteFromAStaleListTakesTheChosenPoint_data();
  void hcbridgeDeleteFromAStaleListTakesTheChosenPoint();
  void deleteWhenTheCruisesCannotBeReadAgainSendsNothing();
  void setupRequestsToADeviceAwayAreAnsweredAsAway_data();
  void setupRequestsToADeviceAwayAreAnsweredAsAway();
  void loggedOutDeviceIsLoggedInFirstAndContinues();
  void moveEndsARunningPatternNotACruise_data();
  void moveEndsARunningPatternNotACruise();
  void aProgramThatStartsEndsTheOneRunning_data();
  void aProgramThatStartsEndsTheOneRunning();
  void failedLoginAnswersDeviceAway();
  void requestToADeviceAwayIsAnsweredAway_data();
  void requestToADeviceAwayIsAnsweredAway();
  void unservedCodeIsAnsweredMinusOne();
  void searchOfEveryAdapterReportsOncePerAdapter();
  void searchCodeWithoutAdapterAnnouncesNothing();

 private:
  ModuleMessage request(int code, int device, int channel);
  bool reply(int code, ModuleMessage *out);
  bool logIn(int device);
  // One catalogue entry per camera name, logged in when first asked for; 0
  // when its login failed.
  int camera(const QString &name, int fac);
  // Cruises travel on a channel's live stream: adds and logs in the Hcbridge
  // device `name` when `*device` is 0, then opens `channel`'s stream; 0 when
  // either failed.
  int32_t openHcbridgeLive(const char *name, int *device, int channel);
  void closeHcbridgeLive(int32_t live, int device, int channel);
  int loginHandle(int device);
  int addCruisePoint(int device, int channel, int cruise, const CruisePoint &point, int index);
  // Request 258: the cruise's points all go; the reply's result.
  int clearCruise(int device, int channel, int cruise);
  // Request 261: PTZ command `command` with its value and stop flag; the
  // reply's result.
  int ptzOther(int device, int channel, int command, int value, int stop);
  int result(ModuleMessage *request);

  LoginWorld m_w;
  std::unique_ptr<CConfigureMdl> m_configure;
  int m_nextId = 1;
};

void TstConfigureMdlSim::initTestCase() {
  simdev::World world = SmallWorld();
  for (const char *name :
       {"ptz", "later", "unlisted", "nb-ptz", "nb-cruise", "nb-away", "nb-lost", "nb-here"})
    world.devices.push_back(NetbridgeDef(name));
  world.devices.push_back(OtherFamily("hc-ptz", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("hc-add", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("hc-stale", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("hc-programs", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("hc-unread", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("hc-away", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("hc-move", simdev::Family::Hcbridge));
  world.devices.push_back(OtherFamily("mb-ptz", simdev::Family::Modelbridge));
  world.devices.push_back(OtherFamily("mb-cam", simdev::Family::Modelbridge));
  world.devices.push_back(OtherFamily("mb-cruise", simdev::Family::Modelbridge));
  world.devices.push_back(NetbridgeDef("nb-unknown"));
  world.devices.push_back(OtherFamily("mb-unknown", simdev::Family::Modelbridge));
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

int TstConfigureMdlSim::camera(const QString &name, int fac) {
  static QHash<QString, int> devices;
  if (!devices.contains(name)) {
    const int device = m_w.addDevice(name.toStdString(), kConnectIp, fac);
    devices[name] = logIn(device) ? device : 0;
  }
  return devices[name];
}

int32_t TstConfigureMdlSim::openHcbridgeLive(const char *name, int *device, int channel) {
  CNetSdkInterface *adapter = m_w.sdk()->GetNetSdk(kHcbridgeFac);
  if (!adapter) return 0;
  if (!*device) {
    *device = m_w.addDevice(name, kConnectIp, kHcbridgeFac);
    if (!logIn(*device)) return 0;
  }
  int32_t error = 0;
  return adapter->StartRealPlay(loginHandle(*device), channel, 0, 0, &IgnoreStream, nullptr,
                                &error);
}

void TstConfigureMdlSim::closeHcbridgeLive(int32_t live, int device, int channel) {
  m_w.sdk()->GetNetSdk(kHcbridgeFac)->StopRealPlay(live, loginHandle(device), channel);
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

int TstConfigureMdlSim::loginHandle(int device) {
  CDeviceRef record(m_w.dataManager(), device);
  return record.get() ? record->LoginHandle : 0;
}

int TstConfigureMdlSim::addCruisePoint(int device, int channel, int cruise,
                                       const CruisePoint &point, int index) {
  ModuleMessage add = request(256, device, channel);
  add.setIntAt(20, cruise);
  add.setIntAt(24, point.preset);
  add.setIntAt(44, point.dwell);
  add.setIntAt(48, point.speed);
  add.setIntAt(52, index);
  return result(&add);
}

int TstConfigureMdlSim::clearCruise(int device, int channel, int cruise) {
  ModuleMessage clear = request(258, device, channel);
  clear.setIntAt(20, cruise);
  return result(&clear);
}

// Cruises read back after a restart fill the cache with each cruise's
// points in order, so the set-up dialog's next "add" (at the index after
// the cached points) extends the cruise instead of overwriting its first
// point on the device.
void TstConfigureMdlSim::hcbridgeCruisesReadBackIntoTheCacheInOrder() {
  int device = 0;
  const int channel = 2;
  const int32_t live = openHcbridgeLive("hc-ptz", &device, channel);
  QVERIFY(live);

  const std::map<int, std::vector<CruisePoint>> cruises = {
      {2, {{11, 3, 2}, {12, 4, 5}, {13, 5, 1}, {14, 6, 7}, {15, 7, 3}}},
      {7, {{21, 9, 4}, {22, 10, 6}}}};
  for (const auto &cruise : cruises)
    for (size_t i = 0; i < cruise.second.size(); ++i)
      QCOMPARE(addCruisePoint(device, channel, cruise.first, cruise.second[i], int(i)), 0);

  // A restart: nothing of the channel's cruises is cached.
  const QString key = CDataManager::channelKey(device, channel);
  m_w.dataManager()->freeCruises();
  ModuleMessage read = request(255, device, channel);
  m_configure->Post(&read);
  ModuleMessage r;
  QVERIFY(reply(255, &r));
  QCOMPARE(r.result, 0);
  QVERIFY(m_w.dataManager()->hasCruiseList(key));
  for (const auto &cruise : cruises) {
    std::list<PTZ_POINT> points;
    QCOMPARE(m_w.dataManager()->getCruisePoints(key, cruise.first, points),
             int(cruise.second.size()));
    int i = 0;
    for (const PTZ_POINT &p : points) {
      const CruisePoint &want = cruise.second[size_t(i)];
      QCOMPARE(int(p.byReserved), i);
      QCOMPARE(int(p.byPresetNo), want.preset);
      QCOMPARE(int(p.byParam1), want.speed);
      QCOMPARE(int(p.byParam2), want.dwell);
      ++i;
    }
  }
  std::list<PTZ_POINT> none;
  QCOMPARE(m_w.dataManager()->getCruisePoints(key, 1, none), 0);

  // The dialog's next point goes after the cached ones.
  std::list<PTZ_POINT> cached;
  const int next = m_w.dataManager()->getCruisePoints(key, 2, cached);
  QCOMPARE(addCruisePoint(device, channel, 2, {16, 8, 2}, next), 0);
  std::vector<std::pair<int, int>> onDevice;
  for (const CruisePoint &p : cruises.at(2)) onDevice.push_back({p.preset, p.dwell});
  onDevice.push_back({16, 8});
  QCOMPARE(m_w.device("hc-ptz").ptz(channel).cruises[2 - 1], onDevice);
  closeHcbridgeLive(live, device, channel);
}

// The place an add asks for comes from a list that another client may have
// made stale: the camera's points, not the list's, say where the new one
// goes, so no empty point is made before it and none is overwritten.
void TstConfigureMdlSim::hcbridgeAddGoesAfterThePointsTheCameraHolds_data() {
  QTest::addColumn<int>("index");
  QTest::newRow("past the camera's end") << 5;
  QTest::newRow("onto the camera's first point") << 0;
  QTest::newRow("onto its last point") << 2;
  QTest::newRow("right after its last point") << 3;
}

void TstConfigureMdlSim::hcbridgeAddGoesAfterThePointsTheCameraHolds() {
  QFETCH(int, index);
  static int device = 0;
  const int channel = 1, cruise = 4;
  const int32_t live = openHcbridgeLive("hc-add", &device, channel);
  QVERIFY(live);
  QCOMPARE(clearCruise(device, channel, cruise), 0);
  std::vector<std::pair<int, int>> want;
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(addCruisePoint(device, channel, cruise, {i + 1, 10 + i, 1}, i), 0);
    want.push_back({i + 1, 10 + i});
  }
  QCOMPARE(addCruisePoint(device, channel, cruise, {9, 19, 2}, index), 0);
  want.push_back({9, 19});
  QCOMPARE(m_w.device("hc-add").ptz(channel).cruises[cruise - 1], want);
  std::list<PTZ_POINT> cached;
  QCOMPARE(m_w.dataManager()->getCruisePoints(CDataManager::channelKey(device, channel), cruise,
                                              cached),
           4);
  QCOMPARE(int(cached.back().byPresetNo), 9);
  QCOMPARE(int(cached.back().byReserved), 3);
  closeHcbridgeLive(live, device, channel);
}

int TstConfigureMdlSim::ptzOther(int device, int channel, int command, int value, int stop) {
  ModuleMessage m = request(261, device, channel);
  m.setIntAt(20, command);
  m.setIntAt(24, value);
  m.setIntAt(48, stop);
  return result(&m);
}

int TstConfigureMdlSim::result(ModuleMessage *request) {
  const int code = request->code;
  m_configure->Post(request);
  ModuleMessage r;
  return reply(code, &r) ? r.result : -2;
}

// The Modelbridge library keeps a preset written to it by its number, with
// its name and the camera's place at the time, and takes cruise points as
// PTZ operations: presets 1 to 3 set at three places are held, a call of
// preset 2 brings the camera back to its place, and a cruise of three
// points runs with its points. A preset removed leaves the camera and the
// cache; the others stay.
void TstConfigureMdlSim::modelbridgePresetsAndCruisesAreKeptOnTheCamera() {
  const int device = m_w.addDevice("mb-cam", kConnectIp, kModelbridgeFac);
  QVERIFY(logIn(device));
  const int channel = 1;
  const QStringList names = {"Gate", "Yard", "Door"};
  for (int preset = 1; preset <= 3; ++preset) {
    ModuleMessage pan = request(259, device, channel);
    pan.setIntAt(20, PTZ_PAN_RIGHT);
    pan.setIntAt(24, 4);
    QCOMPARE(result(&pan), 0);
    ModuleMessage set = request(253, device, channel);
    set.setIntAt(20, 5);
    set.setIntAt(24, 5);
    set.setIntAt(44, preset);
    SetModuleMessageText(&set, 56, 64, names[preset - 1].toUtf8().constData());
    QCOMPARE(result(&set), 0);
  }
  simdev::PtzState held = m_w.device("mb-cam").ptz(channel);
  QCOMPARE(int(held.presets.size()), 3);
  for (int preset = 1; preset <= 3; ++preset) {
    QCOMPARE(QString::fromStdString(held.presets[preset].name), names[preset - 1]);
    QCOMPARE(held.presets[preset].pan, 4 * preset);
  }

  ModuleMessage call = request(261, device, channel);
  call.setIntAt(20, PTZ_GOTO_PRESET);
  call.setIntAt(24, 2);
  QCOMPARE(result(&call), 0);
  held = m_w.device("mb-cam").ptz(channel);
  QCOMPARE(held.position, 2);
  QCOMPARE(held.pan, 8);

  const int cruise = 1;
  for (int i = 0; i < 3; ++i)
    QCOMPARE(addCruisePoint(device, channel, cruise, {i + 1, 6, 1}, i), 0);
  ModuleMessage run = request(261, device, channel);
  run.setIntAt(20, PTZ_RUN_CRUISE);
  run.setIntAt(24, cruise);
  QCOMPARE(result(&run), 0);
  held = m_w.device("mb-cam").ptz(channel);
  QVERIFY(held.cruising);
  const std::vector<std::pair<int, int>> points = {{1, 6}, {2, 6}, {3, 6}};
  QCOMPARE(held.cruises[held.route], points);
  QCOMPARE(held.route, cruise - 1);  // the device counts its cruises from 0

  run.setIntAt(48, 1);  // stop
  QCOMPARE(result(&run), 0);
  QVERIFY(!m_w.device("mb-cam").ptz(channel).cruising);

  // A point taken out, then the whole cruise cleared.
  ModuleMessage drop = request(257, device, channel);
  drop.setIntAt(20, cruise);
  drop.setIntAt(24, 2);
  drop.setIntAt(52, 1);
  QCOMPARE(result(&drop), 0);
  const std::vector<std::pair<int, int>> left = {{1, 6}, {3, 6}};
  QCOMPARE(m_w.device("mb-cam").ptz(channel).cruises[cruise - 1], left);
  QCOMPARE(clearCruise(device, channel, cruise), 0);
  QVERIFY(!m_w.device("mb-cam").ptz(channel).cruises.count(cruise - 1));

  // A preset set again takes its new name and place; the others stay.
  ModuleMessage again = request(253, device, channel);
  again.setIntAt(44, 1);
  SetModuleMessageText(&again, 56, 64, "Gate, closer");
  QCOMPARE(result(&again), 0);
  held = m_w.device("mb-cam").ptz(channel);
  QCOMPARE(int(held.presets.size()), 3);
  QCOMPARE(held.presets[1].name, std::string("Gate, closer"));
  QCOMPARE(held.presets[1].pan, 8);

  ModuleMessage remove = request(254, device, channel);
  remove.setIntAt(44, 3);
  QCOMPARE(result(&remove), 0);
  held = m_w.device("mb-cam").ptz(channel);
  QVERIFY(!held.presets.count(3));
  QCOMPARE(int(held.presets.size()), 2);
  QVERIFY(!m_w.dataManager()->findPreset(CDataManager::channelKey(device, channel), 3));
}

// Families whose adapters cannot read cruises answer the read with a
// failure: the cache stays "not asked" rather than "has none", so no
// cruise is shown empty and overwritten from its first point.
void TstConfigureMdlSim::cruiseReadsWithoutADeviceAnswerLeaveCruisesUnasked_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("fac");
  QTest::newRow("Netbridge") << QStringLiteral("nb-ptz") << kNetbridgeFac;
  QTest::newRow("Modelbridge") << QStringLiteral("mb-ptz") << kModelbridgeFac;
}

void TstConfigureMdlSim::cruiseReadsWithoutADeviceAnswerLeaveCruisesUnasked() {
  QFETCH(QString, name);
  QFETCH(int, fac);
  const int device = m_w.addDevice(name.toStdString(), kConnectIp, fac);
  QVERIFY(logIn(device));
  const int channel = 0;
  ModuleMessage read = request(255, device, channel);
  m_configure->Post(&read);
  ModuleMessage r;
  QVERIFY(reply(255, &r));
  QCOMPARE(r.result, -1);
  QVERIFY(!m_w.dataManager()->hasCruiseList(CDataManager::channelKey(device, channel)));
}

// Cameras that cannot be read back delete a point by its preset: a cruise
// visiting a preset twice loses only the chosen visit, on the camera and in
// the cache alike. The dwell times tell the visits apart.
void TstConfigureMdlSim::cruisePointDeleteTakesTheChosenPointOnly_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("fac");
  QTest::addColumn<int>("preset");
  QTest::addColumn<int>("place");
  QTest::addColumn<QList<int>>("left");  // the dwell times of the points left
  const struct {
    const char *family, *name;
    int fac;
  } families[] = {{"Modelbridge", "mb-cruise", kModelbridgeFac},
                  {"Netbridge", "nb-cruise", kNetbridgeFac}};
  // The cruise visits presets 1, 2, 1, 3, with dwell times 11 to 14.
  for (const auto &f : families) {
    auto row = [&](const char *what) -> QTestData & {
      return QTest::addRow("%s, %s", f.family, what) << QString::fromUtf8(f.name) << f.fac;
    };
    row("the second visit of a preset") << 1 << 2 << QList<int>{11, 12, 14};
    row("the first visit of a preset") << 1 << 0 << QList<int>{12, 13, 14};
    row("the last point") << 3 << 3 << QList<int>{11, 12, 13};
    row("a place visiting another preset") << 1 << 1 << QList<int>{12, 13, 14};
  }
}

void TstConfigureMdlSim::cruisePointDeleteTakesTheChosenPointOnly() {
  QFETCH(QString, name);
  QFETCH(int, fac);
  QFETCH(int, preset);
  QFETCH(int, place);
  QFETCH(QList<int>, left);
  // One catalogue entry per camera, logged in at its first row.
  const int device = camera(name, fac);
  QVERIFY(device > 0);
  const int channel = 0, cruise = 3;
  QCOMPARE(clearCruise(device, channel, cruise), 0);
  const int presets[] = {1, 2, 1, 3};
  for (int i = 0; i < 4; ++i)
    QCOMPARE(addCruisePoint(device, channel, cruise, {presets[i], 11 + i, 1}, i), 0);

  ModuleMessage drop = request(257, device, channel);
  drop.setIntAt(20, cruise);
  drop.setIntAt(24, preset);
  drop.setIntAt(52, place);
  QCOMPARE(result(&drop), 0);
  QList<int> camera;
  for (const auto &point : m_w.device(name.toStdString()).cruisePoints(channel, cruise))
    camera << point[1];
  QCOMPARE(camera, left);
  std::list<PTZ_POINT> points;
  m_w.dataManager()->getCruisePoints(CDataManager::channelKey(device, channel), cruise, points);
  QList<int> cached;
  for (const PTZ_POINT &point : points) cached << point.byParam2;
  QCOMPARE(cached, left);
}

// Cameras that cannot list their cruises: the points this client added are
// all it knows of a cruise. A delete of one of them is done as before; a
// delete of a preset it knows no point of still goes (the camera may hold
// one added before or by another client), and the answer says that it
// could not be checked, whether the camera deleted something or nothing.
void TstConfigureMdlSim::deleteOfAPointNotKnownToTheClientIsAnsweredUnchecked_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("fac");
  QTest::addColumn<int>("preset");  // deleted
  QTest::addColumn<int>("answer");
  QTest::addColumn<QList<int>>("left");  // the camera's presets afterwards
  const struct {
    const char *family, *name;
    int fac;
  } families[] = {{"Netbridge", "nb-unknown", kNetbridgeFac},
                  {"Modelbridge", "mb-unknown", kModelbridgeFac}};
  // The client added presets 1 and 2, another client then 5.
  for (const auto &f : families) {
    auto row = [&](const char *what) -> QTestData & {
      return QTest::addRow("%s, %s", f.family, what) << QString::fromUtf8(f.name) << f.fac;
    };
    row("a point the client added") << 2 << 0 << QList<int>{1, 5};
    row("a preset the cruise does not visit")
        << 9 << int(kResultPointUnconfirmed) << QList<int>{1, 2, 5};
    row("a point another client added") << 5 << int(kResultPointUnconfirmed) << QList<int>{1, 2};
  }
}

void TstConfigureMdlSim::deleteOfAPointNotKnownToTheClientIsAnsweredUnchecked() {
  QFETCH(QString, name);
  QFETCH(int, fac);
  QFETCH(int, preset);
  QFETCH(int, answer);
  QFETCH(QList<int>, left);
  const int device = camera(name, fac);
  QVERIFY(device > 0);
  const int channel = 0, cruise = 2;
  QCOMPARE(clearCruise(device, channel, cruise), 0);
  QCOMPARE(addCruisePoint(device, channel, cruise, {1, 11, 1}, 0), 0);
  QCOMPARE(addCruisePoint(device, channel, cruise, {2, 12, 1}, 1), 0);
  PtzParam other;
  std::memset(&other, 0, sizeof other);
  other.route = cruise;
  other.speed = 5;
  other.dwellTime = 15;
  QVERIFY(m_w.sdk()->GetNetSdk(fac)->SendPtzCtrl(loginHandle(device), channel,
                                                 PTZ_ADD_CRUISE_POINT, &other, nullptr, 1, 0));

  // As the set-up dialog without a list sends it: the preset, place 0.
  ModuleMessage drop = request(257, device, channel);
  drop.setIntAt(20, cruise);
  drop.setIntAt(24, preset);
  QCOMPARE(result(&drop), answer);
  QList<int> camera;
  for (const auto &point : m_w.device(name.toStdString()).cruisePoints(channel, cruise))
    camera << point[0];
  QCOMPARE(camera, left);
}

namespace {

// "P/S/V ..." (preset, stay time, speed) as the tests write cruises.
QList<CruisePoint> Points(const QString &text) {
  QList<CruisePoint> out;
  for (const QString &p : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList v = p.split(QLatin1Char('/'));
    out << CruisePoint{v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt()};
  }
  return out;
}

QString Text(const std::vector<std::array<int, 3>> &points) {
  QStringList out;
  for (const auto &p : points) out << QStringLiteral("%1/%2/%3").arg(p[0]).arg(p[1]).arg(p[2]);
  return out.join(QLatin1Char(' '));
}

QString Text(const std::list<PTZ_POINT> &points) {
  QStringList out;
  for (const PTZ_POINT &p : points)
    out << QStringLiteral("%1/%2/%3").arg(p.byPresetNo).arg(p.byParam2).arg(p.byParam1);
  return out.join(QLatin1Char(' '));
}

}  // namespace

// The operator chose a point from a list that another client has made
// stale since: the camera, read first, says where that point is now, and
// exactly that point goes. A point the camera no longer holds is not looked
// for in another place: nothing is deleted, and the reply says so.
void TstConfigureMdlSim::hcbridgeDeleteFromAStaleListTakesTheChosenPoint_data() {
  QTest::addColumn<QString>("cruise");        // as the list shows it
  QTest::addColumn<QList<int>>("elsewhere");  // places another client deletes, in turn
  QTest::addColumn<int>("row");               // the row chosen in the list
  QTest::addColumn<bool>("valuesKnown");      // the list shows stay time and speed
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("left");  // on the camera
  const QString seen = QStringLiteral("1/13/3 3/14/4 2/30/5 1/40/6");
  QTest::newRow("the first point gone elsewhere, a later one chosen")
      << seen << QList<int>{0} << 2 << true << 0 << "3/14/4 1/40/6";
  QTest::newRow("the chosen point gone elsewhere")
      << seen << QList<int>{2} << 2 << true << int(kResultPointNotHeld) << "1/13/3 3/14/4 1/40/6";
  QTest::newRow("the chosen point gone elsewhere, another visiting its preset left")
      << seen << QList<int>{3} << 3 << true << int(kResultPointNotHeld) << "1/13/3 3/14/4 2/30/5";
  QTest::newRow("a point after the chosen one gone elsewhere")
      << seen << QList<int>{3} << 1 << true << 0 << "1/13/3 2/30/5";
  QTest::newRow("nothing changed elsewhere")
      << seen << QList<int>{} << 3 << true << 0 << "1/13/3 3/14/4 2/30/5";
  QTest::newRow("two points gone elsewhere, the last one chosen")
      << seen << QList<int>{0, 0} << 3 << true << 0 << "2/30/5";
  QTest::newRow("named by its preset alone")
      << seen << QList<int>{0} << 3 << false << 0 << "3/14/4 2/30/5";
  // Equal points: the one nearest the place the list showed, the earlier of
  // two as near.
  const QString equal = QStringLiteral("1/13/3 2/30/5 1/13/3 4/14/4 1/13/3");
  QTest::newRow("equal points, the list not stale")
      << equal << QList<int>{} << 2 << true << 0 << "1/13/3 2/30/5 4/14/4 1/13/3";
  QTest::newRow("equal points, one before the chosen gone elsewhere")
      << equal << QList<int>{1} << 4 << true << 0 << "1/13/3 1/13/3 4/14/4";
  QTest::newRow("equal points as near before and after")
      << "2/30/5 1/13/3 3/14/4 1/13/3" << QList<int>{0} << 1 << true << 0 << "3/14/4 1/13/3";
}

void TstConfigureMdlSim::hcbridgeDeleteFromAStaleListTakesTheChosenPoint() {
  QFETCH(QString, cruise);
  QFETCH(QList<int>, elsewhere);
  QFETCH(int, row);
  QFETCH(bool, valuesKnown);
  QFETCH(int, answer);
  QFETCH(QString, left);
  static int device = 0;
  const int channel = 0, route = 2;
  const int32_t live = openHcbridgeLive("hc-stale", &device, channel);
  QVERIFY(live);
  QCOMPARE(clearCruise(device, channel, route), 0);
  const QList<CruisePoint> listed = Points(cruise);
  for (int i = 0; i < listed.size(); ++i)
    QCOMPARE(addCruisePoint(device, channel, route, listed[i], i), 0);
  QCOMPARE(Text(m_w.device("hc-stale").cruisePoints(channel, route)), cruise);

  // Another client, behind the list's back: the camera deletes by place.
  CNetSdkInterface *hcbridge = m_w.sdk()->GetNetSdk(kHcbridgeFac);
  for (int place : elsewhere) {
    PtzParam param;
    std::memset(&param, 0, sizeof param);
    param.route = route;
    param.pointIndex = place;
    QVERIFY(hcbridge->SendPtzCtrl(loginHandle(device), channel, PTZ_DEL_CRUISE_POINT, &param,
                                  nullptr, 1, 0));
  }

  const CruisePoint chosen = listed[row];
  ModuleMessage drop = request(257, device, channel);
  drop.setIntAt(20, route);
  drop.setIntAt(24, chosen.preset);
  drop.setIntAt(52, row);
  if (valuesKnown) {
    drop.setIntAt(28, 1);
    drop.setIntAt(44, chosen.dwell);
    drop.setIntAt(48, chosen.speed);
  }
  m_configure->Post(&drop);
  ModuleMessage r;
  QVERIFY(reply(257, &r));
  QCOMPARE(r.result, answer);
  QCOMPARE(Text(m_w.device("hc-stale").cruisePoints(channel, route)), left);
  // The cache, which the list shows, holds what the camera holds.
  std::list<PTZ_POINT> cached;
  m_w.dataManager()->getCruisePoints(CDataManager::channelKey(device, channel), route, cached);
  QCOMPARE(Text(cached), left);
  closeHcbridgeLive(live, device, channel);
}

// The cruises were read before but cannot be read now (the camera does not
// answer): where the chosen point is now is not known, so nothing is sent,
// and the answer says the cruises could not be read, not that the camera
// refused.
void TstConfigureMdlSim::deleteWhenTheCruisesCannotBeReadAgainSendsNothing() {
  static int device = 0;
  const int channel = 0, route = 2;
  const int32_t live = openHcbridgeLive("hc-unread", &device, channel);
  QVERIFY(live);
  QCOMPARE(clearCruise(device, channel, route), 0);
  const QString cruise = QStringLiteral("1/13/3 3/14/4");
  const QList<CruisePoint> listed = Points(cruise);
  for (int i = 0; i < listed.size(); ++i)
    QCOMPARE(addCruisePoint(device, channel, route, listed[i], i), 0);

  QVERIFY(m_w.sim().control("misbehave hc-unread stall").rfind("OK", 0) == 0);
  ModuleMessage drop = request(257, device, channel);
  drop.setIntAt(20, route);
  drop.setIntAt(24, listed[0].preset);
  drop.setIntAt(28, 1);
  drop.setIntAt(44, listed[0].dwell);
  drop.setIntAt(48, listed[0].speed);
  const int answer = result(&drop);
  QVERIFY(m_w.sim().control("misbehave hc-unread none").rfind("OK", 0) == 0);
  QCOMPARE(answer, int(kResultCruisesUnread));
  QCOMPARE(Text(m_w.device("hc-unread").cruisePoints(channel, route)), cruise);
  closeHcbridgeLive(live, device, channel);
}

// A device that is away is answered as away, whatever the change: the
// operator is told it is not connected, not that it refused.
void TstConfigureMdlSim::setupRequestsToADeviceAwayAreAnsweredAsAway_data() {
  QTest::addColumn<int>("code");
  for (int code : {253, 254, 255, 256, 257, 258}) QTest::addRow("%d", code) << code;
}

void TstConfigureMdlSim::setupRequestsToADeviceAwayAreAnsweredAsAway() {
  QFETCH(int, code);
  static int device = 0;
  if (!device) {
    device = m_w.addDevice("hc-away", kConnectIp, kHcbridgeFac);
    QVERIFY(logIn(device));
    // It drops and cannot log in again.
    QVERIFY(m_w.sim().control("misbehave hc-away garbage").rfind("OK", 0) == 0);
    QVERIFY(m_w.sim().control("drop hc-away").rfind("OK", 0) == 0);
    QVERIFY(QTest::qWaitFor([&] { return m_w.dataManager()->getLoginState(device) != 2; }, 10000));
  }
  ModuleMessage change = request(code, device, 0);
  change.setIntAt(20, 1);
  change.setIntAt(24, 1);
  change.setIntAt(44, 1);
  QCOMPARE(result(&change), int(kResultDeviceOffline));
}

// A movement or lens command, its start or its stop, ends a pattern the
// camera runs (the pattern stays recorded) and the cached run state the
// pad shows follows; a cruise goes on through a move, on the camera and in
// the cache.
void TstConfigureMdlSim::moveEndsARunningPatternNotACruise_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("stop");
  QTest::newRow("left pressed") << 259 << int(PTZ_PAN_LEFT) << 0;
  QTest::newRow("down-right released") << 259 << int(PTZ_DOWN_RIGHT) << 1;
  QTest::newRow("zoom pressed") << 260 << int(PTZ_ZOOM_IN) << 0;
  QTest::newRow("iris released") << 260 << int(PTZ_IRIS_CLOSE) << 1;
}

void TstConfigureMdlSim::moveEndsARunningPatternNotACruise() {
  QFETCH(int, code);
  QFETCH(int, command);
  QFETCH(int, stop);
  static int device = 0;
  const int channel = 1;
  const int32_t live = openHcbridgeLive("hc-move", &device, channel);
  QVERIFY(live);
  const QString key = CDataManager::channelKey(device, channel);
  auto other = [&](int ptzCommand, int value) {
    return ptzOther(device, channel, ptzCommand, value, 0);
  };
  auto move = [&] {
    ModuleMessage m = request(code, device, channel);
    m.setIntAt(20, command);
    m.setIntAt(24, 4);
    m.setIntAt(48, stop);
    return result(&m);
  };
  auto cachedMode = [&] {
    int32_t values[4] = {-1, 0, 0, 0};
    m_w.dataManager()->getPtzState(key, values);
    return values[0];
  };
  QCOMPARE(other(PTZ_TRACK_RECORD_START, 1), 0);
  QCOMPARE(other(PTZ_TRACK_RECORD_STOP, 1), 0);
  QCOMPARE(other(PTZ_TRACK_RUN, 1), 0);
  QCOMPARE(m_w.device("hc-move").ptz(channel).track, 3);
  QCOMPARE(cachedMode(), 2);
  QCOMPARE(move(), 0);
  QCOMPARE(m_w.device("hc-move").ptz(channel).track, 2);  // stopped, still recorded
  QCOMPARE(cachedMode(), 0);

  QCOMPARE(other(PTZ_RUN_CRUISE, 2), 0);
  QVERIFY(m_w.device("hc-move").ptz(channel).cruising);
  QCOMPARE(cachedMode(), 3);
  QCOMPARE(move(), 0);
  QVERIFY(m_w.device("hc-move").ptz(channel).cruising);
  QCOMPARE(cachedMode(), 3);
  QCOMPARE(ptzOther(device, channel, PTZ_RUN_CRUISE, 2, 1), 0);
  closeHcbridgeLive(live, device, channel);
}

// A camera runs one cruise, pattern or auto-pan at a time: each that starts
// ends the one running, on the camera and in the cached run state the pad's
// toggles show, so that the next click on the ended one runs it again.
void TstConfigureMdlSim::aProgramThatStartsEndsTheOneRunning_data() {
  QTest::addColumn<QString>("programs");  // started in turn
  QTest::addColumn<QString>("camera");    // its state after the last
  QTest::addColumn<int>("mode");          // the cached run state after the last
  QTest::newRow("pattern, then cruise") << "pattern cruise"
                                        << "cruise" << 3;
  QTest::newRow("cruise, then pattern") << "cruise pattern"
                                        << "pattern" << 2;
  QTest::newRow("cruise, pattern, cruise again") << "cruise pattern cruise"
                                                 << "cruise" << 3;
  QTest::newRow("pattern, then auto-pan") << "pattern auto-pan"
                                          << "auto-pan" << 4;
  QTest::newRow("auto-pan, then pattern") << "auto-pan pattern"
                                          << "pattern" << 2;
  QTest::newRow("auto-pan, then cruise") << "auto-pan cruise"
                                         << "cruise" << 3;
}

void TstConfigureMdlSim::aProgramThatStartsEndsTheOneRunning() {
  QFETCH(QString, programs);
  QFETCH(QString, camera);
  QFETCH(int, mode);
  static int device = 0;
  const int channel = 2;
  const int32_t live = openHcbridgeLive("hc-programs", &device, channel);
  QVERIFY(live);
  const QString key = CDataManager::channelKey(device, channel);
  auto other = [&](int command, int value, int stop) {
    return ptzOther(device, channel, command, value, stop);
  };
  // Whatever an earlier row left running is stopped first.
  QCOMPARE(other(PTZ_RUN_CRUISE, 2, 1), 0);
  QCOMPARE(other(PTZ_AUTO_PAN_STOP, 0, 0), 0);
  QCOMPARE(other(PTZ_TRACK_STOP, 1, 0), 0);
  QCOMPARE(other(PTZ_TRACK_RECORD_START, 1, 0), 0);
  QCOMPARE(other(PTZ_TRACK_RECORD_STOP, 1, 0), 0);
  for (const QString &program : programs.split(QLatin1Char(' '))) {
    if (program == QLatin1String("pattern"))
      QCOMPARE(other(PTZ_TRACK_RUN, 1, 0), 0);
    else if (program == QLatin1String("cruise"))
      QCOMPARE(other(PTZ_RUN_CRUISE, 2, 0), 0);
    else
      QCOMPARE(other(PTZ_AUTO_PAN_START, 0, 0), 0);
  }
  const simdev::PtzState p = m_w.device("hc-programs").ptz(channel);
  QStringList running;
  if (p.cruising) running << QStringLiteral("cruise");
  if (p.track == 3) running << QStringLiteral("pattern");
  if (p.scanning) running << QStringLiteral("auto-pan");
  QCOMPARE(running.join(QLatin1Char(' ')), camera);
  QVERIFY(p.track >= 2);  // the pattern stays recorded
  int32_t values[4] = {-1, 0, 0, 0};
  m_w.dataManager()->getPtzState(key, values);
  QCOMPARE(values[0], mode);
  closeHcbridgeLive(live, device, channel);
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

void TstConfigureMdlSim::failedLoginAnswersDeviceAway() {
  // Not queued for login: the login module refuses the 202.
  const int device = m_w.addDevice("unlisted", kConnectIp);
  ModuleMessage go = request(261, device, 0);
  go.setIntAt(20, PTZ_GOTO_PRESET);
  go.setIntAt(24, 4);
  m_configure->Post(&go);
  ModuleMessage r;
  QVERIFY(reply(261, &r));
  QCOMPARE(r.result, kResultDeviceOffline);
  QCOMPARE(m_w.device("unlisted").ptz(0).commands, 0);
  QCOMPARE(m_configure->ParkedCount(), 0);
}

// A device never logged in, and one whose login was lost (it dropped and
// answers nothing sound), are answered "not connected", not "refused";
// the same request to a connected camera that has no such function stays
// refused.
void TstConfigureMdlSim::requestToADeviceAwayIsAnsweredAway_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("connected");  // the result from the camera when connected
  QTest::newRow("direction") << 259 << int(PTZ_PAN_LEFT) << 0;
  QTest::newRow("zoom") << 260 << int(PTZ_ZOOM_IN) << 0;
  QTest::newRow("preset call") << 261 << int(PTZ_GOTO_PRESET) << 0;
  QTest::newRow("cruise") << 261 << int(PTZ_RUN_CRUISE) << 0;
  QTest::newRow("pattern") << 261 << int(PTZ_TRACK_RUN) << -1;
  QTest::newRow("cruise read") << 255 << 0 << -1;
}

void TstConfigureMdlSim::requestToADeviceAwayIsAnsweredAway() {
  QFETCH(int, code);
  QFETCH(int, command);
  QFETCH(int, connected);
  static int away = 0, lost = 0, here = 0;
  if (!away) {
    away = m_w.addDevice("nb-away", kConnectIp);
    lost = m_w.addDevice("nb-lost", kConnectIp);
    here = m_w.addDevice("nb-here", kConnectIp);
    QVERIFY(logIn(lost));
    QVERIFY(logIn(here));
    m_w.device("nb-lost").setMisbehaviour(simdev::Misbehaviour::Garbage);
    m_w.device("nb-lost").dropConnections();
    QVERIFY(QTest::qWaitFor([&] { return m_w.dataManager()->getLoginState(lost) != 2; }, 15000));
  }
  auto ask = [&](int device) {
    ModuleMessage m = request(code, device, 0);
    m.setIntAt(20, command);
    m.setIntAt(24, code == 261 ? 1 : 4);  // preset or cruise 1, or the speed
    return result(&m);
  };
  QCOMPARE(ask(away), kResultDeviceOffline);
  QCOMPARE(ask(lost), kResultDeviceOffline);
  QCOMPARE(ask(here), connected);
  QCOMPARE(m_w.device("nb-away").ptz(0).commands, 0);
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
