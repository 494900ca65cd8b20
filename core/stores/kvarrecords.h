#pragma once
// Core-side records around the adapter interface: where the search store
// patches a search answer's vendor block, the network record of an address
// change made over the network, and the playback store's query result.
#include <cstddef>
#include <cstdint>

#include "kvarapi.h"

// Inside the vendor network block of a search answer.
constexpr int kSearchNetAddressOffset = 64;  // four address bytes, first octet first
constexpr int kSearchNetPortOffset = 80;     // int32 port
static_assert(kSearchNetPortOffset + 4 <= int(sizeof(SearchDeviceInfo::vendor)),
              "the port fits in the vendor block");

#pragma pack(push, 1)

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
