#pragma once
// The login retry list's entries and their schedule: a device is tried on
// its first three visits, then on every fifth (visits 1, 2, 3, 6, 11, 16...).
#include <cstdint>

struct RetryEntry {
  int32_t device = 0;
  int32_t tries = 0;    // 0..3
  int32_t counter = 0;  // 0..5
};

// After a visit that did not log the device in.
void AdvanceRetryEntry(RetryEntry &entry);
// Whether this visit tries a login.
bool RetryEntryIsDue(const RetryEntry &entry);

// The adapter's login kind (last argument of Kvar_LoginDevice) of a
// device's connect mode: the cloud-id modes 3, 4 and 5 give 1, 2 and 3.
int ConnectModeToLoginKind(int connectMode);
