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

// How the configuration module logs in to a searched device that has no
// device record (requests 274 and 275 carry it at byte 312).
struct LOGININFO {
  uint8_t head[8];
  int32_t fac;  // manufacturer code: selects the adapter
  char address[20];
  int32_t port;
  char user[64];
  char password[64];
};
static_assert(sizeof(LOGININFO) == 164, "LOGININFO is 164 bytes");
static_assert(offsetof(LOGININFO, fac) == 8, "manufacturer code at 8");
static_assert(offsetof(LOGININFO, address) == 12, "address at 12");
static_assert(offsetof(LOGININFO, port) == 32, "port at 32");
static_assert(offsetof(LOGININFO, user) == 36, "user at 36");
static_assert(offsetof(LOGININFO, password) == 100, "password at 100");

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
