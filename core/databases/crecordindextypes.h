#pragma once
// How the local record index uses the adapter interface's record-file entry
// and record query: a local entry carries the full path as 256 bytes from
// byte 20 (over the file name and the reserved block behind it), the channel
// in the vendor index byte and the device address at byte 280.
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

// Stores a path, cut so that it stays terminated.
inline void SetEntryPath(RecordFileInfo &entry, const char *utf8, size_t size) {
  char *path = EntryPath(entry);
  const size_t n = size < kPathBytes - 1 ? size : kPathBytes - 1;
  std::memset(path, 0, kPathBytes);
  std::memcpy(path, utf8, n);
}

// Record type of a manual local recording.
constexpr uint8_t kManualRecordType = 4;

}  // namespace recordindex
