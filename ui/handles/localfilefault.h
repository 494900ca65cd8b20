#pragma once
// Why a local record file the player refused does not play, as the
// operator is told it: the player only says no, the file system says why.
#include <QString>

enum class LocalFileFault {
  NotRecord = 0,  // it reads, but holds no record the player knows (empty, damaged, other)
  Missing,        // not there (any more): removed, moved, a dangling link
  Unreadable,     // there, but this user may not read it
  ReadFailed,     // reading it failed (a disk or network error)
};

// Looks at `path` once: whether it is there, may be opened and its first
// bytes read. A folder reads as no record file.
LocalFileFault localFileFaultOf(const QString &path);

// The language key of the prompt that tells `fault`; the file's path is
// shown below it.
const char *localFileFaultKey(LocalFileFault fault);
