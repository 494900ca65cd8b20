/*
 * Finds Tessivo relative to the library this code is linked into, loads it and binds its functions
 * into one process-wide table. LoadTessivo does the work under g_loadMutex and does nothing more
 * once it has succeeded, while a failed attempt leaves no state behind, so a later call tries
 * again. Callers need a true result from LoadTessivo or TessivoLoaded before using the table from
 * Tessivo(), whose pointers are null until then.
 */
#include "tessivoloader.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include "modelbridgelog.h"
#include "zdynlib.h"

namespace modelbridge {

namespace {

QMutex g_loadMutex;
bool g_loaded = false;
TessivoApi g_api;

// The folder of the library this code is linked into.
QString OwnFolder() {
  Dl_info info{};
  // dladdr maps an address to the loaded module containing it, so passing this function's own
  // address yields this library's path and not the host program's.
  if (dladdr(reinterpret_cast<void *>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

template <typename Fn>
bool Bind(void *handle, const char *name, Fn *out) {
  *out = reinterpret_cast<Fn>(zplatform::resolveSymbol(handle, QByteArray(name).constData()));
  return *out != nullptr;
}

}  // namespace

QString TessivoPath() {
  const QString own = OwnFolder();
  // An empty result makes LoadTessivo skip the load and return false.
  if (own.isEmpty()) return {};
  // The adapter lies in SDK/Modelbridge; Tessivo in SDK/Netbridge.
  return QDir::cleanPath(own + "/../Netbridge/Tessivo.dll");
}

bool LoadTessivo() {
  QMutexLocker lock(&g_loadMutex);
  if (g_loaded) return true;
  const QString path = TessivoPath();
  QString error;
  void *handle = path.isEmpty() ? nullptr : zplatform::loadLibrary(path, &error);
  if (!handle) {
    qCWarning(lcModelbridge) << "Tessivo not loaded from" << path << ":" << error;
    return false;
  }
  // Bound into a local first, so that a library lacking one function leaves g_api wholly null
  // instead of half filled.
  TessivoApi api;
  const bool bound = Bind(handle, "STREAM_PARSER_Create", &api.Create) &&
                     Bind(handle, "STREAM_PARSER_Destroy", &api.Destroy) &&
                     Bind(handle, "STREAM_PARSER_InputData", &api.InputData) &&
                     Bind(handle, "STREAM_PARSER_GetNextFrame", &api.GetNextFrame) &&
                     Bind(handle, "STREAM_PARSER_Reset", &api.Reset) &&
                     Bind(handle, "STREAM_PARSER_GetNextKeyFrame", &api.GetNextKeyFrame) &&
                     Bind(handle, "STREAM_PARSER_GetStreamType", &api.GetStreamType);
  if (!bound) {
    qCWarning(lcModelbridge) << "Tessivo at" << path << "lacks a parser function";
    zplatform::freeLibrary(handle);
    return false;
  }
  // The handle is kept open for good, because these pointers lead into the library's code.
  g_api = api;
  g_loaded = true;
  return true;
}

bool TessivoLoaded() {
  QMutexLocker lock(&g_loadMutex);
  return g_loaded;
}

// Takes no lock: g_api is written once, before g_loaded turns true, and stays unchanged
// afterwards.
const TessivoApi &Tessivo() { return g_api; }

}  // namespace modelbridge
