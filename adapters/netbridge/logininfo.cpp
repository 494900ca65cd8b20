#include "logininfo.h"

#include <string>

#include "fixedtext.h"

namespace netbridge {

namespace {

// Counts above this are not believed: no device of the family has more
// channels, inputs or outputs, and the engine sizes its tables from them.
constexpr int32_t kMaxVendorCount = 256;

bool knownCount(int32_t value) {
  return value != kVendorUnknownCount && value >= 0 && value <= kMaxVendorCount;
}

int32_t boundedCount(int32_t value) { return knownCount(value) ? value : 0; }

}  // namespace

bool ReportsNoChannels(const VendrilDeviceInfo &device) {
  return device.analogChannels == 0 && device.ipChannels == 0;
}

int32_t DeviceKindOf(int32_t vendorType, const char *model, int modelSize) {
  int32_t kind;
  switch (vendorType) {
    case 1:
      kind = DEVICE_KIND_ZUD;
      break;
    case 2:
      kind = DEVICE_KIND_IPC;
      break;
    case 3:
      kind = DEVICE_KIND_HVR;
      break;
    default:
      kind = DEVICE_KIND_DVR;
      break;
  }
  if (model && modelSize > 0 &&
      adaptercommon::FieldText(model, static_cast<size_t>(modelSize)).find("ZT") !=
          std::string::npos)
    kind = DEVICE_KIND_ZT;
  return kind;
}

void FillLoginInfo(const VendrilDeviceInfo &device, int32_t vendorError, LoginDeviceInfo *info) {
  if (!info) return;
  if (vendorError == 1) info->capabilityFlag = 1;
  info->deviceKind = -1;
  const int32_t ip = boundedCount(device.ipChannels);
  if (knownCount(device.analogChannels)) {
    info->channelCount = device.analogChannels + ip;
    info->ipChannelCount = ip;
  }
  if (knownCount(device.alarmInputs)) info->alarmInCount = device.alarmInputs;
  if (knownCount(device.alarmOutputs)) info->alarmOutCount = device.alarmOutputs;
  info->audioCount = boundedCount(device.audioChannels);
  info->deviceValue20 = device.value304;
  info->deviceValue40 = device.value400;
  // The recorder family reports its IP channels as audio channels; the model
  // text test comes after and does not undo that.
  if (DeviceKindOf(device.deviceType, nullptr, 0) == DEVICE_KIND_ZUD) info->audioCount = ip;
  info->deviceKind = DeviceKindOf(device.deviceType, device.model, sizeof device.model);
  info->deviceValue36 = device.value396;
}

}  // namespace netbridge
