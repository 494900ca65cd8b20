#pragma once
// Why a local record file does not play, or stopped playing, as the
// operator is told it: the player's own record of the open or the read
// that failed when it kept one, the file system's answer otherwise.
#include <QString>

#include "playapi.h"

enum class LocalFileFault {
  NotRecord = 0,  // it reads, but holds no record the player knows (empty, damaged, other)
  Missing,        // not there (any more): removed, moved, a dangling link
  Unreadable,     // there, but this user may not read it
  ReadFailed,     // reading it failed (a disk or network error)
};

// Looks at `path` once: whether it is there, may be opened and its first
// bytes read. A folder reads as no record file. `error` (may be null) gets
// the errno of a read that failed, 0 for the other causes.
LocalFileFault localFileFaultOf(const QString &path, int *error = nullptr);

// The one judge of the cause told for `path`: the player's fault when it
// recorded one (`player` may be null or all zero), else the file system's
// look. `error` (may be null) gets the errno to name, 0 for none.
LocalFileFault localFileFaultFrom(const playapi::FileFault *player, const QString &path,
                                  int *error = nullptr);

// The language key of the prompt that tells `fault`; the file's path is
// shown below it.
const char *localFileFaultKey(LocalFileFault fault);
// The key of the prompt that tells a playback stopped because its file
// could not be read any more; the file's path and the error below it.
const char *localFileStoppedKey();
