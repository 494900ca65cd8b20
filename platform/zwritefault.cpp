/*
 * Finds out why a write failed, and does writes whose steps are all checked. The cause comes from
 * an errno when there is one, otherwise from the QFileDevice error, and where that says too little
 * from the folder's access rights and free room. writeWholeFile() uses this whole chain, while
 * checkedWrite() and checkedClose() only hand back an errno for the caller to translate.
 */
#include "zwritefault.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

#include "zdiskspace.h"

namespace zplatform {

WriteFault writeFaultOfErrno(int error) {
  switch (error) {
    case 0:
      return WriteFault::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return WriteFault::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case ENOENT:
      return WriteFault::NotWritable;
    default:
      return WriteFault::Failed;
  }
}

WriteFault writeFaultOf(const QFileDevice &file) {
  switch (file.error()) {
    case QFileDevice::NoError:
      return WriteFault::None;
    case QFileDevice::PermissionsError:
      return WriteFault::NotWritable;
    case QFileDevice::OpenError: {
      // An open error does not say what was wrong. If the folder looks fine, the file itself must
      // have refused, hence NotWritable and not Failed.
      const QString folder = QFileInfo(file.fileName()).absolutePath();
      const WriteFault why = folderWriteFault(folder);
      return why == WriteFault::None ? WriteFault::NotWritable : why;
    }
    default: {
      // Qt keeps no errno: a write or flush that failed on a full file
      // system says so by the room left.
      const WriteFault why = folderWriteFault(QFileInfo(file.fileName()).absolutePath());
      return why == WriteFault::None ? WriteFault::Failed : why;
    }
  }
}

WriteFault folderWriteFault(const QString &folder) {
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.isDir() ||
      ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
    return WriteFault::NotWritable;
  DiskSpace space;
  // When the free room cannot be read, the folder is not reported as full.
  if (diskSpace(info.absoluteFilePath(), &space) && space.freeToCaller < kFullBelowBytes)
    return WriteFault::NoSpace;
  return WriteFault::None;
}

WriteFault writtenFileFault(const QString &path) {
  const QFileInfo info(path);
  if (info.isFile() && info.size() > 0) return WriteFault::None;
  const WriteFault why = folderWriteFault(info.absolutePath());
  return why == WriteFault::None ? WriteFault::Failed : why;
}

WriteFault writeWholeFile(const QString &path, const char *bytes, size_t size, int *error) {
  QFile file(path);
  // Qt keeps the errno of a failed call only in its error text: it is read
  // right after each step.
  errno = 0;
  bool whole = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  bool opened = whole;
  int failure = errno;
  if (whole) {
    errno = 0;
    // QFile buffers what it is given, so a full disk may show up only in flush().
    whole = file.write(bytes, qint64(size)) == qint64(size) && file.flush();
    failure = errno;
  }
  if (whole) {
    errno = 0;
    file.close();
    whole = file.error() == QFileDevice::NoError;
    failure = errno;
  }
  if (whole) return WriteFault::None;
  // The errno is the more exact source; the file's own error is asked only when errno stayed 0.
  WriteFault fault = failure != 0 ? writeFaultOfErrno(failure) : writeFaultOf(file);
  if (fault == WriteFault::None) fault = WriteFault::Failed;
  if (error) *error = failure != 0 ? failure : EIO;
  // Only a file opened here is removed: after a failed open, whatever stood at the path is left
  // alone.
  if (opened) {
    file.close();
    file.remove();
  }
  return fault;
}

bool checkedWrite(FILE *file, const void *bytes, size_t size, int *error) {
  errno = 0;
  if (file && std::fwrite(bytes, 1, size, file) == size) return true;
  if (error) *error = errno != 0 ? errno : EIO;
  return false;
}

bool checkedClose(FILE *file, int *error) {
  if (!file) return true;
  errno = 0;
  // The stream is gone even when fclose() fails, so the caller must not close it again.
  if (std::fclose(file) == 0) return true;
  if (error) *error = errno != 0 ? errno : EIO;
  return false;
}

}  // namespace zplatform
