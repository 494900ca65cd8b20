#pragma once
// Answers of Vendril's LAN search as the engine's search entries.
#include <cstdint>

#include "kvarapi.h"
#include "vendril.h"

namespace netbridge {

constexpr int32_t kVendrilSearchRecords = 100;
constexpr int32_t kVendrilSearchBytes =
    kVendrilSearchRecords * int32_t(sizeof(VendrilSearchRecord));

// Fills one entry from one answer. A device type the engine does not know
// leaves the entry's kind as it was.
void FillSearchDeviceInfo(const VendrilSearchRecord &record, int32_t sdkId, SearchDeviceInfo *out);

// Number of whole answers in `bytes` returned bytes, bounded by the buffer.
int32_t SearchRecordCount(int32_t bytes);

}  // namespace netbridge
