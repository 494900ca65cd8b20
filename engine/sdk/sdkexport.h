#pragma once
// Late binding of plug-in exports by plain name, anew at every call: a
// library may lack any export, and the caller then gets 0 or false.
#include <QString>

// The export `name` of a loaded library, or null when the library is null
// or has no export of exactly that name.
void *ResolveSdkExport(void *module, const QString &name);
void *ResolveSdkExport(void *module, const char *name);

// Binds `name` as function type Fn; null when missing.
template <typename Fn>
Fn BindSdkExport(void *module, const char *name) {
  return reinterpret_cast<Fn>(ResolveSdkExport(module, name));
}
