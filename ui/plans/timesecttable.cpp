/*
 * Converts seconds to section fields and sections to bar rectangles.
 */
#include "timesecttable.h"

void SetSectionSeconds(int32_t *section, int startSeconds, int endSeconds) {
  // 5430 seconds give 1:30:30, and a full day's 86400 give 24:00:00.
  section[kStartH] = startSeconds / 3600;
  section[kStartM] = (startSeconds - section[kStartH] * 3600) / 60;
  section[kStartS] = startSeconds % 60;
  section[kEndH] = endSeconds / 3600;
  section[kEndM] = (endSeconds - section[kEndH] * 3600) / 60;
  section[kEndS] = endSeconds % 60;
}

QRect SectionBarRect(int day, const int32_t *section, int span) {
  const int s = SectionStartSeconds(section);
  const int e = SectionEndSeconds(section);
  // Zeroed and reversed sections give an empty rectangle, which the table does not paint.
  if (s >= e) return QRect();
  // At a span of 360 pixels, 08:00 to 09:00 is 3600 * 360 / 86400 = 15 pixels wide; two minutes
  // round down to 0 and are raised to 1.
  int w = (e - s) * span / kSecondsPerDay;
  if (w == 0) {
    // Under a minute nothing is drawn; the schedule itself stays as it is.
    if (e - s < 60) return QRect();
    w = 1;
  }
  return QRect(kBarLeft + s * span / kSecondsPerDay, kBarTop + kRowHeight * day, w, kRowHeight);
}
