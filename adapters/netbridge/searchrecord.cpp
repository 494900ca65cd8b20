/*
 * Turns the bytes a LAN search returns into the engine's search entries: one function tells how
 * many whole answers they hold, the other translates a single answer.
 */
#include "searchrecord.h"

#include <arpa/inet.h>

#include <cstring>

#include "fixedtext.h"

namespace netbridge {

namespace {

constexpr char kSearchDefaultUser[] = "admin";
// Indexed by the answer's device type, so the order matters: type 1 gives DEVICE_KIND_ZUD, which
// is 4.
constexpr int32_t kKindOfVendorType[] = {DEVICE_KIND_DVR, DEVICE_KIND_ZUD, DEVICE_KIND_IPC,
                                         DEVICE_KIND_HVR, DEVICE_KIND_IVR, DEVICE_KIND_MVR};

}  // namespace

int32_t SearchRecordCount(int32_t bytes) {
  if (bytes <= 0) return 0;
  // The division drops an answer that was cut off at the end.
  const int32_t n = bytes / int32_t(sizeof(VendrilSearchRecord));
  return n > kVendrilSearchRecords ? kVendrilSearchRecords : n;
}

void FillSearchDeviceInfo(const VendrilSearchRecord &r, int32_t sdkId, SearchDeviceInfo *out) {
  if (r.deviceType >= 0 && r.deviceType < 6) out->deviceKind = kKindOfVendorType[r.deviceType];
  out->sdkId = sdkId;
  char text[INET_ADDRSTRLEN] = {};
  in_addr a;
  a.s_addr = r.address;  // already in network byte order
  inet_ntop(AF_INET, &a, text, sizeof text);
  adaptercommon::CopyText(out->address, text);
  adaptercommon::CopyText(out->displayText, text);
  // The serial field of the answer may lack its terminator.
  adaptercommon::CopyText(out->serial, adaptercommon::FieldText(r.serial).c_str());
  out->port = r.port;
  adaptercommon::CopyText(out->user, kSearchDefaultUser);
  memset(out->password, 0, sizeof out->password);
  // Copies 144 bytes, so an answer record must be at least that long.
  memcpy(out->vendor, &r, sizeof out->vendor);
}

}  // namespace netbridge
