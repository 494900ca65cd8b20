/*
 * Translates the week schedule between the store's periods, counted in seconds of the day, and the
 * table's hour, minute and second fields, and maps the packing interval to its combo item.
 */
#include "planstores.h"

#include <QtGlobal>

#include "cxmlbackupperiodtimemanager.h"

void LoadWeekSchedule(CXmlBackupPeriodTimeManager &store, TimeSectTable *table) {
  for (int d = 0; d < kWeekDays; ++d) {
    CXmlBackupWeek *week = store.FindWeek(d);
    // A day without a stored week keeps the zeroed sections the caller passed in.
    if (!week) continue;
    int k = 0;
    for (CXmlBackupPeriod *p = week->FirstPeriod(); p && k < kDaySections; p = week->NextPeriod()) {
      const int start = p->GetStartTime();
      const int end = p->GetEndTime();
      if (start == end) continue;
      // The end may equal kSecondsPerDay, which is 24:00:00. Skipped periods do not advance k, so
      // the accepted ones fill the slots without gaps.
      if (start < 0 || end < 0 || start > kSecondsPerDay || end > kSecondsPerDay) continue;
      SetSectionSeconds(table->days[d][k], start, end);
      table->days[d][k][kSectFlag] = 0;
      ++k;
    }
  }
}

void StoreWeekSchedule(const TimeSectTable &table, CXmlBackupPeriodTimeManager &store) {
  // Cleared first, so that no earlier period survives beside the new ones.
  store.ClearWeeks();
  for (int d = 0; d < kWeekDays; ++d) {
    CXmlBackupWeek *week = store.AddWeek(d);
    for (int k = 0; k < kDaySections; ++k) {
      const int32_t *s = table.days[d][k];
      // Unset sections are left out, but k stays the slot number, so stored numbers may have gaps.
      if (!SectionIsSet(s)) continue;
      week->AddPeriod(k, kStoredPeriodStatus, SectionStartSeconds(s), SectionEndSeconds(s));
    }
  }
}

int PacketTimeIndex(int packetTime) {
  // 15, 30, 45 and 60 land on their items, 0 on "15" and 20 on "30"; values
  // outside the list stay on its ends.
  return qBound(0, packetTime / 16, 3);
}
