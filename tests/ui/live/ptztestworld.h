#pragma once
// What the side panel's tests share: the handle fixture's catalogue, a
// host that keeps every posted body, and live windows set up the way the
// live handle leaves them after an open.
#include <QTimer>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <thread>

#include "cdatamanager.h"
#include "crealplayhandle.h"
#include "handlefixture.h"
#include "tipsdlg.h"

namespace ptztest {

class World {
 public:
  World() {
    ok = fixture.start();
    fixture.resetWindows();
    CRealPlayHandle::GetInstance()->SetHost(&host);
    fixture.context->m_activeLiveWnd = 0;
    fixture.context->m_runState = APP_RUN_STATE();
  }
  ~World() {
    CRealPlayHandle::GetInstance()->SetHost(nullptr);
    fixture.resetWindows();
  }

  // A logged-in camera of manufacturer `fac`.
  int device(int fac, const char *name = "cam") {
    const int id = fixture.addDevice(name, 4, 7);
    DEVICE_INFO *d = fixture.dm->getDevice(id);
    d->DevFac = fac;
    ReleaseDevice(d);
    return id;
  }

  void showLive(int window, int device, int channel) {
    CPlayWndInfo *w = fixture.context->liveWndInfo(window);
    CPlayWndInfo::Guard guard(w);
    w->nState = 1;
    w->nPlayStatus = 1;
    w->lDevID = device;
    w->nChannel = channel;
  }

  // A user without the rights of the administrator.
  void logInAsOperator() { fixture.dm->setUserName(QStringLiteral("operator")); }

  QList<ModuleMessage> posted(int code) const { return host.of(code); }

  HandleFixture fixture;
  RecordingHost host;
  bool ok = false;
};

inline PTZ_POINT Point(int preset, const char *name, int speed = 0, int stay = 0, int index = 0) {
  PTZ_POINT p;
  std::memset(&p, 0, sizeof p);
  p.byPresetNo = uint8_t(preset);
  p.byParam1 = uint8_t(speed);
  p.byParam2 = uint8_t(stay);
  p.byReserved = uint8_t(index);
  std::strncpy(p.szName, name, sizeof p.szName - 1);
  return p;
}

// Caches the channel's presets, in the order given.
inline void CachePresets(int device, int channel, std::initializer_list<PTZ_POINT> points) {
  auto list = std::make_unique<PTZ_PRESET_LIST>();
  std::memset(list.get(), 0, sizeof *list);
  for (const PTZ_POINT &p : points) list->points[list->nCount++] = p;
  CDataManager::instance()->setPresetList(CDataManager::channelKey(device, channel), *list);
}

// Request 261 with PTZ code `command` for the channel.
inline ModuleMessage PtzOther(int command, int device, int channel) {
  ModuleMessage request;
  ClearModuleMessage(&request);
  request.code = 261;
  request.setIntAt(20, command);
  request.setIntAt(16, channel);
  request.setIntAt(kDeviceIdOffset, device);
  return request;
}

inline void AddCruisePoint(const QString &key, int cruise, const PTZ_POINT &point) {
  PTZ_CRUISE_POINT_REQ req;
  std::memset(&req, 0, sizeof req);
  req.wCruiseNo = uint16_t(cruise);
  req.point = point;
  CDataManager::instance()->addCruisePoint(key, req);
}

inline ModuleMessage Reply(const ModuleMessage &request, int result = 0) {
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = result;
  return reply;
}

// Runs `call` on a thread of its own, as the main window's dispatch does.
template <typename Call>
void OnDispatchThread(Call call) {
  std::thread dispatch(call);
  dispatch.join();
}

}  // namespace ptztest
