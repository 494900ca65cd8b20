#pragma once
// The weekly time sections of the storage plan, "backupPeriod.xml". Read by
// the outside backup program: names and nesting of the file never change.
#include <string>

#include "zownedlist.h"
#include "zxmlfile.h"

class CXmlBackupPeriod {
 public:
  CXmlBackupPeriod(int number, int status, int startTime, int endTime)
      : m_number(number), m_Status(status), m_StartTime(startTime), m_EndTime(endTime) {}
  virtual ~CXmlBackupPeriod() = default;

  int GetNumber() const { return m_number; }
  int GetStatus() const { return m_Status; }
  int GetStartTime() const { return m_StartTime; }  // seconds since midnight
  int GetEndTime() const { return m_EndTime; }

 private:
  int m_number;  // position within its day; not stored in the file
  int m_Status;
  int m_StartTime;
  int m_EndTime;
};

class CXmlBackupWeek {
 public:
  explicit CXmlBackupWeek(int weekNo) : m_WeekNo(weekNo) {}
  virtual ~CXmlBackupWeek() = default;

  int GetWeekNo() const { return m_WeekNo; }
  CXmlBackupPeriod *AddPeriod(int number, int status, int startTime, int endTime);
  CXmlBackupPeriod *FindPeriod(int number) const;
  void ClearPeriods() { m_periods.clear(); }
  CXmlBackupPeriod *FirstPeriod() { return m_periods.first(); }
  CXmlBackupPeriod *NextPeriod() { return m_periods.next(); }
  template <class F>
  void forEachPeriod(F f) const {
    m_periods.forEach(f);
  }

 private:
  int m_WeekNo;  // 0 Sunday .. 6 Saturday
  COwnedList<CXmlBackupPeriod> m_periods;
};

class CXmlBackupPeriodTimeManager {
 public:
  CXmlBackupPeriodTimeManager() = default;
  virtual ~CXmlBackupPeriodTimeManager() = default;

  int Load(const char *path);
  [[nodiscard]] int Save();
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken() { return m_broken.keepAside(); }
  void ClearWeeks() { m_weeks.clear(); }
  CXmlBackupWeek *AddWeek(int weekNo) { return m_weeks.append(new CXmlBackupWeek(weekNo)); }
  CXmlBackupWeek *FindWeek(int weekNo) const;

 private:
  std::string m_path;
  COwnedList<CXmlBackupWeek> m_weeks;
  CBrokenFileGuard m_broken;
};
