#pragma once
// A user list or record that no longer loads (cut short, garbled) may still
// hold the ids it gave in its bytes; they are kept from the next added user.
#include <QString>
#include <cstdint>
#include <vector>

struct RemainingId {
  int32_t id = 0;
  // The end of the file cut the number: its digits may begin a longer id
  // ("1" of "12"), and every id they begin is held back.
  bool cut = false;
};

// Every number written as `attribute="N"` (or with single quotes) in the
// first megabytes of the file at `path`, in 1..INT_MAX. Empty for a file
// that cannot be opened (missing, a folder, unreadable).
std::vector<RemainingId> IdsInRemains(const QString &path, const char *attribute);
