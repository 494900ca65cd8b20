#pragma once
// Why a file could not be written (video, a picture, a store's save, a
// database row): the one place that turns an errno, a QFileDevice error or
// the state of a folder into the cause the operator is told, and that checks
// a write, its flush and its close.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class QFileDevice;

namespace zplatform {

// Less than this left on a folder's file system reads as full: a writer
// stops at the unit that no longer fits, and SQLite needs room for its
// journal and index (the index alone takes 32 KiB) beside a database.
constexpr uint64_t kFullBelowBytes = 1024 * 1024;

enum class WriteFault {
  None = 0,
  NoSpace,      // the file system holding the folder is full
  NotWritable,  // the folder is read-only, missing or not ours
  Failed,       // any other error of the device
};

WriteFault writeFaultOfErrno(int error);
WriteFault writeFaultOf(const QFileDevice &file);

// Why nothing more can be written into `folder` (a writer across a library
// boundary that only says it failed): not writable, full, else None.
WriteFault folderWriteFault(const QString &folder);

// A finished file that cannot be trusted whole: missing or empty. The fault
// names the cause from its folder (Failed when the folder looks fine).
WriteFault writtenFileFault(const QString &path);

// `bytes` as the whole of the file at `path`: write, flush and close checked;
// nothing left behind when any of them fails. The errno of the failure in
// *error (EIO when the system gave none).
[[nodiscard]] WriteFault writeWholeFile(const QString &path, const char *bytes, size_t size,
                                        int *error = nullptr);

// fwrite of all `size` bytes; the errno of a short write in *error (never 0).
[[nodiscard]] bool checkedWrite(FILE *file, const void *bytes, size_t size, int *error);
// fclose with its flush checked; the errno in *error when it fails.
[[nodiscard]] bool checkedClose(FILE *file, int *error);

}  // namespace zplatform
