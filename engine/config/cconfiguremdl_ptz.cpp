// PTZ set-up (252-258), movement (259, 260) and the other PTZ commands (261).
#include <QLoggingCategory>
#include <cstring>
#include <iterator>
#include <list>
#include <vector>

#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cnetsdkinterface.h"
#include "loginstates.h"
#include "ptzrecords.h"
#include "ptzresults.h"

Q_DECLARE_LOGGING_CATEGORY(lcConfigure)

namespace {

// Whether the cached point at `place` (from 0) of the cruise visits `preset`.
bool HoldsPresetAt(CDataManager *cache, const QString &key, int cruise, int place, int preset) {
  std::list<PTZ_POINT> points;
  if (place < 0 || place >= cache->getCruisePoints(key, cruise, points)) return false;
  return std::next(points.begin(), place)->byPresetNo == uint8_t(preset);
}

}  // namespace

int CConfigureMdl::HandlePtzSetup(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return -1;
  // A device that is away is told as such, not as one that refused.
  if (IsAway(*device.get())) return kResultDeviceOffline;
  const int login = device->LoginHandle;
  const int channel = message->intAt(16);
  const QString key = CDataManager::channelKey(device->ID, channel);

  PtzParam param;
  std::memset(&param, 0, sizeof param);
  switch (message->code) {
    case 252: {
      PTZ_PRESET_LIST block;
      std::memset(&block, 0, sizeof block);
      param.reserved21[0] = 1;
      if (!adapter->SendPtzCtrl(login, channel, PTZ_READ_PRESETS, &param, &block, 1, 0))
        return RefusalOf(message);
      m_dataManager->setPresetList(key, block);
      break;
    }
    case 253: {
      const PTZ_POINT point = PresetRecord(*message);
      PTZ_POINT sent = point;
      param.speed = message->intAt(44);
      if (!adapter->SendPtzCtrl(login, channel, PTZ_SET_PRESET, &param, &sent, 1, 0))
        return RefusalOf(message);
      m_dataManager->putPreset(key, point);
      break;
    }
    case 254: {
      param.speed = message->intAt(44);
      if (!adapter->SendPtzCtrl(login, channel, PTZ_CLEAR_PRESET, &param, nullptr, 1, 0))
        return RefusalOf(message);
      PTZ_POINT point;
      std::memset(&point, 0, sizeof point);
      point.byPresetNo = uint8_t(param.speed);
      m_dataManager->deletePreset(key, point);
      m_dataManager->removePresetFromCruises(key, point);
      break;
    }
    case 255:
      if (!ReadCruises(adapter, login, channel, key)) return RefusalOf(message);
      break;
    case 256: {
      param.route = message->intAt(20);
      param.speed = message->intAt(24);
      param.dwellTime = message->intAt(44);
      param.cruiseSpeed = message->intAt(48);
      param.pointIndex = message->intAt(52);
      // The point goes after the last one the camera holds, not after the
      // last one the dialog listed: another client may have changed the
      // cruise since, and a place past the end leaves empty points before
      // it, one inside it overwrites a point.
      if (ReadCruises(adapter, login, channel, key)) {
        std::list<PTZ_POINT> held;
        param.pointIndex = m_dataManager->getCruisePoints(key, param.route, held);
      }
      const bool done =
          adapter->SendPtzCtrl(login, channel, PTZ_ADD_CRUISE_POINT, &param, nullptr, 1, 0);
      // What the device holds now, accepted or not, is what the cache shows:
      // its numbering, and a point it took only in part.
      if (ReadCruises(adapter, login, channel, key))
        return Reply(message, done ? 0 : kResultRefusedReadBack);
      if (!done) return RefusalOf(message);
      PTZ_CRUISE_POINT_REQ req = CruisePointRequest(channel, param.route);
      req.point.byReserved = uint8_t(param.pointIndex);
      req.point.byPresetNo = uint8_t(param.speed);
      req.point.byParam1 = uint8_t(param.cruiseSpeed);
      req.point.byParam2 = uint8_t(param.dwellTime);
      m_dataManager->addCruisePoint(key, req);
      break;
    }
    case 257:
      return DeleteCruisePoint(message, adapter, login, channel, key);
    case 258: {
      param.route = message->intAt(20);
      const bool done =
          adapter->SendPtzCtrl(login, channel, PTZ_CLEAR_CRUISE, &param, nullptr, 1, 0);
      if (ReadCruises(adapter, login, channel, key))
        return Reply(message, done ? 0 : kResultRefusedReadBack);
      if (!done) return RefusalOf(message);
      m_dataManager->deleteCruise(key, param.route);
      break;
    }
    default:
      return -1;
  }
  return Reply(message, 0);
}

int CConfigureMdl::DeleteCruisePoint(ModuleMessage *message, CNetSdkInterface *adapter, int login,
                                     int channel, const QString &key) {
  PtzParam param;
  std::memset(&param, 0, sizeof param);
  param.route = message->intAt(20);
  param.speed = message->intAt(24);
  param.pointIndex = message->intAt(52);
  // The list the point was chosen from may be stale: another client may
  // have changed the cruise since. A camera deletes by place, so the place
  // is where it holds the point now, read first; the reply carries it.
  bool unconfirmed = false;
  if (ReadCruises(adapter, login, channel, key)) {
    std::list<PTZ_POINT> held;
    m_dataManager->getCruisePoints(key, param.route, held);
    param.pointIndex = HeldPlaceOf(held, ChosenPointOf(*message));
    if (param.pointIndex < 0) return Reply(message, kResultPointNotHeld);
    message->setIntAt(52, param.pointIndex);
  } else if (m_cruisesRead.contains(key)) {
    // Read before, not now: where the point is now is not known, and the
    // place from the list may hold another point. Nothing is sent.
    const int away = RefusalOf(message);
    return away == kResultDeviceOffline ? away : kResultCruisesUnread;
  } else {
    // A camera that cannot list its cruises: what this client added since
    // it started is all that is known of them. A point it does not know
    // may still be the camera's (added before, or by another client), so
    // the delete goes, and the reply says that it could not be checked.
    std::list<PTZ_POINT> known;
    m_dataManager->getCruisePoints(key, param.route, known);
    unconfirmed = HeldPlaceOf(known, ChosenPointOf(*message)) < 0;
  }
  // The point's place (from 1) rides in the dwell field, which a delete
  // leaves unused otherwise: a camera that deletes by preset tells by it
  // which of two points visiting the same preset goes.
  param.dwellTime = param.pointIndex + 1;
  const bool done =
      adapter->SendPtzCtrl(login, channel, PTZ_DEL_CRUISE_POINT, &param, nullptr, 1, 0);
  // A device that can be read back decides which point went and how the
  // others are numbered now.
  if (ReadCruises(adapter, login, channel, key))
    return Reply(message, done ? 0 : kResultRefusedReadBack);
  if (!done) return RefusalOf(message);
  PTZ_CRUISE_POINT_REQ req = CruisePointRequest(channel, param.route);
  if (const PTZ_POINT *cached = m_dataManager->findPreset(key, param.speed))
    req.point = *cached;
  else
    req.point.byPresetNo = uint8_t(param.speed);
  // The cache drops the point the camera dropped: the one at that place
  // when it holds the preset, otherwise the first one that does.
  m_dataManager->removeCruisePoint(
      key, req,
      HoldsPresetAt(m_dataManager, key, param.route, param.pointIndex, param.speed)
          ? param.pointIndex
          : -1);
  return Reply(message, unconfirmed ? kResultPointUnconfirmed : 0);
}

bool CConfigureMdl::ReadCruises(CNetSdkInterface *adapter, int login, int channel,
                                const QString &key) {
  std::vector<uint8_t> block(kCruiseBlockBytes, 0);
  PtzParam param;
  std::memset(&param, 0, sizeof param);
  param.reserved21[0] = 1;
  if (!adapter->SendPtzCtrl(login, channel, PTZ_READ_CRUISE, &param, block.data(), 1, 0))
    return false;
  m_dataManager->setCruiseList(key, block.data(), block.size());
  m_cruisesRead.insert(key);
  return true;
}

bool CConfigureMdl::IsAway(const DEVICE_INFO &device) const {
  return device.LoginHandle == 0 || m_dataManager->getLoginState(device.ID) != kLoggedIn;
}

int CConfigureMdl::RefusalOf(const ModuleMessage *message) const {
  // The device may have gone while the request was on its way.
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  return device.get() && IsAway(*device.get()) ? kResultDeviceOffline : -1;
}

int CConfigureMdl::HandlePtzMove(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  const int login = device->LoginHandle;
  if (!adapter || login == 0) return -1;
  const int channel = message->intAt(16);
  const int command = message->intAt(20);
  PtzParam param;
  std::memset(&param, 0, sizeof param);
  param.speed = message->intAt(24);
  param.stop = uint8_t(message->intAt(48) != 0);
  if (message->code == 259) {
    param.route = param.speed;
    qCDebug(lcConfigure, "HandlePtzDirection-----loginID:%d,nChannel:%d,nDirection:%d,bStop:%d",
            login, channel, command, int(param.stop));
  }
  if (!adapter->SendPtzCtrl(login, channel, command, &param, nullptr, 0, 0)) return -1;
  // A move ends a pattern the camera runs: the cached run state, which the
  // pad's toggles show, follows it.
  const QString key = CDataManager::channelKey(device->ID, channel);
  int32_t values[4] = {};
  if (m_dataManager->getPtzState(key, values) == 0) {
    const int after = PtzStateAfterMove(values[0]);
    if (after != values[0]) {
      values[0] = after;
      m_dataManager->setPtzState(key, values);
    }
  }
  return Reply(message, 0);
}

int CConfigureMdl::HandlePtzOther(ModuleMessage *message, bool afterLogin) {
  if (!afterLogin && LoginFirst(message)) return 0;
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  const int login = device->LoginHandle;
  if (!adapter || login == 0) return -1;
  const int channel = message->intAt(16);
  const int command = message->intAt(20);
  const bool stop = message->intAt(48) != 0;
  const PtzParam param = OtherCommandParam(command, message->intAt(24), stop);
  PtzParam sent = param;
  if (!adapter->SendPtzCtrl(login, channel, command, &sent, nullptr, 0, 0)) return -1;

  int state = 0;
  if (PtzStateAfter(command, stop, &state)) {
    const QString key = CDataManager::channelKey(device->ID, channel);
    int32_t values[4] = {};
    m_dataManager->getPtzState(key, values);
    values[0] = state;
    values[2] = device->ID;
    m_dataManager->setPtzState(key, values);
  }
  return Reply(message, 0);
}
