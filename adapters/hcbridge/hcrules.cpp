/*
 * Translates between the engine's numbers and the vendor SDK's with functions that keep no state.
 * Device types become kinds by ranges, with DVR as the fallback, and channels are renumbered from
 * the facts of the login reply. Alarm buffers are copied out into a kind and a fixed channel
 * array. PTZ commands go through one switch that can also force the stop flag, and record types
 * have a switch for each direction.
 */
#include "hcrules.h"

#include <cstring>

#include "hcnetsdk.h"

namespace hcbridge {

int32_t LoginDeviceKind(uint8_t t) {
  if (t == 20 || (t >= 27 && t <= 29)) return DEVICE_KIND_ZUD;
  if (t >= 30 && t <= 69) return DEVICE_KIND_IPC;
  return DEVICE_KIND_DVR;
}

// The split of LoginDeviceKind plus two ranges above 255, which the single type byte of a login
// reply cannot carry.
int32_t SearchDeviceKind(int32_t t) {
  if (t == 20 || (t >= 27 && t <= 29) || (t >= 701 && t <= 704) || (t >= 2201 && t <= 2206))
    return DEVICE_KIND_ZUD;
  if (t >= 30 && t <= 69) return DEVICE_KIND_IPC;
  return DEVICE_KIND_DVR;
}

bool VendorChannel(const ChannelFacts &f, int32_t channel, int32_t *vendor) {
  if (channel < 0) return false;
  // With 4 analog channels from 1 and 8 IP channels from 33, channel 2 becomes 3, channel 5
  // becomes 5 - 4 + 33 = 34, and channel 12 is refused.
  if (channel < f.analogCount) {
    *vendor = channel + f.firstAnalog;
    return true;
  }
  // IP channels follow the analog ones: all of them are reachable.
  if (channel < f.analogCount + f.ipCount) {
    *vendor = channel - f.analogCount + f.firstIp;
    return true;
  }
  return false;
}

void DecodeAlarm(int32_t command, const char *buffer, uint32_t length, int32_t *kind,
                 uint8_t channels[kAlarmStateChannels]) {
  *kind = ALARM_KIND_INPUT;
  std::memset(channels, 0, kAlarmStateChannels);
  // Stays -1 when the buffer gives no type; the default case below then answers an input alarm
  // with the channel bytes still zero.
  int32_t type = -1;
  if (command == HCNET_COMM_ALARM && buffer && length >= sizeof(HcAlarmInfo)) {
    HcAlarmInfo a;
    std::memcpy(&a, buffer, sizeof a);
    type = a.alarmType;
    // Only the first 16 channel bytes are filled here. A value that does not fit a byte becomes 0
    // instead of wrapping to another channel, as 300 would to 44.
    for (int i = 0; i < 16; ++i)
      channels[i] =
          a.channel[i] >= 0 && a.channel[i] <= 255 ? static_cast<uint8_t>(a.channel[i]) : 0;
  } else if (command == HCNET_COMM_ALARM_V30 && buffer &&
             length >= offsetof(HcAlarmInfoV30, channel) + kAlarmStateChannels) {
    // Only the leading type and the channel array are read, so the length check ends at that array
    // and does not ask for the whole struct.
    std::memcpy(&type, buffer, sizeof type);
    std::memcpy(channels, buffer + offsetof(HcAlarmInfoV30, channel), kAlarmStateChannels);
  }
  switch (type) {
    case HCNET_ALARM_VIDEO_LOSS:
      *kind = ALARM_KIND_VIDEO_LOSS;
      break;
    case HCNET_ALARM_MOTION:
      *kind = ALARM_KIND_MOTION;
      break;
    case HCNET_ALARM_TAMPERING:
      *kind = ALARM_KIND_TAMPERING;
      break;
    default:
      *kind = ALARM_KIND_INPUT;
      break;
  }
}

int32_t PtzVendorCommand(int32_t command, int32_t route, uint8_t *stop) {
  switch (command) {
    case PTZ_TILT_UP:
      return HCNET_TILT_UP;
    case PTZ_TILT_DOWN:
      return HCNET_TILT_DOWN;
    case PTZ_PAN_LEFT:
      return HCNET_PAN_LEFT;
    case PTZ_PAN_RIGHT:
      return HCNET_PAN_RIGHT;
    case PTZ_ZOOM_IN:
      return HCNET_ZOOM_IN;
    case PTZ_ZOOM_OUT:
      return HCNET_ZOOM_OUT;
    case PTZ_FOCUS_NEAR:
      return HCNET_FOCUS_NEAR;
    case PTZ_FOCUS_FAR:
      return HCNET_FOCUS_FAR;
    case PTZ_IRIS_OPEN:
      return HCNET_IRIS_OPEN;
    case PTZ_IRIS_CLOSE:
      return HCNET_IRIS_CLOSE;
    case PTZ_GOTO_PRESET:
      return HCNET_GOTO_PRESET;
    case PTZ_SET_PRESET:
      return HCNET_SET_PRESET;
    case PTZ_CLEAR_PRESET:
      return HCNET_CLEAR_PRESET;
    case PTZ_RUN_CRUISE:
      return HCNET_RUN_SEQ;
    case PTZ_UP_LEFT:
      return HCNET_UP_LEFT;
    case PTZ_UP_RIGHT:
      return HCNET_UP_RIGHT;
    case PTZ_DOWN_LEFT:
      return HCNET_DOWN_LEFT;
    case PTZ_DOWN_RIGHT:
      return HCNET_DOWN_RIGHT;
    case PTZ_ADD_CRUISE_POINT:
      return HCNET_FILL_PRE_SEQ;
    case PTZ_DEL_CRUISE_POINT:
      return HCNET_CLE_PRE_SEQ;
    // Start and stop share one vendor command here, so the forced stop value is what tells them
    // apart.
    case PTZ_AUTO_PAN_START:
      *stop = 0;
      return HCNET_PAN_AUTO;
    case PTZ_AUTO_PAN_STOP:
      *stop = 1;
      return HCNET_PAN_AUTO;
    // Recording a track has separate start and stop commands, so the caller's stop value is left
    // alone.
    case PTZ_TRACK_RECORD_START:
      return HCNET_STA_MEM_CRUISE;
    case PTZ_TRACK_RECORD_STOP:
      return HCNET_STO_MEM_CRUISE;
    case PTZ_TRACK_RUN:
      return HCNET_RUN_CRUISE;
    case PTZ_TRACK_STOP:
      *stop = 1;
      return HCNET_RUN_CRUISE;
    case PTZ_AUX_ON:
    case PTZ_AUX_OFF:
      *stop = command == PTZ_AUX_OFF ? 1 : 0;
      // Route 1 is the wiper; any other route switches the light.
      return route == 1 ? HCNET_WIPER : HCNET_LIGHT;
    // Known commands without a vendor command of their own answer kPtzNone, which lets the caller
    // tell them from the unknown ones below.
    case PTZ_READ_PRESETS:
    case PTZ_CLEAR_CRUISE:
    case PTZ_VENDOR_42:
    case PTZ_VENDOR_43:
    case PTZ_VENDOR_44:
    case PTZ_VENDOR_45:
      return kPtzNone;
    default:
      return kPtzError;
  }
}

uint32_t PtzVendorSpeed(int32_t speed) {
  // Halved and then held within 1 to 7: speed 1 gives 0 and is raised to 1, 9 gives 4, and 16
  // gives 8 and is cut to 7.
  const int32_t s = speed / 2;
  return static_cast<uint32_t>(s < 1 ? 1 : s > 7 ? 7 : s);
}

uint32_t FileTypeOfRecordKind(int32_t kind) {
  switch (kind) {
    case RECORD_KIND_NORMAL:
      return HCNET_FILE_NORMAL;
    case RECORD_KIND_MANUAL:
      return HCNET_FILE_MANUAL;
    case RECORD_KIND_ALARM:
      return HCNET_FILE_ALARM;
    case RECORD_KIND_MOTION:
      return HCNET_FILE_MOTION;
    default:
      // A kind without a file type of its own widens the search to all files instead of failing
      // it.
      return HCNET_FILE_ALL;
  }
}

uint8_t RecordTypeOfFileType(uint32_t fileType) {
  switch (fileType) {
    case HCNET_FILE_ALARM:
      return 0;
    case HCNET_FILE_MANUAL:
      return 2;
    case HCNET_FILE_NORMAL:
      return 1;
    case HCNET_FILE_MOTION:
      return 3;
    default:
      return 255;
  }
}

bool PictureQuery(const RecordQueryCond &cond) {
  constexpr int32_t kFirstPictureCode = 10;
  return cond.pictureFlag != 0 || cond.recordKind == RECORD_KIND_PICTURE ||
         cond.recordKind >= kFirstPictureCode;
}

}  // namespace hcbridge
