#pragma once
// How a LAN-search worker copies an adapter's answers for the data
// manager: only the fields the search table reads, never more entries than
// the answer array holds, whatever count the adapter claims.
#include <functional>

#include "kvarapi.h"

// Calls `store` with the copy of each of the first min(count, 100) entries.
void CopySearchResults(const SearchDeviceInfo *found, int count,
                       const std::function<void(const SearchDeviceInfo &)> &store);
