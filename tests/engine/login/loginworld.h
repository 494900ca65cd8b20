#pragma once
// What the login module's simulator tests share: a simulated world started
// in-process on ephemeral ports, the adapters bound from the staged SDK
// catalogue, a data manager whose catalogue holds the world's devices, a
// DDNS client pointed at the world's directory, a hand-driven clock, and a
// parent that records every message the module sends.
#include <QList>
#include <QMutex>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "cclock.h"
#include "clogindevicemdl.h"
#include "cprocessbase.h"
#include "simulator.h"

class CDataManager;
class CDdnsClient;
class CSdkManager;

// Stands in for the router: keeps what the module sends to it.
class MessageSink : public CProcessBase {
 public:
  MessageSink() : CProcessBase(this, true) {}
  ~MessageSink() override { Stop(); }
  int Dispatch(ModuleMessage *message) override;
  // A router's hand-over: a message `route` takes is not kept.
  void setRoute(std::function<bool(ModuleMessage *)> route);

  QList<ModuleMessage> messages() const;
  void clear();
  // Waits (bounded) until a kept message satisfies `match`; removes and
  // returns it. False when none came.
  bool take(const std::function<bool(const ModuleMessage &)> &match, ModuleMessage *out,
            int timeoutMs = 15000);

 private:
  mutable QMutex m_lock;
  QList<ModuleMessage> m_messages;
  std::function<bool(ModuleMessage *)> m_route;
};

constexpr int kNetbridgeFac = 0;

// A Netbridge device of the shared small world, with a cloud id of its own.
simdev::DeviceDef NetbridgeDef(const std::string &name);

class LoginWorld {
 public:
  LoginWorld();
  ~LoginWorld();

  bool start(const simdev::World &world, QString *error);
  // Files a catalogue device for the simulated device `name`, reached in
  // connect mode `mode` through the adapter of `fac`; its id.
  int addDevice(const std::string &name, int mode, int fac = kNetbridgeFac);
  CSdkManager *sdk() { return m_sdk.get(); }
  // The module with this world's services, its thread running.
  CLoginDeviceMdl *createModule();
  void destroyModule();

  CLoginDeviceMdl *module() { return m_module.get(); }
  MessageSink &sink() { return m_sink; }
  CManualClock &clock() { return m_clock; }
  CDataManager *dataManager() { return m_dm; }
  simdev::Simulator &sim() { return *m_sim; }
  simdev::Device &device(const std::string &name) { return *m_sim->device(name); }
  int loginCount(const std::string &name) { return int(device(name).logins().size()); }

  // Messages to the module, as the user interface posts them.
  void post(int code, int kind, int device, int handle = 0, int reason = 0);
  // One retry-worker pass: the clock moves on one period and every worker
  // it woke is waiting again.
  bool tick(int ms = CLoginDeviceMdl::kRetryPeriodMs);

  bool isNotice(const ModuleMessage &m, int code, int device) const;

 private:
  QTemporaryDir m_tree;
  std::unique_ptr<simdev::Simulator> m_sim;
  std::unique_ptr<CSdkManager> m_sdk;
  std::unique_ptr<CDdnsClient> m_ddns;
  CDataManager *m_dm = nullptr;
  CManualClock m_clock{1700000000000LL};
  MessageSink m_sink;
  std::unique_ptr<CLoginDeviceMdl> m_module;
};
