/*
 * Turns a login name into a folder directly under one users' root, and finds, creates or deletes
 * that folder. Finding, creating and deleting check the name first, so no separator or leading dot
 * gets into a path. FindUserFolder settles the letter case for the others. Nothing is remembered
 * between calls; the disk is asked each time.
 */
#include "userfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "xmlsave.h"

namespace {
constexpr int kMaxLoginNameBytes = 255;  // the UserName field holds 256 with the terminator
const QFileDevice::Permissions kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

// The permissions are set on an existing folder too, so one that was open to others is narrowed
// here. Parents that mkpath creates on the way are not narrowed.
bool MakeOwnerOnlyFolder(const QString &path) {
  if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) return false;
  return QFile::setPermissions(path, kOwnerOnlyDir);
}

QString FindUserFolder(const QString &usersRoot, const QString &name) {
  if (!IsValidLoginName(name) || usersRoot.isEmpty()) return QString();
  const QDir root(usersRoot);
  // The exact name goes first: where both "Bob" and "bob" exist, each user keeps his own folder.
  if (QFileInfo(root.absoluteFilePath(name)).isDir()) return name;
  const QStringList folders =
      root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString &folder : folders) {
    if (folder.compare(name, Qt::CaseInsensitive) == 0) return folder;
  }
  return QString();
}

QString UserRecordPath(const QString &userFolder) {
  return userFolder + QStringLiteral("/userinfo.xml");
}

QString FindUserRecord(const QString &usersRoot, const QString &name) {
  const QString folder = FindUserFolder(usersRoot, name);
  if (folder.isEmpty()) return QString();
  const QString record = UserRecordPath(QDir(usersRoot).absoluteFilePath(folder));
  // A record in any form is the user's, one that cannot be read too (a link
  // to itself or to nowhere, a folder): it holds his name and id.
  return StoreFileThere(record) ? record : QString();
}

bool IsValidLoginName(const QString &name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
  // Counted in bytes, not characters: 200 Cyrillic letters take 400 bytes and are refused.
  if (name.toUtf8().size() > kMaxLoginNameBytes) return false;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
      return false;
  }
  return true;
}

QString UsersRoot(const QString &programDir) {
  return QDir::cleanPath(QDir(programDir).absoluteFilePath(QStringLiteral("../User")));
}

bool CreateUserFolder(const QString &usersRoot, const QString &name, QString *folder) {
  if (!IsValidLoginName(name) || usersRoot.isEmpty()) return false;
  // An existing root keeps its permissions; the user's own folder is narrowed on every call.
  if (!QFileInfo(usersRoot).isDir() && !MakeOwnerOnlyFolder(usersRoot)) return false;
  // The user's existing folder, whatever its case: the list finds it so.
  const QString found = FindUserFolder(usersRoot, name);
  const QString path = QDir(usersRoot).absoluteFilePath(found.isEmpty() ? name : found);
  if (!MakeOwnerOnlyFolder(path)) return false;
  if (folder) *folder = path;
  return true;
}

bool RemoveUserFolder(const QString &usersRoot, const QString &name, const QString &loggedInName) {
  if (!IsValidLoginName(name)) return false;
  if (name.compare(loggedInName, Qt::CaseInsensitive) == 0) return false;
  const QString root = QFileInfo(usersRoot).canonicalFilePath();
  if (root.isEmpty()) return false;
  const QString found = FindUserFolder(usersRoot, name);
  if (found.isEmpty()) return false;
  const QFileInfo target(QDir(usersRoot).absoluteFilePath(found));
  // A link is refused before it is resolved, otherwise the folder it points to would be emptied.
  if (target.isSymLink() || !target.isDir()) return false;
  const QString resolved = target.canonicalFilePath();
  // Both sides are canonical, so links above the root do not matter; the folder must be a direct
  // child of the root.
  if (QFileInfo(resolved).path() != root) return false;
  return QDir(resolved).removeRecursively();
}
