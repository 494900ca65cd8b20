// A player library with one cheap export, so the bench measures the binding
// and not the work behind it.
#include "playapi.h"

PLAYAPI_EXPORT float PlayApi_GetPlayPos(LONG port) { return static_cast<float>(port) * 0.5f; }
