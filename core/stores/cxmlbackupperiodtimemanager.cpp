/*
 * Moves a weekly schedule between XML and a two-level list, weeks holding periods. Load rebuilds
 * the list and remembers the path that Save later writes to, so Load has to run first. A read that
 * ends early is noted in the guard, which Save consults before it replaces the file.
 */
#include "cxmlbackupperiodtimemanager.h"

#include <tinyxml.h>

#include <QFile>

#include "xmlload.h"
#include "xmlsave.h"
#include "ztextfield.h"
#include "zxmlstorecodes.h"

CXmlBackupPeriod *CXmlBackupWeek::AddPeriod(int number, int status, int startTime, int endTime) {
  return m_periods.append(new CXmlBackupPeriod(number, status, startTime, endTime));
}

CXmlBackupPeriod *CXmlBackupWeek::FindPeriod(int number) const {
  return m_periods.find([=](const CXmlBackupPeriod &p) { return p.GetNumber() == number; });
}

// Null when no week has that number. Load adds one entry per Week element without merging equal
// numbers.
CXmlBackupWeek *CXmlBackupPeriodTimeManager::FindWeek(int weekNo) const {
  return m_weeks.find([=](const CXmlBackupWeek &w) { return w.GetWeekNo() == weekNo; });
}

int CXmlBackupPeriodTimeManager::Load(const char *path) {
  if (!path) return kXmlNoPath;
  // Emptied before parsing, so a failed load leaves no weeks rather than those of the previous
  // file.
  m_weeks.clear();
  m_path = path;
  m_broken.reset();

  TiXmlDocument doc;
  if (const int rc = LoadGuardedXml(doc, path, m_broken)) return rc;
  TiXmlElement *root = doc.FirstChildElement("BackupManager");
  if (!root) {
    m_broken.markBroken(path);
    return kXmlNoRoot;
  }
  TiXmlElement *weeks = root->FirstChildElement("Weeks");
  if (!weeks) return 0;
  for (TiXmlElement *w = weeks->FirstChildElement("Week"); w; w = w->NextSiblingElement("Week")) {
    CXmlBackupWeek *week = AddWeek(ReadIntText(w->Attribute("WeekNo")));
    // Counted afresh for each week and never written by Save. Periods added as 4 and 7 therefore
    // come back from the file as 0 and 1.
    int number = 0;
    for (TiXmlElement *p = w->FirstChildElement("Period"); p;
         p = p->NextSiblingElement("Period"), ++number)
      week->AddPeriod(number, ReadIntText(p->Attribute("Status")),
                      ReadIntText(p->Attribute("StartTime")), ReadIntText(p->Attribute("EndTime")));
  }
  return 0;
}

int CXmlBackupPeriodTimeManager::Save() {
  if (m_path.empty()) return kXmlNoPath;
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *root = new TiXmlElement("BackupManager");
  doc.LinkEndChild(root);
  // An empty schedule is written without a Weeks element, which Load accepts as success. A week
  // without periods still gets its own element.
  if (!m_weeks.empty()) {
    auto *weeks = new TiXmlElement("Weeks");
    m_weeks.forEach([weeks](const CXmlBackupWeek &w) {
      auto *week = new TiXmlElement("Week");
      week->SetAttribute("WeekNo", w.GetWeekNo());
      w.forEachPeriod([week](const CXmlBackupPeriod &p) {
        auto *period = new TiXmlElement("Period");
        period->SetAttribute("Status", p.GetStatus());
        period->SetAttribute("StartTime", p.GetStartTime());
        period->SetAttribute("EndTime", p.GetEndTime());
        week->LinkEndChild(period);
      });
      weeks->LinkEndChild(week);
    });
    root->LinkEndChild(weeks);
  }
  if (!m_broken.beforeSave(m_path.c_str())) return kXmlFileError;
  return SaveXmlDocumentAtomic(doc, QString::fromStdString(m_path)) ? 0 : kXmlFileError;
}
