#pragma once
// Kalyx: the RVP2P port-mapping library. A mapping server, reached through
// the relay's best-server answer, maps a device's P2P id to a local loopback
// port that forwards to the device. This build is a thin client of the
// device simulator's relay (standins/simdev). When the environment variable
// ZORV_SIMDEV_DIRECTORY ("address:port") is set, it takes the place of the
// relay address and port given to GetBestSrv (tests on ephemeral ports).
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KALYX_API __attribute__((visibility("default")))

// Connection state of a mapping server.
enum { KALYX_STATE_NONE = 0, KALYX_STATE_CONNECTING = 1, KALYX_STATE_CONNECTED = 2 };

// Result codes (0 = success).
enum {
  KALYX_OK = 0,
  KALYX_ERR_ARGUMENT = -1,
  KALYX_ERR_CONNECT = -2,
  KALYX_ERR_REFUSED = -3,
  KALYX_ERR_UNKNOWN_ID = -4,
  KALYX_ERR_TIMEOUT = -5,
  KALYX_ERR_BAD_HANDLE = -6,
};

// KALYX_STATE_CONNECTED (2) when the server of `server` is connected.
KALYX_API int32_t CheckSrvConnState(int32_t server);
// Asks the relay for its best mapping server; `serverAddress` receives at
// most 32 characters and a NUL (33 bytes). 0 on success.
KALYX_API int32_t GetBestSrv(const char *relayAddress, int32_t relayPort, char *serverAddress,
                             uint16_t *serverPort);
// Connects to a mapping server; a server handle, or 0.
KALYX_API int32_t CreateDevNetPortServer(const char *serverAddress, int32_t serverPort,
                                         const char *loginName, const char *password, int32_t mode);
// Maps channel `channel` of the device with P2P id `id` to a local port.
// 0 on success.
KALYX_API int32_t AddPortByChNo(int32_t server, const char *id, int32_t channel,
                                uint16_t *localPort, int32_t waitMs);
// Removes a mapping; 0 on success.
KALYX_API int32_t DelPort(int32_t server, int32_t localPort);

#ifdef __cplusplus
}
#endif
