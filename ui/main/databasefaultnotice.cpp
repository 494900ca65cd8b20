/*
 * Joins two texts looked up in CInitLanguage and the file's name into a three-line notice; the
 * database and the fault choose the first text, the database alone the second.
 */
#include "databasefaultnotice.h"

#include <QStringList>

#include "cinitlanguage.h"

namespace {
// There is no default case, so a compiler that checks enum switches can point out a fault added
// without a text.
const char *CauseKey(FaultyDatabase database, DatabaseFault fault) {
  const bool log = database == FaultyDatabase::Log;
  switch (fault) {
    case DatabaseFault::DiskFull:
      return log ? "Tip.The log database cannot be written: the disk is full."
                 : "Tip.The index of local recordings cannot be written: the disk is full.";
    case DatabaseFault::NotWritable:
      return log ? "Tip.The log database cannot be written: the file or its folder is read-only."
                 : "Tip.The index of local recordings cannot be written: the file or its folder "
                   "is read-only.";
    case DatabaseFault::CannotOpen:
      return log ? "System.Database Error" : "Tip.The index of local recordings cannot be opened.";
    case DatabaseFault::None:
      break;
  }
  return nullptr;
}
}  // namespace

QString DatabaseFaultNotice(FaultyDatabase database, DatabaseFault fault, const QString &file) {
  const char *cause = CauseKey(database, fault);
  if (!cause) return QString();
  const CInitLanguage *language = CInitLanguage::GetInstance();
  const char *outcome =
      database == FaultyDatabase::Log
          ? "Tip.Alarms and operator actions are held and written to the log once it can be "
            "written again."
          : "Tip.New recordings and snapshots are not indexed: the local search does not find "
            "them.";
  // The file stands last, on a line of its own: CTipMessageWidget::PathOfText takes a path from a
  // text's last line.
  return QStringList{language->GetString(QLatin1String(cause)),
                     language->GetString(QLatin1String(outcome)), file}
      .join(QLatin1Char('\n'));
}
