#include "localfilefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace {

// Enough to meet a read error at the file's start without reading a large file.
constexpr size_t kProbeBytes = 4096;

LocalFileFault FaultOfOpenErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return LocalFileFault::Missing;
    case EACCES:
    case EPERM:
      return LocalFileFault::Unreadable;
    default:
      return LocalFileFault::ReadFailed;
  }
}

// The cause of a failed stat or open; a read failure's errno is kept.
LocalFileFault Judged(int errorNumber, int *error) {
  const LocalFileFault fault = FaultOfOpenErrno(errorNumber);
  if (error && fault == LocalFileFault::ReadFailed) *error = errorNumber;
  return fault;
}

}  // namespace

LocalFileFault localFileFaultOf(const QString &path, int *error) {
  if (error) *error = 0;
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (path.isEmpty()) return LocalFileFault::Missing;
  if (::stat(name.constData(), &info) != 0) return Judged(errno, error);
  if (S_ISDIR(info.st_mode)) return LocalFileFault::NotRecord;
  // Non-blocking: a named pipe in a record's place must not hold the window.
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Judged(errno, error);
  char bytes[kProbeBytes];
  const ssize_t got = ::read(fd, bytes, sizeof bytes);
  const int readError = errno;
  ::close(fd);
  if (got < 0 && readError != EAGAIN) {
    if (error) *error = readError;
    return LocalFileFault::ReadFailed;
  }
  return LocalFileFault::NotRecord;
}

LocalFileFault localFileFaultFrom(const playapi::FileFault *player, const QString &path,
                                  int *error) {
  if (error) *error = 0;
  const int cause = player ? player->cause : playapi::kFileSound;
  switch (cause) {
    case playapi::kFileMissing:
      return LocalFileFault::Missing;
    case playapi::kFileNotRecord:
      return LocalFileFault::NotRecord;
    case playapi::kFileUnreadable: {
      // A folder in the file's place is no record file, as the look says.
      if (player->error == EISDIR) return LocalFileFault::NotRecord;
      const LocalFileFault fault =
          player->error != 0 ? FaultOfOpenErrno(player->error) : LocalFileFault::ReadFailed;
      if (error && fault == LocalFileFault::ReadFailed) *error = player->error;
      return fault;
    }
    default:
      return localFileFaultOf(path, error);
  }
}

const char *localFileFaultKey(LocalFileFault fault) {
  switch (fault) {
    case LocalFileFault::Missing:
      return "Tip.This file cannot be played; it is not there:";
    case LocalFileFault::Unreadable:
      return "Tip.This file cannot be played; you may not read it:";
    case LocalFileFault::ReadFailed:
      return "Tip.This file cannot be played; it could not be read:";
    case LocalFileFault::NotRecord:
      break;
  }
  return "Tip.This file cannot be played:";
}

const char *localFileStoppedKey() { return "Tip.This file stopped playing; it could not be read:"; }
