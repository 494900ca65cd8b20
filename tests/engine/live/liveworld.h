#pragma once
// What the live and talk module tests share: the login tests' simulated
// world (adapters from the staged catalogue, the Fenwyx player stand-in),
// a decode channel pool on that catalogue, devices of the three adapter
// families logged in through the login module, and panes without widgets.
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "filesizelimit.h"
#include "loginworld.h"
#include "mediaservices.h"
#include "picturetestutil.h"

class CDecodeChannelPool;

constexpr int kHcbridgeFac = 4;
constexpr int kModelbridgeFac = 13;

class LiveWorld {
 public:
  LiveWorld();
  ~LiveWorld();

  // Starts the world with `world`'s devices; records and pictures go to
  // folders of a temporary tree.
  bool start(const simdev::World &world, QString *error);
  // Files and logs in the simulated device `name` through adapter `fac`.
  int addLoggedIn(const std::string &name, int fac);
  MediaServices services();

  // A pane: its token for message bodies and its sink.
  struct Pane {
    std::unique_ptr<picturetest::FakeSink> sink;
    uint32_t token = 0;
  };
  Pane &newPane();

  // A body for the live module, as the user interface posts it.
  static ModuleMessage Body(int code, int kind, int device, int channel);
  // What the router passes on to the playback module when `device`'s login
  // is lost.
  static ModuleMessage PlaybackDeviceLost(int device);
  // The next message of the sink with this code (and kind), taken.
  bool take(int code, int kind, ModuleMessage *out, int timeoutMs = 20000);
  // Posts the request to `module` and waits for its reply; its result, 99
  // when no reply came. The reply itself goes to `reply` when given.
  int request(CProcessBase *module, const ModuleMessage &m, ModuleMessage *reply = nullptr);
  // No such message arrived (looked at once, after the module queue ran dry).
  bool none(int code, int kind);

  LoginWorld &login() { return m_login; }
  CDataManager *dm() { return m_login.dataManager(); }
  CDecodeChannelPool *pool() { return m_pool.get(); }
  CManualClock &clock() { return m_login.clock(); }
  QString recordFolder() const { return m_files.path() + "/records"; }
  QString pictureFolder() const { return m_files.path() + "/pictures"; }
  // A folder the injected disk reports full, or with the fault given (the
  // others are asked of the system).
  QString fullFolder;
  zplatform::WriteFault fullFolderFault = zplatform::WriteFault::NoSpace;

 private:
  LoginWorld m_login;
  QTemporaryDir m_files;
  std::unique_ptr<CDecodeChannelPool> m_pool;
  std::vector<std::unique_ptr<Pane>> m_panes;
};

// Every device family of the tests: a Netbridge, a Hcbridge and a
// Modelbridge device of 4 channels each.
simdev::World LiveWorldDevices();
simdev::DeviceDef HcbridgeDef(const std::string &name);
simdev::DeviceDef ModelbridgeDef(const std::string &name);
