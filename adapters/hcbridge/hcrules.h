#pragma once
// The Hcbridge adapter's translation rules between the adapter interface and
// HCNetSDK/Sadp values: device kinds, channel numbering, alarm records, PTZ
// commands and speeds, record types.
#include <cstdint>

#include "kvarapi.h"

namespace hcbridge {

// Device kind of the login reply's device-type byte.
int32_t LoginDeviceKind(uint8_t deviceType);
// Device kind of a Sadp device type.
int32_t SearchDeviceKind(int32_t sadpType);

// What a login reply says about the numbering of a device's channels.
struct ChannelFacts {
  int32_t analogCount = 0;
  int32_t ipCount = 0;
  int32_t firstAnalog = 0;
  int32_t firstIp = 0;
};
// The vendor number of interface channel `channel` (analog channels first,
// then every IP channel); false when the device has no such channel.
bool VendorChannel(const ChannelFacts &facts, int32_t channel, int32_t *vendor);

// Alarm kind and the 32 channel bytes of a message-callback buffer; kind 0
// and zero bytes for other commands, a missing or short buffer.
void DecodeAlarm(int32_t command, const char *buffer, uint32_t length, int32_t *kind,
                 uint8_t channels[kAlarmStateChannels]);

// PTZ command table. Answers the vendor command, or kPtzNone / kPtzError;
// `stop` receives a forced stop value or keeps its own.
constexpr int32_t kPtzNone = -1;
constexpr int32_t kPtzError = -2;
int32_t PtzVendorCommand(int32_t command, int32_t route, uint8_t *stop);
// Vendor speed 1 to 7 of an interface speed.
uint32_t PtzVendorSpeed(int32_t speed);

// Vendor file type asked for by a record kind, and the record type written
// for a vendor file type.
uint32_t FileTypeOfRecordKind(int32_t recordKind);
uint8_t RecordTypeOfFileType(uint32_t fileType);
// True when a search asks for pictures: by its picture flag or by a picture
// kind (RECORD_KIND_PICTURE, or the pages' picture codes from 10 on).
// HCNetSDK's file search lists recordings only, so such a search finds none.
bool PictureQuery(const RecordQueryCond &cond);

}  // namespace hcbridge
