#pragma once
// When the once-a-second timer asks logged-in devices to set their clocks:
// Time/isCheck bit 0 switches it on, bit n (1 Monday .. 7 Sunday) picks the
// weekdays, Time/CheckTime the second of the day.
#include <QDateTime>
#include <QTime>

// True when the check second lies in (previousTick, now] on an enabled
// weekday of now's date. Taking the interval since the last tick, not the
// exact second, means a late tick neither misses the second nor repeats it.
bool ClockSyncDue(int isCheck, const QTime &checkTime, const QDateTime &previousTick,
                  const QDateTime &now);
