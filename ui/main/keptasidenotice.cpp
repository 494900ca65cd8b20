#include "keptasidenotice.h"

#include <QFileInfo>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <algorithm>

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "resourcefileread.h"
#include "zxmlfile.h"

namespace {

// What became of each store, told above the names of its kept files. A list
// that cannot be parsed at all starts empty; one damaged inside keeps what
// came before the damage.
const char kDeviceList[] =
    "Tip.The device list could not be read; it is kept aside and the list starts empty.";
const char kLog[] =
    "Tip.The alarm and operator log could not be read; it is kept aside and a new log is kept.";
const char kRecordIndex[] =
    "Tip.The index of local recordings could not be read; it is kept aside and a new index is "
    "kept.";
const char kUserList[] =
    "Tip.The user list could not be read; it is kept aside and the list is made again from the "
    "users' records.";
const char kLiveWindows[] =
    "Tip.The live windows of the last exit could not be read; they are kept aside and none is "
    "reopened.";
const char kMaps[] =
    "Tip.The map file could not be read; it is kept aside and the maps start empty.";
const char kReadFailed[] = "Tip.These files could not be read; they are left as they are:";
const char kOtherStores[] =
    "Tip.Stored data could not be read in full; it is kept aside and only what was read before "
    "the damage is used.";

// The store's own file name of a kept copy: "data.xml" of "data.xml.bad"
// and of "data.xml.2.bad".
QString StoredName(const QString &aside) {
  static const QRegularExpression keptSuffix(QStringLiteral("(\\.[0-9]+)?\\.bad$"));
  return QFileInfo(aside).fileName().remove(keptSuffix);
}

const char *HeadlineOf(const QString &aside) {
  const QString stored = StoredName(aside);
  if (stored == QLatin1String("data.xml")) return kDeviceList;
  if (stored == QLatin1String("ProcessInfo.db")) return kLog;
  if (stored == QLatin1String("StoryageInfo.db")) return kRecordIndex;
  if (stored == QLatin1String("userlist.xml")) return kUserList;
  if (stored == QLatin1String("preview.xml")) return kLiveWindows;
  if (stored == QLatin1String("map.info")) return kMaps;
  return kOtherStores;
}

}  // namespace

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
  // The other stores under one line for each outcome, in the order first
  // kept: each file's name says which store it was.
  QVector<QPair<const char *, QStringList>> groups;
  for (const QString &aside : dm->takeStoresKeptAside()) {
    const char *headline = HeadlineOf(aside);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [headline](const auto &g) { return g.first == headline; });
    if (group == groups.end()) group = groups.insert(groups.end(), {headline, QStringList()});
    group->second << aside;
  }
  for (const auto &group : qAsConst(groups))
    lines << language->GetString(QLatin1String(group.first)) << group.second;
  // Read errors of the disk are no damage: nothing was kept aside or saved
  // over; each file is named with the error (the program's own language and
  // skin files too, read before the login).
  QStringList failed = TakeStoresUnread() + TakeResourcesUnread();
  QStringList unread = dm->takeUserRecordsUnread();
  // A user's record the disk failed to read is noted by its load as well:
  // named once, with the users' records, and its error after it.
  for (QString &record : unread) {
    const auto told = std::find_if(failed.begin(), failed.end(), [&record](const QString &f) {
      return f.section(QLatin1Char('\n'), 0, 0) == record;
    });
    if (told == failed.end()) continue;
    record = *told;
    failed.erase(told);
  }
  if (!unread.isEmpty())
    lines << language->GetString(QLatin1String(
                 "Tip.These users' records cannot be read, so they are not in the user list; they "
                 "are left as they are for the administrator to mend:"))
          << unread;
  if (!failed.isEmpty())
    lines << language->GetString(QLatin1String(kReadFailed)) << failed;
  return lines.join(QLatin1Char('\n'));
}
