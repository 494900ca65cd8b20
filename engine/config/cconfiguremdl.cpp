/*
 * Carries out configuration and PTZ requests on the module's thread. Handle picks the handler by
 * code; a non-zero result still has to be answered, by the base class or, for a parked request, by
 * OnResponse. When a device must be logged in first, LoginFirst parks the request and sends a
 * login request, and OnResponse later takes the parked one back and runs Handle again with
 * afterLogin set.
 */
#include "cconfiguremdl.h"

#include <QLoggingCategory>
#include <cstring>

#include "cdatamanager.h"
#include "cmythread.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "ptzresults.h"

Q_LOGGING_CATEGORY(lcConfigure, "zorv.engine.configure", QtInfoMsg)

namespace {
constexpr int kLoginStateOut = 0;
// The error word a second-session login starts from.
constexpr int32_t kSecondLoginErrorPreset = 65537;
constexpr uint8_t kSecondSessionMode = 3;
}  // namespace

CConfigureMdl::CConfigureMdl(CProcessBase *parent) : CConfigureMdl(parent, Services()) {}

CConfigureMdl::CConfigureMdl(CProcessBase *parent, const Services &services)
    : CProcessBase(parent, false),
      m_dataManager(services.dataManager ? services.dataManager : CDataManager::instance()),
      m_sdkManager(services.sdkManager ? services.sdkManager : CSdkManager::GetInstance()) {}

CConfigureMdl::~CConfigureMdl() {
  for (CMyThread *&worker : m_searchWorkers) {
    if (!worker) continue;
    // The thread must have ended before its object is deleted.
    worker->wait();
    delete worker;
    worker = nullptr;
  }
}

CNetSdkInterface *CConfigureMdl::AdapterOf(int fac) const { return m_sdkManager->GetNetSdk(fac); }

int CConfigureMdl::Reply(const ModuleMessage *request, int result) {
  ModuleMessage reply;
  MakeReply(request, &reply, result);
  // Goes to the router, which forwards it to the request's source. Returning 0 afterwards keeps
  // HandleByKind from building a second reply.
  Send(&reply);
  return 0;
}

// The second handle is kept in the device record and reused by later calls. A failed login leaves
// it 0, which is returned as it is, without falling back to the login handle, and the next call
// tries again.
int CConfigureMdl::ConfigSession(DEVICE_INFO *device, CNetSdkInterface *adapter) {
  if (!device->DevFlag || device->bIp != kSecondSessionMode) return device->LoginHandle;
  if (device->SecondHandle == 0) {
    LoginDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    int32_t error = kSecondLoginErrorPreset;
    // One zeroed byte longer than the field, so an address that fills the field completely still
    // ends in a terminator.
    char address[sizeof device->Adress + 1] = {};
    std::memcpy(address, device->Adress, sizeof device->Adress);
    device->SecondHandle = adapter->LoginDevice(address, device->Port, device->UserName,
                                                device->PassWord, &info, &error, LOGIN_KIND_DIRECT);
    if (device->SecondHandle == 0)
      qCInfo(lcConfigure) << "second session login failed for device" << device->ID << error;
  }
  return device->SecondHandle;
}

bool CConfigureMdl::LoginFirst(const ModuleMessage *request) {
  if (m_dataManager->getLoginState(request->intAt(kDeviceIdOffset)) != kLoginStateOut) return false;
  // The copy carries the device id along to the login module. The parked original keeps its own id
  // and source, so the final reply still reaches whoever asked.
  ModuleMessage login = *request;
  login.code = BUS_LOGIN_DEVICE;
  login.kind = MESSAGE_REQUEST;
  login.result = 0;
  login.source = MODULE_CONFIGURE;
  login.destination = MODULE_LOGIN;
  // Must be set before Send, which stores the copy that OnResponse reads the number from.
  login.setIntAt(kParkNumberOffset, ParkRequest(request));
  Send(&login);
  return true;
}

int CConfigureMdl::OnRequest(ModuleMessage *message) { return Handle(message, false); }

// Translates only -1; success and other failure results pass through unchanged.
int CConfigureMdl::AwayOr(const ModuleMessage *request, int result) const {
  return result == -1 ? RefusalOf(request) : result;
}

// Only 261 and 272, the requests that may be parked, are told whether a login was already made. A
// code without a case, such as 266, returns -1, which becomes the result of its reply.
int CConfigureMdl::Handle(ModuleMessage *message, bool afterLogin) {
  switch (message->code) {
    case 252:
    case 253:
    case 254:
    case 255:
    case 256:
    case 257:
    case 258:
      return HandlePtzSetup(message);
    case 259:
    case 260:
      return AwayOr(message, HandlePtzMove(message));
    case 261:
      return AwayOr(message, HandlePtzOther(message, afterLogin));
    case 262:
    case 263:
      return HandleConfigBlock(message);
    case 264:
    case 265:
      return HandleChannelNames(message);
    case 267:
    case 268:
      return HandleDecoderTour(message);
    case 269:
      return HandleLinkCamera(message);
    case 270:
    case 271:
      return HandleDivision(message);
    case 272:
      return HandleChannelPage(message, afterLogin);
    case 273:
      return HandleAlarmOutput(message);
    case 274:
    case 275:
      return HandleSearchedNetwork(message);
    default:
      return -1;
  }
}

// Notices get no reply, and HandleByKind ignores the value returned here.
int CConfigureMdl::OnNotice(ModuleMessage *message) {
  switch (message->code) {
    case 276:
      HandleMouseClick(message);
      return 0;
    case 277:
      HandleSyncTime(message);
      return 0;
    case 278:
      return SearchDevices(message);
    default:
      return -1;
  }
}

int CConfigureMdl::OnResponse(ModuleMessage *reply, ModuleMessage *request) {
  if (request->code != BUS_LOGIN_DEVICE) return 0;
  ModuleMessage parked;
  if (TakeParkedRequest(request->intAt(kParkNumberOffset), &parked) != 0) return 0;
  // Login results 0 and 1 both let the parked request go on; with any other, such as -1, it is
  // answered as offline without being handled.
  if (reply->result != 0 && reply->result != 1) return Reply(&parked, kResultDeviceOffline);
  const int result = Handle(&parked, true);
  // The parked request does not come through HandleByKind here, so its failure must be answered at
  // this point or the sender would get no reply.
  if (result != 0) Reply(&parked, result);
  return 0;
}
