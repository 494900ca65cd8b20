#pragma once
// Pure translations of the Modelbridge adapter between libquarn's values and
// records and the adapter interface's.
#include <cstdint>

#include "kvarapi.h"
#include "quarn.h"

namespace modelbridge {

// Device kind from the login reply's device-type byte.
int32_t DeviceKindFromType(uint8_t deviceType);
// Alarm kind of a library message type.
int32_t AlarmKindFromMessage(int32_t messageType);
// Library stream code of an interface stream type.
int32_t StreamCodeFromType(int32_t streamType);
// Device kind of a LAN-search entry's decimal type text.
int32_t DeviceKindFromSearchText(const char *text, int size);

// Rates: the library counts in 1/8192 steps, the engine in 1/1000.
int32_t RateFromLibrary(int32_t value);
int32_t RateToLibrary(int32_t value);

// The library file record of an interface entry (vendor values 1 stays 0).
QuarnFileRecord FileRecordFromEntry(const RecordFileInfo &entry);
// Fills an interface entry from a library file record.
void EntryFromFileRecord(const QuarnFileRecord &record, RecordFileInfo *entry);
// Parses a picture name (ten underscore-separated parts) into the entry's
// times, vendor values, type and size; false (fields left 0) when it does not fit.
bool ParsePictureName(const char *name, int size, RecordFileInfo *entry);

// The vendor values of RecordFileInfo: four ints at its end.
int32_t *VendorValues(RecordFileInfo *entry);
const int32_t *VendorValues(const RecordFileInfo *entry);

}  // namespace modelbridge
