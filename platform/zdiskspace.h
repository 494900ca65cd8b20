#pragma once
// Disk space of the file system holding a path, in place of
// GetDiskFreeSpaceExW. A "drive" is the path's mount point.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zplatform {

struct DiskSpace {
  uint64_t freeToCaller = 0;  // bytes available to this user
  uint64_t total = 0;
  uint64_t totalFree = 0;  // bytes free, reserved blocks included
};

// False when the path (or its nearest existing parent) cannot be queried.
bool diskSpace(const QString &path, DiskSpace *out);

// Mount point of the file system holding `path`, from the mount table: the
// longest listed mount point the path lies in, else "/". Never empty: in a
// chroot the table may list no entry for "/" (only /proc, say), and every
// path still has a drive.
QString mountPointOf(const QString &path);

// The mount points a mount table lists (the second field of each line,
// its octal escapes such as "\040" undone); the system's own table by
// default. Empty when the table cannot be read.
QStringList readMountPoints(const QString &table = QStringLiteral("/proc/self/mounts"));
// The longest of `mountPoints` that `path` (absolute, clean) lies in, else
// "/".
QString mountPointIn(const QString &path, const QStringList &mountPoints);

}  // namespace zplatform
