#pragma once
// Configuration and PTZ module (module 4, codes 252-278): PTZ set-up and
// movement, reads and writes of device configuration blocks, channel names,
// TV-wall decoder tours and screen division, alarm outputs, network changes
// of searched devices, clicks on the video, the daily clock synchronisation
// and the LAN device search (cconfiguremdl_search.cpp).
//
// Requests that need a logged-in device (261, 272) are parked while the
// login module logs the device in, and handled again on its reply; a failed
// login answers them kResultDeviceOffline, as does a failed PTZ request
// while its device is not connected. Caller buffers (262, 263, 267, 268)
// arrive as registry tokens and are filled or read on this thread before the
// reply.
#include <QSet>
#include <QString>
#include <array>

#include "cdeviceref.h"
#include "cprocessbase.h"
#include "searchjob.h"

class CDataManager;
class CMyThread;
class CNetSdkInterface;
class CSdkManager;
struct DEVICE_INFO;

class CConfigureMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_CONFIGURE;
  static constexpr int kSearchSlots = 10;
  static constexpr int kSearchAllCode = 15;
  static constexpr int kSearchWaitMs = 5000;
  static constexpr int kConfigWaitMs = 1000;

  // What the module works with; null members take the process-wide ones.
  struct Services {
    CDataManager *dataManager = nullptr;
    CSdkManager *sdkManager = nullptr;
  };

  explicit CConfigureMdl(CProcessBase *parent);
  CConfigureMdl(CProcessBase *parent, const Services &services);
  // Waits for every search worker that still runs.
  ~CConfigureMdl() override;

  int OnRequest(ModuleMessage *message) override;
  int OnNotice(ModuleMessage *message) override;
  int OnResponse(ModuleMessage *reply, ModuleMessage *request) override;

  // LAN search (notice 278) and the body of each search worker.
  int SearchDevices(ModuleMessage *notice);
  static int SearchWorker(void *job);

 private:
  using DeviceRef = CDeviceRef;

  // Sends the reply of `request` with `result`; 0, so handlers can return it.
  int Reply(const ModuleMessage *request, int result);
  CNetSdkInterface *AdapterOf(int fac) const;
  // The handle configuration calls use: a direct second login for cloud
  // devices that offer one (made here when missing), else the login handle.
  int ConfigSession(DEVICE_INFO *device, CNetSdkInterface *adapter);
  // Parks the request and asks the login module for a login; true when it
  // was parked (the reply comes later).
  bool LoginFirst(const ModuleMessage *request);
  int Handle(ModuleMessage *message, bool afterLogin);
  // `result` of a PTZ request, or kResultDeviceOffline when it was refused
  // while its device is not connected: the operator hears "not connected",
  // not "refused".
  int AwayOr(const ModuleMessage *request, int result) const;

  // PTZ (cconfiguremdl_ptz.cpp).
  int HandlePtzSetup(ModuleMessage *message);
  // Reads the channel's cruises from the device into the PTZ cache; false
  // (the cache left as it was) when the adapter cannot read them.
  bool ReadCruises(CNetSdkInterface *adapter, int login, int channel, const QString &key);
  // Request 257: the chosen point is deleted where the device holds it now.
  int DeleteCruisePoint(ModuleMessage *message, CNetSdkInterface *adapter, int login, int channel,
                        const QString &key);
  // Not logged in (never, or the connection was lost).
  bool IsAway(const DEVICE_INFO &device) const;
  // The failure a refused PTZ request is answered with: "away" when the
  // device is, else -1.
  int RefusalOf(const ModuleMessage *message) const;
  int HandlePtzMove(ModuleMessage *message);
  int HandlePtzOther(ModuleMessage *message, bool afterLogin);

  // Configuration blocks and decoders (cconfiguremdl_config.cpp).
  int HandleConfigBlock(ModuleMessage *message);
  int HandleChannelNames(ModuleMessage *message);
  int HandleDecoderTour(ModuleMessage *message);
  int HandleLinkCamera(ModuleMessage *message);
  int HandleDivision(ModuleMessage *message);
  int HandleChannelPage(ModuleMessage *message, bool afterLogin);
  int HandleAlarmOutput(ModuleMessage *message);
  int HandleSearchedNetwork(ModuleMessage *message);
  void HandleMouseClick(ModuleMessage *message);
  void HandleSyncTime(ModuleMessage *message);

  // Search slots (cconfiguremdl_search.cpp).
  int StartSearch(CNetSdkInterface *adapter, int *slot);
  void WaitSlot(int slot);
  void SendSearchNotice(int result, int expected, int code);

  CDataManager *m_dataManager;
  CSdkManager *m_sdkManager;
  std::array<CMyThread *, kSearchSlots> m_searchWorkers{};
  std::array<SearchJob, kSearchSlots> m_searchJobs{};
  int m_nextSlot = 0;  // slot numbers taken by the current search
  // Channel keys whose cruises the device has let be read (module thread only).
  QSet<QString> m_cruisesRead;
};
