/*
 * Asks dladdr which library holds SettingsPath itself, builds the ini path beside that library and
 * reads the search password from there, with a built-in default.
 */
#include "searchsettings.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QSettings>

namespace hcbridge {

std::string SettingsPath() {
  Dl_info info{};
  // An empty path means the library's location is unknown.
  if (!dladdr(reinterpret_cast<void *>(&SettingsPath), &info) || !info.dli_fname) return {};
  return (QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + "/Hcbridge.ini")
      .toStdString();
}

std::string SearchDefaultPassword() {
  const QSettings settings(QString::fromStdString(SettingsPath()), QSettings::IniFormat);
  return settings.value("Search/DefaultPassword", QStringLiteral("80864")).toString().toStdString();
}

}  // namespace hcbridge
