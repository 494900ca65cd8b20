#pragma once
// Pages of Vendril's record search as the engine's record entries, and the
// vendor records built to play or download one of them.
#include <cstdint>

#include "kvarapi.h"
#include "vendril.h"

namespace netbridge {

constexpr int32_t kRecordPageEntries = 64;
constexpr int32_t kRecordPageBytes = kRecordPageEntries * int32_t(sizeof(VendrilRecordEntry));
// Upper bound of one query's result array, whatever maximum the caller asks.
constexpr int32_t kMaxQueryEntries = 10000;

// Local broken-down times and time_t.
int64_t LongTimeToTime(const VendrilLongTime &t);
VendrilLongTime TimeToLongTime(int64_t t);
VendrilShortTime TimeToShortTime(int64_t t);

// The vendor time condition of a query, a time-based playback or download.
VendrilTimeCond MakeTimeCond(int32_t channel, int32_t recordType, int32_t value, int64_t start,
                             int64_t end);

// Takes the entries of one page (`n` of them, bounded by the page size) into
// `results` from index `*count` while it is below `max`; `*lastEnd` becomes
// the end of the last entry looked at. Entries keep their own start, end
// (across midnight too) and record type; entries outside the condition's
// span are left out.
void TakeRecordPage(const VendrilRecordEntry *page, int32_t n, const RecordQueryCond &cond,
                    RecordFileInfo *results, int32_t max, int32_t *count, int64_t *lastEnd);

// The vendor entry of an engine record entry, to play or download it.
VendrilRecordEntry MakeVendorEntry(const RecordFileInfo &file);

}  // namespace netbridge
