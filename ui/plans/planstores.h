#pragma once
// How the storage plan page's values map to the two plan stores, without
// widgets: the week schedule from and into backupPeriod.xml's store, and
// the packing interval's combo index.
#include "timesecttable.h"

class CXmlBackupPeriodTimeManager;

// Channel types of backup.xml.
constexpr int kStoreChannelVideo = 2;
constexpr int kStoreChannelPort = 3;
// The status every stored section carries.
constexpr int kStoredPeriodStatus = 2;

// Fills a zeroed schedule from the store: per day its first six periods
// whose start differs from the end, in store order. Periods with times
// outside the day are skipped.
void LoadWeekSchedule(CXmlBackupPeriodTimeManager &store, TimeSectTable *table);
// Replaces the store's weeks: all seven days, each with its set sections.
void StoreWeekSchedule(const TimeSectTable &table, CXmlBackupPeriodTimeManager &store);
// The combo index (items 15, 30, 45, 60) of a stored packing interval.
int PacketTimeIndex(int packetTime);
