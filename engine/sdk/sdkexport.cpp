/*
 * Looks up an export by its UTF-8 name in a loaded library, answering null for a null library
 * before the platform call.
 */
#include "sdkexport.h"

#include "zdynlib.h"

void *ResolveSdkExport(void *module, const QString &name) {
  if (!module) return nullptr;
  return zplatform::resolveSymbol(module, name.toUtf8().constData());
}

void *ResolveSdkExport(void *module, const char *name) {
  return module ? zplatform::resolveSymbol(module, name) : nullptr;
}
