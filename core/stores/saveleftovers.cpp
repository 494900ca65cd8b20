#include "saveleftovers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

int removeIn(const QDir &folder) {
  // mkstemp's and QSaveFile's six-character suffix after a store's own name.
  static const QRegularExpression leftover(
      QStringLiteral("^.+\\.(xml|ini)\\.[A-Za-z0-9]{6}$|^Config\\.ini\\.lock$"));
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
