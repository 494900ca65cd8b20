#include "saveleftovers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "savemark.h"

namespace {

int removeIn(const QDir &folder) {
  // Only names with our mark: an operator's "data.xml.backup" stays. What
  // may follow the mark's six characters is the settings library's own
  // temporary file or lock of our marked copy.
  static const QRegularExpression leftover(
      QStringLiteral("^.+\\.(xml|ini)%1[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6}|\\.lock)?$"
                     "|^Config\\.ini\\.lock$")
          .arg(QRegularExpression::escape(QLatin1String(kSaveTempMark))));
  int removed = 0;
  for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (leftover.match(name).hasMatch() && QFile::remove(folder.filePath(name))) ++removed;
  }
  return removed;
}

}  // namespace

int RemoveSaveLeftovers(const QString &usersFolder) {
  const QDir users(usersFolder);
  if (usersFolder.isEmpty() || !users.exists()) return 0;
  int removed = removeIn(users);
  for (const QString &user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    removed += removeIn(QDir(users.filePath(user)));
  return removed;
}
