/*
 * Turns the kernel's running counters into a load figure: a sample is parsed from the first line,
 * then two samples are subtracted.
 */
#include "ccpuload.h"

#include <QList>

CpuTimes ParseCpuTimes(const QByteArray &procStat) {
  CpuTimes times;
  const int end = procStat.indexOf('\n');
  const QList<QByteArray> fields =
      procStat.left(end < 0 ? procStat.size() : end).simplified().split(' ');
  if (fields.size() < 5 || fields.at(0) != "cpu") return times;
  for (int i = 1; i < fields.size(); ++i) {
    bool ok = false;
    const uint64_t value = fields.at(i).toULongLong(&ok);
    // One unreadable field rejects the whole sample, since a partial total would distort the
    // difference.
    if (!ok) return CpuTimes();
    // guest and guest_nice (fields 9, 10) are already part of user and nice.
    if (i <= 8) times.total += value;
    if (i == 4 || i == 5) times.idle += value;
  }
  times.valid = true;
  return times;
}

int CpuLoadPercent(const CpuTimes &before, const CpuTimes &after) {
  if (!before.valid || !after.valid || after.total <= before.total) return 0;
  const uint64_t total = after.total - before.total;
  const uint64_t idle = after.idle >= before.idle ? after.idle - before.idle : 0;
  if (idle >= total) return 0;
  // If total grew by 200 and idle by 150, the result is 50 * 100 / 200 = 25.
  return static_cast<int>((total - idle) * 100 / total);
}
