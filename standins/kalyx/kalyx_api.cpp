#include "kalyx.h"

extern "C" {

int32_t CheckSrvConnState(int32_t) { return KALYX_STATE_NONE; }
int32_t GetBestSrv(const char *, int32_t, char *, uint16_t *) { return KALYX_ERR_CONNECT; }
int32_t CreateDevNetPortServer(const char *, int32_t, const char *, const char *, int32_t) {
  return 0;
}
int32_t AddPortByChNo(int32_t, const char *, int32_t, uint16_t *, int32_t) {
  return KALYX_ERR_BAD_HANDLE;
}
int32_t DelPort(int32_t, int32_t) { return KALYX_ERR_BAD_HANDLE; }
}
