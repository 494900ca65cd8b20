#pragma once
// Vendril's configuration commands and the vendor records the adapter
// translates, and the engine-side records of the codes that are more than a
// copy.
#include <cstddef>
#include <cstdint>

#include "vendril.h"

namespace netbridge {

// Vendril configuration commands.
enum VendrilConfigCommand : int32_t {
  kCmdDeviceInfo = 17,
  kCmdNetCommon = 20,
  kCmdFeatures = VENDRIL_CMD_FEATURES,
  kCmdNetExtra = VENDRIL_CMD_NET_EXTRA,
  kCmdChannelBlocks = 30,
  kCmdChannelNames = 31,
  kCmdDeviceTime = 18,
  kCmdDecoderTourNew = VENDRIL_CMD_TOUR,
  kCmdDecoderTourOld = VENDRIL_CMD_TOUR_OLD,
  kCmdDecoderDivision = 107,
  kCmdChannelSetup = 59,
};

constexpr int32_t kConfigChannels = 32;
constexpr int32_t kDefaultConfigWaitMs = 2000;
constexpr int32_t kAnsiNameBytes = 64;

// Whether a caller's buffer of `size` bytes (0 or less: unchecked) holds `need`.
inline bool Fits(int32_t size, int32_t need) { return size <= 0 || size >= need; }

#pragma pack(push, 1)

// Command 20: the network block of the device (144 bytes).
struct VendrilNetCommon {
  uint32_t address;  // network byte order
  uint32_t mask;
  uint32_t gateway;
  char mac[32];
  int32_t port;
  int32_t value96;
  int32_t value100;
  uint8_t reserved56[88];
};

// Command 30: one channel's video block (348 bytes).
struct VendrilChannelBlock {
  int32_t first[4];
  int32_t second[4];
  uint8_t flags[2];
  uint8_t reserved34[314];
};

// Code 42: one channel's entry in the engine's record (168 bytes).
struct ChannelSetupEntry {
  char name[32];  // the device's ANSI name as it stands
  int32_t channel;
  int32_t first[4];
  int32_t second[4];
  uint8_t flags[2];
  uint8_t reserved70[98];
};

// Code 31: the device summary (576 bytes).
struct DeviceSummary {
  char type[16];
  char deviceText[256];
  char firmware[256];
  char buildTime[32];
  int32_t alarmInputs;
  int32_t alarmOutputs;
  int32_t analogChannels;
  int32_t ipChannels;
};

// Code 110, channel 0: the device's capabilities, one flag byte each (20
// bytes), from the device information and the feature block.
struct DeviceCapabilities {
  uint8_t analogChannels;
  uint8_t ipChannels;
  uint8_t audio;
  uint8_t alarmInputs;
  uint8_t alarmOutputs;
  uint8_t netExtra;
  uint8_t ptz;
  uint8_t talk;
  uint8_t decoder;
  uint8_t p2p;
  uint8_t wireless;
  uint8_t reserved11[9];
};

// Code 110, channel 2: the network capabilities (8 bytes), from the
// feature block and, when the device has them, the extra network entries.
struct NetworkCapabilities {
  uint8_t netExtra;
  uint8_t extraSet[4];  // each extra network entry in use
  uint8_t p2p;
  uint8_t wireless;
  uint8_t reserved7;
};

#pragma pack(pop)

static_assert(sizeof(VendrilNetCommon) == 144, "network block");
static_assert(sizeof(VendrilChannelBlock) == 348, "channel block");
static_assert(sizeof(ChannelSetupEntry) == 168, "channel set-up entry");
static_assert(sizeof(DeviceSummary) == 576, "device summary");
static_assert(offsetof(DeviceSummary, buildTime) == 528, "device summary");
static_assert(offsetof(DeviceSummary, alarmInputs) == 560, "device summary");
static_assert(sizeof(DeviceCapabilities) == 20, "device capabilities");
static_assert(sizeof(NetworkCapabilities) == 8, "network capabilities");

// Codes whose record is the vendor block byte for byte.
struct CopiedConfig {
  int32_t code;
  int32_t command;
  int32_t oneSize;       // one channel (or the whole block when allSize is 0)
  int32_t allSize;       // all channels; 0 = the block has no per-channel form
  int32_t readWait;      // 0 = the caller's wait, -1 = not readable
  int32_t writeWait;     // -1 = not writable
  int32_t writeWaitAll;  // the wait of an all-channels write
  bool allChannels;      // the command always goes to channel -1
  bool channelPlace;     // one channel's block sits at its place in the record
};

// The copied code `code`, or null.
const CopiedConfig *FindCopiedConfig(int32_t code);

// Codes whose record is a vendor block that begins with texts of
// VENDRIL_SERVICE_TEXT_BYTES each, converted between the device's code page
// and UTF-8 on the way.
struct TextConfig {
  int32_t code;
  int32_t command;
  int32_t size;
  int32_t texts;
};

// The read (130) or write (131 to 136) code `code` with texts, or null.
const TextConfig *FindTextConfig(int32_t code, bool write);

}  // namespace netbridge
