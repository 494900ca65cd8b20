#pragma once
// Disk space of the file system holding a path, in place of
// GetDiskFreeSpaceExW. A "drive" is the path's mount point.
#include <QString>
#include <cstdint>

namespace zplatform {

struct DiskSpace {
  uint64_t freeToCaller = 0;  // bytes available to this user
  uint64_t total = 0;
  uint64_t totalFree = 0;  // bytes free, reserved blocks included
};

// False when the path (or its nearest existing parent) cannot be queried.
bool diskSpace(const QString &path, DiskSpace *out);

// Mount point of the file system holding `path`; empty when unknown.
QString mountPointOf(const QString &path);

}  // namespace zplatform
