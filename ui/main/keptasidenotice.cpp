#include "keptasidenotice.h"

#include <QPair>
#include <QStringList>

#include "cdatamanager.h"
#include "cinitlanguage.h"

QString KeptAsideNotice(CDataManager *dm) {
  const QPair<QString, const char *> files[] = {
      {dm->globalSettingsKeptAside(),
       "Tip.The program settings could not be read; they are kept aside and the defaults are "
       "used."},
      {dm->settingsKeptAside(),
       "Tip.The user settings could not be read; they are kept aside and the defaults are used."}};
  CInitLanguage *language = CInitLanguage::GetInstance();
  QStringList lines;
  for (const auto &file : files)
    if (!file.first.isEmpty())
      lines << language->GetString(QLatin1String(file.second)) << file.first;
  // The other stores under one line: each file's name says which it was.
  const QStringList stores = dm->takeStoresKeptAside();
  if (!stores.isEmpty())
    lines << language->GetString(QStringLiteral(
                 "Tip.Stored data could not be read in full; it is kept aside and what could be "
                 "read is used."))
          << stores;
  const QStringList records = dm->takeUserRecordsUnread();
  if (!records.isEmpty())
    lines << language->GetString(QStringLiteral(
                 "Tip.These users' records cannot be read, so they are not in the user list; "
                 "they are left as they are for the administrator to mend:"))
          << records;
  return lines.join(QLatin1Char('\n'));
}
