#include "zxmlfile.h"

#include <cerrno>

#include "corelog.h"
#include "savefailure.h"
#include "xmlsave.h"

bool CBrokenFileGuard::beforeSave(const QString &path) {
  if (m_path.isEmpty() || m_path != path) return true;
  if (!MoveAsideBadStore(path)) {
    // The save that asked cannot happen: told as that save's failure.
    NoteSaveResult(path, false, errno);
    return false;
  }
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
