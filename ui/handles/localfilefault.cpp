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

}  // namespace

LocalFileFault localFileFaultOf(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (path.isEmpty() || ::stat(name.constData(), &info) != 0)
    return path.isEmpty() ? LocalFileFault::Missing : FaultOfOpenErrno(errno);
  if (S_ISDIR(info.st_mode)) return LocalFileFault::NotRecord;
  // Non-blocking: a named pipe in a record's place must not hold the window.
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FaultOfOpenErrno(errno);
  char bytes[kProbeBytes];
  const ssize_t got = ::read(fd, bytes, sizeof bytes);
  const int error = errno;
  ::close(fd);
  if (got < 0 && error != EAGAIN) return LocalFileFault::ReadFailed;
  return LocalFileFault::NotRecord;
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
