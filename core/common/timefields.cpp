/*
 * Converts between 32-bit times and local calendar fields, with one reserved value for failure.
 */
#include "timefields.h"

#include <QDateTime>

void TimeToFields(TimeFields *out, int64_t time) {
  if (!out) return;
  // The cast drops the upper half: 4294967301 reads as 5, and -1 as 4294967295.
  const QDateTime when = QDateTime::fromSecsSinceEpoch(int64_t(uint32_t(time)), Qt::LocalTime);
  const QDate date = when.date();
  const QTime clock = when.time();
  out->year = date.year();
  out->month = date.month();
  out->day = date.day();
  out->hour = clock.hour();
  out->minute = clock.minute();
  out->second = clock.second();
}

int64_t FieldsToTime(const TimeFields &fields) {
  const QDate date(fields.year, fields.month, fields.day);
  const QTime clock(fields.hour, fields.minute, fields.second);
  if (!date.isValid() || !clock.isValid()) return kInvalidTime;
  const QDateTime when(date, clock, Qt::LocalTime);
  if (!when.isValid()) return kInvalidTime;
  const int64_t seconds = when.toSecsSinceEpoch();
  // The top value itself is refused, so a real time never equals the failure value.
  if (seconds < 0 || seconds >= kInvalidTime) return kInvalidTime;
  return seconds;
}
