#include "diskhelpers.h"

#include <limits>

#include "zdiskspace.h"

namespace {
const uint64_t kBytesPerGiB = 1073741824ULL;
const uint64_t kBytesPerMiB = 1048576ULL;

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

int HasFreeSpace(const QString &path, unsigned minimumMiB) {
  unsigned freeMiB = 0;
  if (!GetDiskSpace(&freeMiB, path, kDiskFreeMiB)) return -1;
  return freeMiB > minimumMiB ? 0 : -2;
}
