#pragma once
// Resolves the player's exports by name from a loaded library, for the
// programs and tests that drive the player the way the engine does.
#include "playapi.h"
#include "zdynlib.h"

namespace playapi {

struct Binding {
  void *handle = nullptr;
#define PLAYAPI_FN(name, ret, ...) ret (*name)(__VA_ARGS__) = nullptr;
#include "playapifunctions.inc"
#undef PLAYAPI_FN

  // True when the library loaded and every export was found.
  bool load(const QString &path) {
    handle = zplatform::loadLibrary(path);
    if (!handle) return false;
    bool all = true;
#define PLAYAPI_FN(name, ret, ...)                                                                \
  name =                                                                                          \
      reinterpret_cast<ret (*)(__VA_ARGS__)>(zplatform::resolveSymbol(handle, "PlayApi_" #name)); \
  all = all && name;
#include "playapifunctions.inc"
#undef PLAYAPI_FN
    return all;
  }
};

}  // namespace playapi
