#pragma once
// A user list or record that no longer loads (cut short, garbled) may still
// hold the ids it gave in its bytes; they are kept from the next added user.
#include <QString>
#include <cstdint>
#include <vector>

// Every number written as `attribute="N"` (or with single quotes) in the
// first megabytes of the file at `path`, in 1..INT_MAX; a number cut by
// the end of the file reads as the digits left. Empty for a file that
// cannot be opened (missing, a folder, unreadable).
std::vector<int32_t> IdsInRemains(const QString &path, const char *attribute);
