/*
 * Steps a retry entry and maps connect modes to login kinds.
 */
#include "retryentry.h"

#include <algorithm>

void AdvanceRetryEntry(RetryEntry &entry) {
  entry.tries = std::min(entry.tries + 1, 3);
  entry.counter = entry.counter + 1;
  // Wraps to 1, since 0 would also pass the % 5 test.
  if (entry.counter > 5) entry.counter = 1;
}

bool RetryEntryIsDue(const RetryEntry &entry) { return entry.tries < 3 || entry.counter % 5 == 0; }

int ConnectModeToLoginKind(int connectMode) {
  switch (connectMode) {
    case 3:
      return 1;
    case 4:
      return 2;
    case 5:
      return 3;
    default:
      return 0;
  }
}
