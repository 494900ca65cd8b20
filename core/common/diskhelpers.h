#pragma once
// Disk-space queries. A "drive" is the mount point of the file system that
// holds a path.
#include <QString>

// The mount point holding `path`; empty for an empty path or when unknown.
QString DriveOfPath(const QString &path);

enum DiskSpaceUnit { kDiskTotalGiB = 0, kDiskFreeMiB = 1 };

// Unit 0: total size in GiB; unit 1: free bytes (available to this user) in
// MiB; any other unit leaves `out` at 0. False (out 0) when the query fails.
bool GetDiskSpace(unsigned *out, const QString &path, int unit);

// 0 when the free space of the path's drive is above `minimumMiB`, -2 when
// at or below it, -1 when the query fails.
int HasFreeSpace(const QString &path, unsigned minimumMiB);

// Whether this program may create files in `folder` now, asked of the
// system without writing anything: a read-only or immutable file system or
// folder refuses even the superuser. A folder not made yet is judged by its
// nearest existing parent (where it would be made); a parent that is a
// plain file, or an empty path, makes it false.
bool FolderWritable(const QString &folder);

// A message about a folder as tips and notices show it: `message`, then the
// folder on a line of its own ending in "/" (a click into a notice opens
// the folder its last line names).
QString FolderMessage(const QString &message, const QString &folder);
