/*
 * Sorts failed store loads into two kinds and holds back saves accordingly. LoadGuardedXml marks
 * the guard; beforeSave then refuses a file that could not be read, or moves a broken one aside
 * before its path is written. Unread stores also go into a process-wide list, filled and drained
 * under one mutex, for a later notice.
 */
#include "zxmlfile.h"

#include <QMutex>
#include <cerrno>
#include <cstring>

#include "corelog.h"
#include "savefailure.h"
#include "wholefileread.h"
#include "xmlload.h"
#include "xmlsave.h"
#include "zxmlstorecodes.h"

namespace {
QMutex g_unreadLock;
QStringList g_unread;  // guarded by g_unreadLock
}  // namespace

void CBrokenFileGuard::markReadFailed(const QString &path, int error) {
  m_unread = path;
  m_readError = error;
  NoteStoreUnread(path, error);
}

void NoteStoreUnread(const QString &path, int error) {
  qCWarning(lcCore).noquote() << "store could not be read, left as it is:" << path
                              << std::strerror(error);
  const QString told = ReadFailureText(path, error);
  QMutexLocker locker(&g_unreadLock);
  // Compared by the whole told text, so the same failure repeated before the list is taken appears
  // once.
  if (!g_unread.contains(told)) g_unread << told;
}

int LoadGuardedXml(TiXmlDocument &document, const char *path, CBrokenFileGuard &guard) {
  int readError = 0;
  // Success leaves the guard as it was: marks from an earlier load last until reset().
  if (LoadXmlDocument(document, path, &readError)) return 0;
  const QString file = QString::fromUtf8(path ? path : "");
  if (readError != 0) {
    guard.markReadFailed(file, readError);
    return kXmlReadError;
  }
  // A missing file is not marked, as there is nothing to move aside.
  if (StoreFileThere(file)) guard.markBroken(file);
  return kXmlFileError;
}

QStringList TakeStoresUnread() {
  QMutexLocker locker(&g_unreadLock);
  QStringList taken;
  taken.swap(g_unread);
  return taken;
}

bool CBrokenFileGuard::beforeSave(const QString &path) {
  if (!m_unread.isEmpty() && m_unread == path) {
    NoteSaveResult(path, false, m_readError);
    return false;
  }
  if (m_path.isEmpty() || m_path != path) return true;
  if (!MoveAsideBadStore(path)) {
    // The save that asked cannot happen: told as that save's failure.
    NoteSaveResult(path, false, errno);
    return false;
  }
  // Cleared only after the move worked, so a failed move keeps refusing saves and later saves go
  // straight through.
  m_path.clear();
  return true;
}

QString CBrokenFileGuard::keepAside() {
  QString aside;
  if (m_path.isEmpty() || !MoveAsideBadStore(m_path, &aside)) return QString();
  m_path.clear();
  return aside;
}

void NoteKeptAside(const QString &aside, const std::function<int()> &save, QStringList *kept) {
  if (aside.isEmpty()) return;
  qCWarning(lcCore) << "store unreadable, kept aside as" << aside;
  if (kept) kept->append(aside);
  if (save && save() != 0) qCWarning(lcCore) << "what could be read was not written in place of" << aside;
}
