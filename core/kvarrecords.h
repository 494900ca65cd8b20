#pragma once
// Records of the adapter plug-in interface that the core stores keep copies
// of. They cross the plug-in boundary, so every byte offset is fixed. The
// layouts and field names are those of the adapter interface header; the
// core keeps its own declaration until it links that header.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One LAN-search answer (Kvar_SearchDevice fills an array of them).
struct SearchDeviceInfo {
  char displayText[64];  // taken as the device name
  char address[32];      // IPv4 address text: the identity of a result
  char user[64];
  char password[64];
  int32_t port;
  char serial[40];  // MAC address or serial number text
  int32_t deviceKind;
  int32_t sdkId;  // the manufacturer code the adapter was started with
  uint8_t vendor[144];
};
static_assert(sizeof(SearchDeviceInfo) == 420, "SearchDeviceInfo is 420 bytes");
static_assert(offsetof(SearchDeviceInfo, address) == 64, "address text at 64");
static_assert(offsetof(SearchDeviceInfo, port) == 224, "port at 224");
static_assert(offsetof(SearchDeviceInfo, serial) == 228, "MAC at 228");
static_assert(offsetof(SearchDeviceInfo, deviceKind) == 268, "device kind at 268");
static_assert(offsetof(SearchDeviceInfo, sdkId) == 272, "SDK id at 272");
static_assert(offsetof(SearchDeviceInfo, vendor) == 276, "vendor block at 276");

// Inside the vendor network block of a search answer.
constexpr int kSearchNetAddressOffset = 64;  // four address bytes, first octet first
constexpr int kSearchNetPortOffset = 80;     // int32 port

// Record-file query (given to Kvar_QueryRecrodFile).
struct RecordQueryCond {
  uint8_t pictureFlag;
  uint8_t deviceFlag;
  uint8_t reserved2[2];
  int32_t queryId;
  int32_t loginHandle;
  int32_t deviceId;
  int32_t channel;
  int32_t startTime;  // seconds since 1970
  int32_t endTime;
  int32_t recordKind;
  int32_t maxEntries;
  int32_t localFlag;
  char address[256];
  int32_t vendorValue;
};
static_assert(sizeof(RecordQueryCond) == 300, "RecordQueryCond is 300 bytes");
static_assert(offsetof(RecordQueryCond, startTime) == 20, "start time at 20");
static_assert(offsetof(RecordQueryCond, vendorValue) == 296, "vendor value at 296");

// One record-file entry of a query result.
struct RecordFileInfo {
  int32_t deviceId;
  uint8_t localFlag;
  uint8_t pictureFlag;
  uint8_t recordType;
  uint8_t vendorIndex;  // vendor file index, or the channel in local entries
  int32_t reserved8;
  int32_t startTime;
  int32_t endTime;
  char fileName[108];
  uint8_t reserved128[148];
  int32_t fileSize;
  char address[64];
  uint8_t reserved344[208];
};
static_assert(sizeof(RecordFileInfo) == 552, "RecordFileInfo is 552 bytes");
static_assert(offsetof(RecordFileInfo, vendorIndex) == 7, "index byte at 7");
static_assert(offsetof(RecordFileInfo, fileSize) == 276, "file size at 276");
static_assert(offsetof(RecordFileInfo, address) == 280, "address at 280");

// Network parameters of a device (configuration code 41).
struct QD_NET_CONFIGURE {
  char address[20];
  char mask[20];
  char gateway[20];
  char mac[32];
  int32_t port;
  int32_t value96;
  int32_t value100;
  int32_t value104;
  uint8_t flags[4];
};
static_assert(sizeof(QD_NET_CONFIGURE) == 112, "QD_NET_CONFIGURE is 112 bytes");
static_assert(offsetof(QD_NET_CONFIGURE, port) == 92, "port at 92");

// Network record of a searched device whose addresses are changed over the
// network (sent with KVAR_SetConfigOverNet).
struct QD_CONFIG_NET_COMMON {
  char head[64];
  uint32_t ip;  // IPv4 address, network byte order
  uint8_t rest[76];
};
static_assert(sizeof(QD_CONFIG_NET_COMMON) == 144, "QD_CONFIG_NET_COMMON is 144 bytes");
static_assert(offsetof(QD_CONFIG_NET_COMMON, ip) == 64, "address at 64");

#pragma pack(pop)

// The result of a record-file query as the playback store keeps it. It stays
// in this process, so the entry array is a plain pointer.
struct QD_Record_Result_Info {
  int32_t nCount;      // entries in pFiles
  int32_t nLastCount;  // entries added by the last batch
  RecordFileInfo *pFiles;
  int32_t nValue1;
  int32_t nValue2;
};
