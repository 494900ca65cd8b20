/*
 * Decides whether the daily check second fell between two timer ticks, by placing it on now's date
 * and comparing.
 */
#include "cclocksync.h"

bool ClockSyncDue(int isCheck, const QTime &checkTime, const QDateTime &previousTick,
                  const QDateTime &now) {
  if (!(isCheck & 1) || !checkTime.isValid()) return false;
  const int weekday = now.date().dayOfWeek();
  if (!(isCheck & (1 << weekday))) return false;
  const QTime second(checkTime.hour(), checkTime.minute(), checkTime.second());
  const QDateTime target(now.date(), second, now.timeSpec());
  // A previous tick on an earlier day counts from the start of today.
  const QDateTime from = previousTick.date() == now.date()
                             ? previousTick
                             : QDateTime(now.date(), QTime(0, 0), now.timeSpec()).addMSecs(-1);
  // The lower bound is exclusive; on a new day it is 1 ms before midnight, so a check at 00:00:00
  // still counts.
  return from < target && target <= now;
}
