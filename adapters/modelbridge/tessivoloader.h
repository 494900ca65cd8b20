#pragma once
// The process-wide Tessivo binding: loaded from the Netbridge adapter's folder
// of the SDK tree this adapter itself lies in (never the current directory),
// its seven functions bound by name.
#include <QString>
#include <cstdint>

#include "tessivo.h"

namespace modelbridge {

struct TessivoApi {
  void *(*Create)(int32_t, int32_t) = nullptr;
  void (*Destroy)(void *) = nullptr;
  int32_t (*InputData)(void *, const uint8_t *, int32_t) = nullptr;
  TessivoFrame *(*GetNextFrame)(void *) = nullptr;
  int32_t (*Reset)(void *) = nullptr;
  TessivoFrame *(*GetNextKeyFrame)(void *) = nullptr;
  int32_t (*GetStreamType)(void *) = nullptr;
};

// Loads Tessivo when it is not loaded yet; true when it is loaded.
bool LoadTessivo();
bool TessivoLoaded();
// The bound functions; valid while TessivoLoaded().
const TessivoApi &Tessivo();
// Where the library is looked for: <SDK folder of this adapter>/Netbridge/Tessivo.dll.
QString TessivoPath();

}  // namespace modelbridge
