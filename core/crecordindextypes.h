#pragma once
// The record-file entry and record query in the byte layout the adapter
// interface uses (552 and 300 bytes), seen as the local record index uses
// them: the full path in bytes 20-275 and the device address at 280.
#include <cstddef>
#include <cstdint>

namespace recordindex {

#pragma pack(push, 1)
struct RecordFileInfo {
  int32_t devID;
  uint8_t localFlag;  // 1 on every entry read from the index
  uint8_t pictureFlag;
  uint8_t recordType;
  uint8_t channel;
  int32_t reserved1;
  int32_t startTime;
  int32_t endTime;
  char filePath[256];  // UTF-8, terminated
  int32_t fileSize;    // KiB
  char address[64];    // written on insert only
  uint8_t reserved2[208];
};

struct RecordQueryCond {
  uint8_t pictureFlag;
  uint8_t deviceFlag;
  uint8_t pad[2];
  int32_t queryID;
  int32_t loginHandle;
  int32_t devID;
  int32_t channel;
  int32_t startTime;
  int32_t endTime;
  int32_t recordType;
  int32_t maxEntries;
  int32_t localFlag;
  char address[256];
  int32_t vendorValue;
};
#pragma pack(pop)

static_assert(sizeof(RecordFileInfo) == 552, "RecordFileInfo is 552 bytes");
static_assert(offsetof(RecordFileInfo, localFlag) == 4, "local flag at byte 4");
static_assert(offsetof(RecordFileInfo, channel) == 7, "channel at byte 7");
static_assert(offsetof(RecordFileInfo, startTime) == 12, "start at byte 12");
static_assert(offsetof(RecordFileInfo, filePath) == 20, "path at byte 20");
static_assert(offsetof(RecordFileInfo, fileSize) == 276, "size at byte 276");
static_assert(offsetof(RecordFileInfo, address) == 280, "address at byte 280");
static_assert(sizeof(RecordQueryCond) == 300, "RecordQueryCond is 300 bytes");
static_assert(offsetof(RecordQueryCond, devID) == 12, "device id at byte 12");
static_assert(offsetof(RecordQueryCond, startTime) == 20, "start at byte 20");
static_assert(offsetof(RecordQueryCond, maxEntries) == 32, "maximum at byte 32");
static_assert(offsetof(RecordQueryCond, address) == 40, "address at byte 40");

// Record type of a manual local recording.
constexpr uint8_t kManualRecordType = 4;

}  // namespace recordindex
