/*
 * Sets up a simulated device world around a login module and a decode channel pool, then lets a
 * test drive other modules against it by messages. A test calls start first, logs devices in with
 * addLoggedIn, and hands the result of services to the module it builds. Messages made by Body go
 * in through request, and what comes back is picked out of the login world's sink by code and
 * kind, or by id for replies.
 */
#include "liveworld.h"

#include <QElapsedTimer>
#include <QThread>

#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "clogindevicemdl.h"
#include "cplaybackmdl.h"
#include "ctokenregistry.h"
#include "netbridgeharness.h"
#include "newplayer.h"

simdev::DeviceDef HcbridgeDef(const std::string &name) {
  simdev::DeviceDef d = NetbridgeDevice(name, 4);
  d.family = simdev::Family::Hcbridge;
  d.type = "DVR";
  d.model = "HC-DVR";
  return d;
}

simdev::DeviceDef ModelbridgeDef(const std::string &name) {
  simdev::DeviceDef d = NetbridgeDevice(name, 4);
  d.family = simdev::Family::Modelbridge;
  d.type = "DVR";
  d.audioChannels = 1;
  return d;
}

LiveWorld::LiveWorld() = default;

LiveWorld::~LiveWorld() {
  // The login module goes first, while the pool still exists; the panes are members, so their
  // tokens can still be read in the loop below.
  m_login.destroyModule();
  m_pool.reset();
  for (auto &pane : m_panes) CTokenRegistry::instance()->Unregister(pane->token);
}

bool LiveWorld::start(const simdev::World &world, QString *error) {
  NewPlayer::GetInstance();
  if (!m_login.start(world, error)) return false;
  m_pool = std::make_unique<CDecodeChannelPool>();
  // The pool takes its SDK manager from the login world, so this has to follow a successful
  // m_login.start.
  m_pool->SetSdkManager(m_login.sdk());
  m_pool->SetClock(&m_login.clock());
  m_pool->Create(CDecodeChannelPool::kMaxChannels);
  STORAGE_CONFIG &storage = dm()->systemConfig().Storage;
  storage.HandleRecordPath = recordFolder();
  storage.PicturePath = pictureFolder();
  storage.HandlePackInterval = 5;
  storage.isCover = false;
  if (!m_login.createModule()) {
    *error = "no login module";
    return false;
  }
  return true;
}

int LiveWorld::addLoggedIn(const std::string &name, int fac) {
  const int id = m_login.addDevice(name, kConnectIp, fac);
  bool changed = false;
  if (m_login.module()->LoginDevice(id, &changed) != 0) return -1;
  // A zero return from LoginDevice is not enough: the stored login state must also be 2, otherwise
  // the caller gets -1 instead of the id.
  return dm()->getLoginState(id) == 2 ? id : -1;
}

MediaServices LiveWorld::services() {
  MediaServices s;
  s.dataManager = dm();
  s.sdkManager = m_login.sdk();
  s.pool = m_pool.get();
  s.clock = &m_login.clock();
  // The lambda reads fullFolder at each call, so a test can change it after the services are
  // handed out. It captures this, so the LiveWorld must outlive every copy. An empty fullFolder
  // turns the injected fault off.
  s.writeFault = [this](const QString &folder) {
    return !fullFolder.isEmpty() && folder == fullFolder ? fullFolderFault
                                                         : zplatform::folderWriteFault(folder);
  };
  return s;
}

LiveWorld::Pane &LiveWorld::newPane() {
  auto pane = std::make_unique<Pane>();
  pane->sink = std::make_unique<picturetest::FakeSink>();
  pane->token = CTokenRegistry::instance()->Register(pane->sink->Widget(), TOKEN_WIDGET);
  // The vector holds pointers, so the returned reference stays valid when later panes make it
  // grow.
  m_panes.push_back(std::move(pane));
  return *m_panes.back();
}

ModuleMessage LiveWorld::Body(int code, int kind, int device, int channel) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = code;
  m.kind = kind;
  m.source = MODULE_UI;
  m.destination = MODULE_REALPLAY;
  m.setIntAt(kDeviceIdOffset, device);
  m.setIntAt(16, channel);
  // The id follows from the code: code 12 gives 9012. Two requests with the same code therefore
  // share an id.
  if (kind == MESSAGE_REQUEST) m.id = 9000 + code;
  return m;
}

ModuleMessage LiveWorld::PlaybackDeviceLost(int device) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = CPlayBackMdl::kDeviceLostNotice;
  m.kind = MESSAGE_NOTICE;
  m.source = MODULE_LOGIC;
  m.destination = MODULE_PLAYBACK;
  m.setIntAt(kDeviceIdOffset, device);
  return m;
}

bool LiveWorld::take(int code, int kind, ModuleMessage *out, int timeoutMs) {
  return m_login.sink().take(
      [code, kind](const ModuleMessage &m) { return m.code == code && m.kind == kind; }, out,
      timeoutMs);
}

// A match is taken out of the sink even though the answer is then false.
bool LiveWorld::none(int code, int kind) { return !take(code, kind, nullptr, 0); }

int LiveWorld::request(CProcessBase *module, const ModuleMessage &m, ModuleMessage *reply) {
  ModuleMessage copy = m;
  // Post works on a copy, so m keeps the id and code that isReply compares.
  module->Post(&copy);
  ModuleMessage taken;
  const auto isReply = [&m](const ModuleMessage &r) {
    return r.kind == MESSAGE_REPLY && r.id == m.id && r.code == m.code;
  };
  if (!m_login.sink().take(isReply, &taken, 20000)) return 99;
  if (reply) *reply = taken;
  return taken.result;
}
