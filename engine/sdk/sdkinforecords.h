#pragma once
// Records kept from the SDK catalogue SDKInfo.xml: one per adapter entry and
// one per player SDK entry, texts cut to 255 characters.
#include <cstdint>

constexpr int kSdkInfoTextSize = 256;

struct SdkInfoRecord {
  int32_t fac;                     // manufacturer code of the devices the adapter serves
  int32_t decode;                  // player SDK id; -1 = the one filed under `fac`
  char path[kSdkInfoTextSize];     // the library, relative to the SDK folder
  char Dirpath[kSdkInfoTextSize];  // the entry's own folder, relative to it
  char Info[kSdkInfoTextSize];     // language key of the device family's name
};
static_assert(sizeof(SdkInfoRecord) == 776, "SdkInfoRecord is 776 bytes");

struct PlaySdkInfoRecord {
  int32_t fac;  // the id the player SDK is filed under (the decode id)
  char path[kSdkInfoTextSize];
  char Dirpath[kSdkInfoTextSize];
};
static_assert(sizeof(PlaySdkInfoRecord) == 516, "PlaySdkInfoRecord is 516 bytes");

// Handed to the data manager for every kept adapter entry.
struct DeviceTypeInfo {
  bool valid;
  int32_t fac;
  char Info[kSdkInfoTextSize];
};
