// Fixture adapter exporting part of the adapter interface; everything it
// does not export must read as a failure through the engine's binding.
#include <cstring>

#include "fixture_state.h"
#include "kvarapi.h"

namespace {
// The four entry points below that raise calls share this one state, and a test reads it through
// fixture_state(). Kvar_InitSDK and KVAR_InitP2PServerAddress keep the raised value, so comparing
// initOrder with p2pOrder tells which ran first.
FixtureState g_state;

void CopyText(char *field, size_t width, const char *text) {
  // Zeroing first and copying at most width - 1 bytes keeps the field terminated; a null text
  // leaves it empty. The width must be at least 1.
  std::memset(field, 0, width);
  if (text) std::strncpy(field, text, width - 1);
}
}  // namespace

extern "C" {

KVAR_API FixtureState *fixture_state() { return &g_state; }

bool Kvar_InitSDK(int32_t sdkId) {
  g_state.initSdkId = sdkId;
  g_state.initOrder = ++g_state.calls;
  return true;
}

bool KVAR_InitP2PServerAddress(const char *address, int32_t port, const char *loginName,
                               const char *password, int32_t kind) {
  g_state.p2pOrder = ++g_state.calls;
  CopyText(g_state.p2pAddress, sizeof g_state.p2pAddress, address);
  g_state.p2pPort = port;
  CopyText(g_state.p2pLogin, sizeof g_state.p2pLogin, loginName);
  CopyText(g_state.p2pPassword, sizeof g_state.p2pPassword, password);
  g_state.p2pKind = kind;
  // The arguments are recorded, yet the call reports failure.
  return false;
}

int32_t Kvar_LoginDevice(const char *address, int32_t port, const char *, const char *,
                         LoginDeviceInfo *info, int32_t *error, int32_t loginKind) {
  ++g_state.calls;
  g_state.lastLoginKind = loginKind;
  // A null address is refused like a wrong one.
  if (!address || std::strcmp(address, "127.0.1.9") != 0) {
    if (error) *error = -10005;
    return 0;
  }
  if (info) info->channelCount = 16;
  // The handle carries the port: port 9000 gives 10000.
  return 1000 + port;
}

bool Kvar_SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t) {
  ++g_state.calls;
  // Only the address is written; the entry's other fields keep what the caller put there.
  std::strcpy(devices[0].address, "127.0.1.2");
  *count = 1;
  return true;
}

}  // extern "C"
