#pragma once
// Sadp stand-in: LAN device discovery for the Hcbridge adapter, answered by
// the simulator's directory. The record layout is our own except for the
// fields the adapter reads, whose offsets are pinned below.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define SADP_API __attribute__((visibility("default")))
#else
#define SADP_API
#endif

#pragma pack(push, 1)
// One answering device.
struct SadpDevice {
  char series[12];
  char deviceName[48];   // 12
  char serial[20];       // 60: serial number (or MAC text)
  char address[32];      // 80: IPv4 text
  int32_t deviceType;    // 112: Sadp device type
  int32_t port;          // 116: command port
  char mask[16];         // 120
  char firmware[48];     // 136
  char mac[20];          // 184
  uint8_t reserved[72];  // 204
  char displayText[24];  // 276: model text
  uint8_t reserved300[212];
};
#pragma pack(pop)
static_assert(sizeof(SadpDevice) == 512, "Sadp device record");
static_assert(offsetof(SadpDevice, serial) == 60, "Sadp device record");
static_assert(offsetof(SadpDevice, address) == 80, "Sadp device record");
static_assert(offsetof(SadpDevice, deviceType) == 112, "Sadp device record");
static_assert(offsetof(SadpDevice, port) == 116, "Sadp device record");
static_assert(offsetof(SadpDevice, displayText) == 276, "Sadp device record");

extern "C" {

// Called on Sadp's thread once per answer.
typedef void (*SadpFoundCallback)(const SadpDevice *device, void *user);

// Starts listening: one request at once, then one per interval. Fails when
// already started or without a callback.
SADP_API int32_t SADP_Start_V30(SadpFoundCallback callback, int32_t mode, void *user);
// Seconds between requests (1 to 3600; 60 at start).
SADP_API int32_t SADP_SetAutoRequestInterval(uint32_t seconds);
// Stops listening; no callback runs after it returns. Fails when not started.
SADP_API int32_t SADP_Stop();

}  // extern "C"
