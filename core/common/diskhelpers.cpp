/*
 * Answers questions about the disk and folder behind a path and words the messages about them.
 * Space queries go through GetDiskSpace, which scales the byte counts from zplatform; HasFreeSpace
 * compares its result with a minimum. FolderWritable looks at permissions, not space.
 */
#include "diskhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "zdiskspace.h"

namespace {
const uint64_t kBytesPerGiB = 1073741824ULL;
const uint64_t kBytesPerMiB = 1048576ULL;

// Holds a value too large for unsigned at the maximum; wrapping would make a huge disk look nearly
// full.
unsigned clampUnsigned(uint64_t value) {
  return value > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                      : unsigned(value);
}
}  // namespace

QString DriveOfPath(const QString &path) {
  if (path.isEmpty()) return QString();
  return zplatform::mountPointOf(path);
}

bool GetDiskSpace(unsigned *out, const QString &path, int unit) {
  if (!out) return false;
  *out = 0;
  zplatform::DiskSpace space;
  if (!zplatform::diskSpace(path, &space)) return false;
  if (unit == kDiskTotalGiB)
    *out = clampUnsigned(space.total / kBytesPerGiB);
  else if (unit == kDiskFreeMiB)
    *out = clampUnsigned(space.freeToCaller / kBytesPerMiB);
  return true;
}

bool FolderWritable(const QString &folder) {
  if (folder.isEmpty()) return false;
  QString probe = QDir::cleanPath(QDir(folder).absolutePath());
  while (!QFileInfo::exists(probe)) {
    const QString parent = QFileInfo(probe).path();
    // The root is its own parent, so without this test the climb might not end.
    if (parent == probe) return false;
    probe = parent;
  }
  // Qt answers the permission questions with access(2), which also sees a
  // read-only mount (EROFS) and an immutable folder (EPERM).
  const QFileInfo info(probe);
  // Creating a file in a folder takes search permission as well as write permission.
  return info.isDir() && info.isWritable() && info.isExecutable();
}

QString FolderMessage(const QString &message, const QString &folder) {
  // A folder stored with its own closing "/" is named with one, not two.
  QString named = folder;
  while (named.size() > 1 && named.endsWith(QLatin1Char('/'))) named.chop(1);
  // After the loop only the root still ends in "/": "/rec//" was cut to "/rec" and gets one back.
  if (!named.endsWith(QLatin1Char('/'))) named += QLatin1Char('/');
  return message + QLatin1Char('\n') + named;
}

int HasFreeSpace(const QString &path, unsigned minimumMiB) {
  unsigned freeMiB = 0;
  if (!GetDiskSpace(&freeMiB, path, kDiskFreeMiB)) return -1;
  // Whole MiB are compared, so 100.9 MiB free does not pass a minimum of 100.
  return freeMiB > minimumMiB ? 0 : -2;
}
