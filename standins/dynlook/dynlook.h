#pragma once
// Dynlook stand-in: a DDNS client library whose server is the simulator's
// directory. One look-up connects, asks for a serial number and closes.
#include <cstddef>
#include <cstdint>

#define DYNLOOK_API extern "C" __attribute__((visibility("default")))

#pragma pack(push, 1)
// The answer record of a look-up (284 bytes). Callers rely on the address
// text at byte 64 and the port at byte 144; when the ports at 140, 144 and
// 148 are all 0, the port at 132 holds the port.
struct DYNLOOK_DEVICE_RECORD {
  char serial[64];     // 0: the serial number asked for
  char address[64];    // 64: the device's address text, NUL-terminated
  int32_t online;      // 128: 1 when the device is known to the server
  int32_t port;        // 132: the device's port (older servers fill only this)
  int32_t reserved1;   // 136
  int32_t httpPort;    // 140
  int32_t dataPort;    // 144: the device's port
  int32_t mediaPort;   // 148
  char name[64];       // 152
  char reserved2[68];  // 216
};
#pragma pack(pop)
static_assert(sizeof(DYNLOOK_DEVICE_RECORD) == 284, "the answer record is 284 bytes");
static_assert(offsetof(DYNLOOK_DEVICE_RECORD, address) == 64, "address at byte 64");
static_assert(offsetof(DYNLOOK_DEVICE_RECORD, port) == 132, "fall-back port at byte 132");
static_assert(offsetof(DYNLOOK_DEVICE_RECORD, httpPort) == 140, "port at byte 140");
static_assert(offsetof(DYNLOOK_DEVICE_RECORD, dataPort) == 144, "port at byte 144");
static_assert(offsetof(DYNLOOK_DEVICE_RECORD, mediaPort) == 148, "port at byte 148");

// Results of Dynlook_QueryDevByID.
enum : int32_t {
  DYNLOOK_OK = 0,
  DYNLOOK_ERR_HANDLE = 1,     // no such connection
  DYNLOOK_ERR_ARGUMENT = 2,   // no serial number or no record
  DYNLOOK_ERR_SEND = 3,       // the request could not be sent
  DYNLOOK_ERR_TIMEOUT = 4,    // no answer in time
  DYNLOOK_ERR_NOT_FOUND = 5,  // the server knows no device of that serial number
  DYNLOOK_ERR_ANSWER = 6,     // the answer broke the record's bounds
};

// Connects to the DDNS server (address text of at most 255 bytes, port).
// Returns a handle, or a negative value on failure.
DYNLOOK_API int32_t Dynlook_ConnectDDNSServer(const char *address, int32_t port);
// Asks the server for the device of a serial number; fills `record` (284
// bytes) and returns DYNLOOK_OK when found.
DYNLOOK_API int32_t Dynlook_QueryDevByID(int32_t handle, const char *serial, void *record,
                                         int32_t timeoutMs);
DYNLOOK_API int32_t Dynlook_Close(int32_t handle);
