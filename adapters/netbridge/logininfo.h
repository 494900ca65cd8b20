#pragma once
// Filling the engine's LoginDeviceInfo from the device information Vendril
// returns at login.
#include <cstdint>

#include "kvarapi.h"
#include "vendril.h"

namespace netbridge {

// Vendor value of a count the device does not know.
constexpr int32_t kVendorUnknownCount = 255;

// True when the device reports neither analog nor IP channels, which makes
// the login fail.
bool ReportsNoChannels(const VendrilDeviceInfo &device);

// Writes what the device reports into `info`; counts of 255 (unknown), and
// counts no device can have, leave the engine's pre-filled values in place.
// `vendorError` is Vendril's error out-value of the login.
void FillLoginInfo(const VendrilDeviceInfo &device, int32_t vendorError, LoginDeviceInfo *info);

// DeviceKind of the vendor device type and model text.
int32_t DeviceKindOf(int32_t vendorType, const char *model, int modelSize);

}  // namespace netbridge
