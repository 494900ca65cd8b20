#pragma once
// The remote-configuration library ("Configure", loaded by name from the
// program folder): its six exports, called by the host page in the order
// Language, Init, SetCallbackFunc at construction, Refresh per device,
// MoveWindow per show and UnInit at destruction; and the two callbacks
// through which its screens read and write a device's configuration blocks.
//
// Configuration code 0 reads the 44-byte device summary (a LoginDeviceInfo
// filled from the device's record); every other code is the device's own
// block, forwarded unchanged to the device.
#include <cstdint>

#include "kvarapi.h"

class QRect;
class QWidget;

#define CONFIGURE_API extern "C" __attribute__((visibility("default")))

// Configuration code of the device summary.
constexpr int32_t kConfigureSummaryCode = 0;
// Size of the device summary.
constexpr int32_t kConfigureSummaryBytes = 44;
static_assert(sizeof(LoginDeviceInfo) == kConfigureSummaryBytes, "the summary is 44 bytes");

extern "C" {
// Reads block `configCode` of `channel` into `buffer` (`size` bytes).
// Returns 0 on success, a negative value on failure; 0 for a null `user`.
typedef int (*ConfigureReadCallback)(int32_t configCode, int32_t channel, int32_t size,
                                     void *buffer, void *user, int32_t flag);
// Writes `size` bytes of `buffer` as block `configCode` of `channel`.
typedef int (*ConfigureWriteCallback)(int32_t configCode, int32_t channel, void *buffer, void *user,
                                      int32_t size);
}

// The exports, by plain name. Every one returns true when it did its job;
// the host ignores the results.
using ConfigureLanguageFn = bool (*)(const char *languageName);  // UTF-8
using ConfigureInitFn = bool (*)(QWidget *host);
using ConfigureSetCallbackFuncFn = bool (*)(ConfigureReadCallback read,
                                            ConfigureWriteCallback write, void *user);
using ConfigureMoveWindowFn = bool (*)(const QRect *geometry, bool show);
using ConfigureRefreshFn = bool (*)();
using ConfigureUnInitFn = bool (*)();
