// The adapter interface of the Netbridge adapter. Every export fetches the
// one adapter object (creating it on first use) and forwards to it.
#include "kvarapi.h"
#include "sdkvendrilconnect.h"

using netbridge::SDKVendrilConnect;

namespace {
// Fetched anew for each call and not cached, since Kvar_UnInitSDK destroys the object.
SDKVendrilConnect *adapter() { return SDKVendrilConnect::Instance(); }
}  // namespace

extern "C" {

// These functions have C linkage, so their exact spelling, including the differing case of
// KVAR_InitP2PServerAddress, is what a caller looks up by name.
bool Kvar_InitSDK(int32_t sdkId) { return adapter()->InitSDK(sdkId); }

// Calls the static Destroy directly, because going through adapter() could create an object merely
// to destroy it.
void Kvar_UnInitSDK() { SDKVendrilConnect::Destroy(); }

int32_t Kvar_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                         LoginDeviceInfo *info, int32_t *error, int32_t loginKind) {
  return adapter()->LoginDevice(address, port, user, password, info, error, loginKind);
}

int32_t Kvar_Logout(int32_t login) { return adapter()->Logout(login); }

// The fourth parameter is ignored but must stay, as it holds its place in the argument list
// callers use.
int32_t Kvar_StartRealPlay(int32_t login, int32_t channel, int32_t streamType, int32_t /*reserved*/,
                           StreamDataCallback callback, void *user, int32_t *error) {
  return adapter()->StartRealPlay(login, channel, streamType, callback, user, error);
}

int32_t Kvar_StopRealPlay(int32_t liveHandle, int32_t /*login*/, int32_t /*channel*/) {
  // The live handle alone selects the stream; login and channel are not consulted. The result is 1
  // for success and 0 for failure.
  return adapter()->StopRealPlay(liveHandle) ? 1 : 0;
}

int32_t Kvar_SetMessageCallback(int32_t kind, void *callback, void *user) {
  adapter()->SetMessageCallback(kind, callback, user);
  // The result is 0 whatever the arguments, so it tells the caller nothing about the registration.
  return 0;
}

bool KVAR_InitP2PServerAddress(const char *address, int32_t port, const char *loginName,
                               const char *password, int32_t kind) {
  return adapter()->InitP2PServerAddress(address, port, loginName, password, kind);
}

}  // extern "C"

extern "C" {

bool Kvar_GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size, void *buffer,
                       int32_t waitMs, int32_t value, bool raw) {
  return adapter()->GetDevConfig(login, code, channel, size, buffer, waitMs, value, raw);
}

bool Kvar_SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                       int32_t sizeOrFlag, bool raw) {
  return adapter()->SetDevConfig(login, code, channel, buffer, sizeOrFlag, raw);
}

}  // extern "C"
