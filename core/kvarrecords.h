#pragma once
// Records of the adapter plug-in interface that the core stores keep copies
// of. They cross the plug-in boundary, so every byte offset is fixed.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One LAN-search answer (Kvar_SearchDevice fills an array of them).
struct SearchDeviceInfo {
  char szDevName[64];  // display text of the device
  char szIP[32];       // IPv4 address text: the identity of a result
  char szUserName[64];
  char szPassword[64];
  int32_t nPort;
  char szMAC[40];  // MAC address or serial number text
  int32_t nDeviceKind;
  int32_t nSdkId;          // the manufacturer code the adapter was started with
  uint8_t vendorNet[144];  // vendor network block
};
static_assert(sizeof(SearchDeviceInfo) == 420, "SearchDeviceInfo is 420 bytes");
static_assert(offsetof(SearchDeviceInfo, szIP) == 64, "address text at 64");
static_assert(offsetof(SearchDeviceInfo, nPort) == 224, "port at 224");
static_assert(offsetof(SearchDeviceInfo, szMAC) == 228, "MAC at 228");
static_assert(offsetof(SearchDeviceInfo, nSdkId) == 272, "SDK id at 272");
static_assert(offsetof(SearchDeviceInfo, vendorNet) == 276, "vendor block at 276");

// Inside the vendor network block of a search answer.
constexpr int kSearchNetAddressOffset = 64;  // four address bytes, first octet first
constexpr int kSearchNetPortOffset = 80;     // int32 port

// Record-file query (given to Kvar_QueryRecrodFile).
struct RecordQueryCond {
  uint8_t byPicture;
  uint8_t byDevFlag;
  uint8_t reserved0[2];
  int32_t nQueryId;
  int32_t nLoginHandle;
  int32_t nDevId;
  int32_t nChannel;
  int32_t tStart;  // seconds since 1970
  int32_t tEnd;
  int32_t nRecordKind;
  int32_t nMaxCount;
  int32_t nLocal;
  char szAddress[256];
  int32_t nVendorValue;
};
static_assert(sizeof(RecordQueryCond) == 300, "RecordQueryCond is 300 bytes");
static_assert(offsetof(RecordQueryCond, tStart) == 20, "start time at 20");
static_assert(offsetof(RecordQueryCond, nVendorValue) == 296, "vendor value at 296");

// One record-file entry of a query result.
struct RecordFileInfo {
  int32_t nDevId;
  uint8_t byLocal;
  uint8_t byPicture;
  uint8_t byRecordType;
  uint8_t byIndex;  // vendor file index, or the channel in local entries
  int32_t reserved0;
  int32_t tStart;
  int32_t tEnd;
  char szFileName[108];
  uint8_t reserved1[148];
  int32_t nFileSize;
  char szAddress[64];
  uint8_t reserved2[208];
};
static_assert(sizeof(RecordFileInfo) == 552, "RecordFileInfo is 552 bytes");
static_assert(offsetof(RecordFileInfo, byIndex) == 7, "index byte at 7");
static_assert(offsetof(RecordFileInfo, nFileSize) == 276, "file size at 276");
static_assert(offsetof(RecordFileInfo, szAddress) == 280, "address at 280");

// Network parameters of a device (configuration code 41).
struct QD_NET_CONFIGURE {
  char szIP[20];
  char szMask[20];
  char szGateway[20];
  char szMAC[32];
  int32_t nPort;
  int32_t reserved[3];
  uint8_t flags[4];
};
static_assert(sizeof(QD_NET_CONFIGURE) == 112, "QD_NET_CONFIGURE is 112 bytes");
static_assert(offsetof(QD_NET_CONFIGURE, nPort) == 92, "port at 92");

// Network record of a searched device whose addresses are changed over the
// network (sent with KVAR_SetConfigOverNet).
struct QD_CONFIG_NET_COMMON {
  char szHead[64];
  uint32_t dwIP;  // IPv4 address, network byte order
  uint8_t rest[76];
};
static_assert(sizeof(QD_CONFIG_NET_COMMON) == 144, "QD_CONFIG_NET_COMMON is 144 bytes");
static_assert(offsetof(QD_CONFIG_NET_COMMON, dwIP) == 64, "address at 64");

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
