// The four exports the host player resolves by name.
#include <cstring>
#include <mutex>
#include <new>

#include "cpxdecoder.h"
#include "cpximage.h"
#include "pxapi.h"

namespace {
// Kept for the host; nothing here reads it.
constexpr size_t kMapFileBytes = 250;
char g_mapFile[kMapFileBytes];
std::mutex g_mapFileLock;
}  // namespace

PX_EXPORT int CheckMediaType() { return 1; }

PX_EXPORT int CreatePxImage(IPxImage **out) {
  if (!out) return -1;
  *out = nullptr;
  auto *image = new (std::nothrow) pixmill::CPxImage;
  if (!image) return -1;
  *out = image;
  return 0;
}

PX_EXPORT int CreateAVDecoder(IPxDecoder **out) {
  if (!out) return -1;
  *out = nullptr;
  auto *decoder = new (std::nothrow) pixmill::CPxDecoder;
  if (!decoder) return -1;
  *out = decoder;
  return 0;
}

PX_EXPORT void SetMapFile(const char *path) {
  if (!path) return;
  // A path that does not fit is cut to the buffer, always terminated.
  std::lock_guard<std::mutex> guard(g_mapFileLock);
  strncpy(g_mapFile, path, kMapFileBytes - 1);
  g_mapFile[kMapFileBytes - 1] = '\0';
}
