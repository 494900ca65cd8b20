#pragma once
// How the local record index uses the adapter interface's record-file entry
// and record query: a local entry carries the full path as 256 bytes from
// byte 20 (over the file name and the reserved block behind it), the channel
// in the vendor index byte and the device address at byte 280. A path that
// does not fit those bytes keeps its first 255 there, and the whole of it in
// the process's table of long paths, whose number sits at byte 344.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kvarapi.h"

namespace recordindex {

constexpr size_t kPathBytes = 256;
static_assert(offsetof(RecordFileInfo, fileName) + kPathBytes == offsetof(RecordFileInfo, fileSize),
              "a local path runs from the file name up to the file size");

// The 256-byte UTF-8 path of a local entry.
inline char *EntryPath(RecordFileInfo &entry) {
  return reinterpret_cast<char *>(&entry) + offsetof(RecordFileInfo, fileName);
}
inline const char *EntryPath(const RecordFileInfo &entry) {
  return reinterpret_cast<const char *>(&entry) + offsetof(RecordFileInfo, fileName);
}

constexpr size_t kLongPathKeyOffset = 344;
static_assert(offsetof(RecordFileInfo, reserved344) == kLongPathKeyOffset &&
                  sizeof(RecordFileInfo::reserved344) >= sizeof(int32_t),
              "the long path's number sits in the reserved block at byte 344");

// Stores a UTF-8 path of `size` bytes whole: the field holds it, or its
// first bytes and the number of the whole in the table of long paths.
void SetEntryPath(RecordFileInfo &entry, const char *utf8, size_t size);
// The whole UTF-8 path of a local entry.
QByteArray WholeEntryPath(const RecordFileInfo &entry);

// Record type of a manual local recording.
constexpr uint8_t kManualRecordType = 4;

}  // namespace recordindex
