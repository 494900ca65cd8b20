// PTZ of the Hcbridge adapter: interface commands become HCNetSDK PTZ
// commands on the channel's live handle; cruise routes are read back into
// the engine's route records.
#include <cstring>

#include "hcbridgelog.h"
#include "sdkhikconnect.h"

namespace hcbridge {

namespace {
constexpr int kRoutes = 32;
constexpr int kRouteRecordBytes = 2372;
constexpr int kPointBytes = 37;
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
    auto *routes = static_cast<uint8_t *>(result);
    bool ok = false;
    for (int route = 1; route <= kRoutes; ++route) {
      HcCruiseRoute read;
      std::memset(&read, 0, sizeof read);
      ok = NET_DVR_GetPTZCruise(live, vendorChannel, route, &read) != 0;
      if (!ok || !routes) continue;
      uint8_t *record = routes + (route - 1) * kRouteRecordBytes;
      int points = 0;
      while (points < 32 && read.points[points].preset != 0) {
        uint8_t *p = record + 8 + kPointBytes * points;
        p[5] = static_cast<uint8_t>(points);
        p[6] = read.points[points].preset;
        p[7] = read.points[points].speed;
        p[8] = read.points[points].dwell;
        ++points;
      }
      if (points > 0) record[9] = static_cast<uint8_t>(route);
      record[10] = static_cast<uint8_t>(points);
    }
    return ok;
  }
  if (!param) return false;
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
