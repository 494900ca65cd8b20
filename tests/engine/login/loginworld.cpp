/*
 * Builds an in-process world for login tests and plays both the module's surroundings and its user
 * interface. start() has to succeed first, because it creates the simulator, program tree, DDNS
 * client, SDK manager and data manager that the other calls use. addDevice() then files simulated
 * devices in the catalogue, and createModule() runs the login module on those services. Tests push
 * work in with post(), move time with tick(), and collect the module's answers from the sink,
 * whose list is shared between threads under one lock.
 */
#include "loginworld.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <cstring>

#include "cdatamanager.h"
#include "cddnsclient.h"
#include "csdkmanager.h"
#include "netbridgeharness.h"
#include "zsync.h"
#include "ztextfield.h"

void MessageSink::setRoute(std::function<bool(ModuleMessage *)> route) {
  ZMutexLocker lock(&m_lock);
  m_route = std::move(route);
}

int MessageSink::Dispatch(ModuleMessage *message) {
  ZMutexLocker lock(&m_lock);
  // The route runs with m_lock held, so it must not call back into this sink: the mutex is not
  // recursive and the thread would block on itself. With no route set, or one that returns false,
  // the message is kept.
  if (m_route && m_route(message)) return 0;
  m_messages.append(*message);
  return 0;
}

QList<ModuleMessage> MessageSink::messages() const {
  ZMutexLocker lock(&m_lock);
  return m_messages;
}

void MessageSink::clear() {
  ZMutexLocker lock(&m_lock);
  m_messages.clear();
}

// Removes the oldest match and leaves the others in place, so a test may take messages in a
// different order from their arrival. The timeout runs on real time, not on the manual clock, and
// the list is scanned at least once even when it is zero.
bool MessageSink::take(const std::function<bool(const ModuleMessage &)> &match, ModuleMessage *out,
                       int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    {
      // The lock is released before the sleep below; otherwise Dispatch could not add the awaited
      // message.
      ZMutexLocker lock(&m_lock);
      for (int i = 0; i < m_messages.size(); ++i) {
        if (!match(m_messages[i])) continue;
        if (out) *out = m_messages[i];
        m_messages.removeAt(i);
        return true;
      }
    }
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(2);
  }
}

simdev::DeviceDef NetbridgeDef(const std::string &name) {
  simdev::DeviceDef d = NetbridgeDevice(name, 4);
  d.p2pId = name + "-p2p";
  return d;
}

LoginWorld::LoginWorld() = default;

// The module goes first because it holds pointers to the sink, the clock and the services. The
// data manager is a process-wide instance, so it is destroyed explicitly, while the SDK manager
// and DDNS client are freed later as members.
LoginWorld::~LoginWorld() {
  destroyModule();
  m_sink.Stop();
  if (m_sim) m_sim->stop();
  CDataManager::destroyInstance();
}

// Stops at the first step that fails and writes the reason through `error`, which must not be
// null.
bool LoginWorld::start(const simdev::World &world, QString *error) {
  m_sim = std::make_unique<simdev::Simulator>(world);
  std::string e;
  if (!m_sim->start(true, &e)) {
    *error = QString::fromStdString(e);
    return false;
  }
  // The stand-ins find the directory and relay here, as its port is
  // ephemeral.
  qputenv("ZORV_SIMDEV_DIRECTORY",
          QByteArray::fromStdString(m_sim->directoryAddress() + ":" +
                                    std::to_string(m_sim->directoryPort())));

  // A program tree: bin/ with Dynlook, User/ with the DDNS server and the
  // administrator's catalogue holding only its root group.
  const QString bin = m_tree.path() + "/bin";
  const QString admin = m_tree.path() + "/User/admin";
  if (!QDir().mkpath(bin) || !QDir().mkpath(admin) ||
      !QFile::link(QStringLiteral(ZORV_RUN_DIR "/bin/libDynlook.so"), bin + "/libDynlook.so")) {
    *error = "cannot make the program tree";
    return false;
  }
  {
    // The inner scope matters: QSettings writes its file out at the latest when destroyed, so
    // Config.ini is on disk before LoadSettings() is called.
    QSettings ini(m_tree.path() + "/User/Config.ini", QSettings::IniFormat);
    ini.setValue("DDNS/ServerIP", QString::fromStdString(m_sim->directoryAddress()));
    ini.setValue("DDNS/ServerPort", int(m_sim->directoryPort()));
  }
  QFile data(admin + "/data.xml");
  if (!data.open(QIODevice::WriteOnly)) {
    *error = "cannot write data.xml";
    return false;
  }
  data.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<GlobalID ID=\"1\" />\n<OrgInfo>\n"
      "    <Org ID=\"1\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\" />\n</OrgInfo>\n"
      "<DeviceInfo />\n");
  data.close();

  m_ddns = std::make_unique<CDdnsClient>(bin);
  if (!m_ddns->LoadSettings()) {
    *error = "DDNS settings not read";
    return false;
  }
  m_sdk = std::make_unique<CSdkManager>(QStringLiteral(ZORV_RUN_DIR "/bin"));
  m_sdk->SetRelaySettingsProvider([] {
    RelayServerSettings relay;
    relay.address = "127.0.0.1";
    relay.loginName = "relay";  // the small world's relay account
    relay.password = "relay-test";
    relay.type = 3;
    return relay;
  });
  m_sdk->LoadAll();
  if (!m_sdk->GetNetSdk(kNetbridgeFac)) {
    *error = "the Netbridge adapter is not built";
    return false;
  }

  // Drops an instance left by an earlier world, so its devices do not carry over into this one.
  CDataManager::destroyInstance();
  m_dm = CDataManager::instance();
  m_dm->setProgramDir(bin);
  m_dm->setUserName("admin");
  m_dm->setUserFolder(admin);
  m_dm->loadAll();
  m_sink.Start(QThread::InheritPriority);
  return true;
}

// The mode picks the address: the bound one by default, "localhost" for a domain, empty for
// serial, and the p2pId, such as "cam-p2p" for a device "cam", for cloud modes. The returned id is
// what post() and isNotice() expect.
int LoginWorld::addDevice(const std::string &name, int mode, int fac) {
  const simdev::DeviceDef &def = device(name).def();
  DEVICE_INFO record;
  // Group 1 is the root group that start() wrote to data.xml.
  record.OrgID = 1;
  record.DevFac = fac;
  record.bIp = mode;
  record.Port = device(name).boundPort();
  std::string address = device(name).boundAddress();
  if (mode == kConnectDomain) address = "localhost";
  if (mode == kConnectSerial) address.clear();
  // This relies on the cloud modes having the highest values; any mode numbered above
  // kConnectCloud1 gets the cloud id too.
  if (mode >= kConnectCloud1) address = def.p2pId;
  CopyTextField(record.DevName, sizeof record.DevName, name.c_str());
  CopyTextField(record.Adress, sizeof record.Adress, address.c_str());
  CopyTextField(record.MAC, sizeof record.MAC, def.serial.c_str());
  CopyTextField(record.UserName, sizeof record.UserName, def.user.c_str());
  CopyTextField(record.PassWord, sizeof record.PassWord, def.password.c_str());
  record.TotalChannel = def.totalChannels();
  record.AlarmChannel = def.alarmInputs;
  return m_dm->addDevice(&record);
}

// The services are borrowed pointers and the world keeps the module, so the caller must not delete
// the result.
CLoginDeviceMdl *LoginWorld::createModule() {
  CLoginDeviceMdl::Services services;
  services.dataManager = m_dm;
  services.sdkManager = m_sdk.get();
  services.ddns = m_ddns.get();
  services.clock = &m_clock;
  m_module = std::make_unique<CLoginDeviceMdl>(&m_sink, services);
  m_module->Start(QThread::InheritPriority);
  // The retry and expiry workers, then the message worker, wait on the
  // clock before any test moves it.
  m_clock.waitForWaiters(3);
  return m_module.get();
}

// May be called repeatedly: the destructor calls it even when a test already has.
void LoginWorld::destroyModule() {
  if (!m_module) return;
  m_module->Stop();
  m_module.reset();
}

void LoginWorld::post(int code, int kind, int device, int handle, int reason) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = code;
  m.kind = kind;
  m.source = MODULE_UI;
  m.destination = MODULE_LOGIN;
  m.setIntAt(kDeviceIdOffset, device);
  m.setIntAt(44, handle);
  m.setIntAt(20, reason);
  // Only requests get an id, derived from the code: code 3 is sent with id 503.
  if (kind == MESSAGE_REQUEST) m.id = 500 + code;
  m_module->Post(&m);
}

bool LoginWorld::tick(int ms) { return m_clock.advanceAndSettle(ms); }

bool LoginWorld::isNotice(const ModuleMessage &m, int code, int device) const {
  return m.kind == MESSAGE_NOTICE && m.code == code && m.intAt(kDeviceIdOffset) == device;
}
