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
  // Each group of files under its one line: each file's name says which it was.
  auto group = [&](const char *key, const QStringList &files) {
    if (!files.isEmpty()) lines << language->GetString(QLatin1String(key)) << files;
  };
  group(
      "Tip.Stored data could not be read in full; it is kept aside and what could be read is used.",
      dm->takeStoresKeptAside());
  group(
      "Tip.These users' records cannot be read, so they are not in the user list; they are left "
      "as they are for the administrator to mend:",
      dm->takeUserRecordsUnread());
  return lines.join(QLatin1Char('\n'));
}
