// PTZ of the Hcbridge adapter: interface commands become HCNetSDK PTZ
// commands on the channel's live handle; cruise routes are read back into
// the engine's cruise block (the head and records of kvarapi.h).
#include <cstring>

#include "hcbridgelog.h"
#include "sdkhikconnect.h"

namespace hcbridge {

namespace {
constexpr int kRoutePoints = 32;  // points of a vendor cruise route
static_assert(kRoutePoints <= kMaxCruisePoints, "a route fits one cruise record");

bool FitsRouteByte(int32_t value) { return value >= 0 && value <= 255; }

// Appends a route that has points to the engine's cruise block as its next
// record and counts it in the head. A route's points end at the first unused
// one: a point after a gap could not be kept at its index by the next "add".
void AppendRoute(uint8_t *block, int route, const HcCruiseRoute &read) {
  int points = 0;
  while (points < kRoutePoints && read.points[points].preset != 0) ++points;
  if (points == 0) return;
  PTZ_CRUISE_LIST_HEAD head;
  std::memcpy(&head, block, sizeof head);
  PTZ_CRUISE record;
  std::memset(&record, 0, sizeof record);
  record.byCruiseNo = static_cast<uint8_t>(route);
  record.byPointCount = static_cast<uint8_t>(points);
  for (int i = 0; i < points; ++i) {
    PTZ_POINT &p = record.points[i];
    p.byReserved = static_cast<uint8_t>(i);
    p.byPresetNo = read.points[i].preset;
    p.byParam1 = read.points[i].speed;
    p.byParam2 = read.points[i].dwell;
  }
  std::memcpy(block + sizeof head + head.nCount * sizeof record, &record, sizeof record);
  ++head.nCount;
  std::memcpy(block, &head, sizeof head);
}
}  // namespace

bool SDKHIKConnect::SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param,
                                void *result) {
  qCDebug(lcHcbridge, "PtzCmdCtrl-----------%d", command);
  int32_t vendorLogin = 0;
  if (!m_pool.ToVendor(login, &vendorLogin)) return false;
  int32_t live = 0;
  int32_t vendorChannel = channel;
  {
    QMutexLocker lock(&m_loginMutex);
    auto it = m_logins.find(vendorLogin);
    if (it == m_logins.end()) return false;
    if (channel >= 0 && channel < 64) live = it->second->liveHandles[channel];
    if (!VendorChannel(it->second->facts, channel, &vendorChannel)) vendorChannel = channel;
  }
  if (command == PTZ_READ_CRUISE) {
    // The block the engine's cache reads: a head whose count the records
    // follow. Every route must answer: a route left out would read as
    // empty, and its next "add" would overwrite the device's first point.
    auto *block = static_cast<uint8_t *>(result);
    if (!block) return false;
    PTZ_CRUISE_LIST_HEAD head;
    std::memcpy(&head, block, sizeof head);
    head.nCount = 0;
    std::memcpy(block, &head, sizeof head);
    for (int route = 1; route <= kMaxCruises; ++route) {
      HcCruiseRoute read;
      std::memset(&read, 0, sizeof read);
      if (!NET_DVR_GetPTZCruise(live, vendorChannel, route, &read)) {
        qCDebug(lcHcbridge, "cruise route %d not read: %u", route, NET_DVR_GetLastError());
        return false;
      }
      AppendRoute(block, route, read);
    }
    return true;
  }
  if (!param) return false;
  if (command == PTZ_CLEAR_CRUISE) {
    // The vendor has no "clear route": its points are deleted one by one,
    // the last first, so that none moves up to a place already cleared.
    if (param->route < 1 || param->route > kMaxCruises) return false;
    const uint8_t route = static_cast<uint8_t>(param->route);
    HcCruiseRoute read;
    std::memset(&read, 0, sizeof read);
    if (!NET_DVR_GetPTZCruise(live, vendorChannel, route, &read)) return false;
    int last = kRoutePoints;
    while (last > 0 && read.points[last - 1].preset == 0) --last;
    for (int point = last; point >= 1; --point)
      if (!NET_DVR_PTZCruise(live, HCNET_CLE_PRE_SEQ, route, static_cast<uint8_t>(point),
                             read.points[point - 1].preset))
        return false;
    return true;
  }
  const int32_t vendor = PtzVendorCommand(command, param->route, &param->stop);
  if (vendor < 0) return false;
  const uint32_t cmd = static_cast<uint32_t>(vendor);
  const uint32_t stop = param->stop;
  if ((cmd >= 2 && cmd <= 7) || (cmd >= 11 && cmd <= 29)) {
    const bool ok = NET_DVR_PTZControlWithSpeed(live, cmd, stop, PtzVendorSpeed(param->speed)) != 0;
    if (!ok) qCDebug(lcHcbridge, "lError %u", NET_DVR_GetLastError());
    return ok;
  }
  if (cmd >= HCNET_STA_MEM_CRUISE && cmd <= HCNET_RUN_CRUISE) {
    if (cmd == HCNET_RUN_CRUISE && stop == 1)
      return NET_DVR_PTZControl(live, HCNET_TILT_UP, 1) != 0;
    return NET_DVR_PTZTrack(live, cmd) != 0;
  }
  if (cmd == HCNET_GOTO_PRESET || cmd == HCNET_SET_PRESET || cmd == HCNET_CLEAR_PRESET)
    return NET_DVR_PTZPreset(live, cmd, static_cast<uint32_t>(param->speed)) != 0;
  const uint8_t route = static_cast<uint8_t>(param->route);
  const uint8_t point = static_cast<uint8_t>(param->pointIndex + 1);
  const uint16_t preset = static_cast<uint16_t>(param->speed);
  if (cmd == HCNET_FILL_PRE_SEQ) {
    // A route keeps a point's dwell time and speed in a byte each: a point
    // asking for more is refused whole, not kept with another value.
    if (!FitsRouteByte(param->dwellTime) || !FitsRouteByte(param->cruiseSpeed)) return false;
    if (!NET_DVR_PTZCruise(live, HCNET_FILL_PRE_SEQ, route, point, preset)) return false;
    NET_DVR_PTZCruise(live, HCNET_SET_SEQ_DWELL, route, point,
                      static_cast<uint16_t>(param->dwellTime));
    return NET_DVR_PTZCruise(live, HCNET_SET_SEQ_SPEED, route, point,
                             static_cast<uint16_t>(param->cruiseSpeed)) != 0;
  }
  if (cmd == HCNET_CLE_PRE_SEQ)
    return NET_DVR_PTZCruise(live, HCNET_CLE_PRE_SEQ, route, point, preset) != 0;
  if (cmd == HCNET_RUN_SEQ)
    return NET_DVR_PTZCruise(live, stop == 0 ? HCNET_RUN_SEQ : HCNET_STOP_SEQ, route, 0, 0) != 0;
  return false;
}

}  // namespace hcbridge
