/*
 * Keeps a locked set of string keys, each made of the cleaned folder path, the act and the cause,
 * so that a repeated failure is recognised and a folder's entries can be removed together by their
 * prefix.
 */
#include "writefaultstold.h"

#include <QDir>

namespace {

// The line break ends the folder part, so clearing /rec does not also match /rec2.
QString FolderKey(const QString &folder) { return QDir::cleanPath(folder) + QLatin1Char('\n'); }

}  // namespace

bool WriteFaultsTold::Take(WrittenAct act, zplatform::WriteFault fault, const QString &folder) {
  const QString key = FolderKey(folder) + QString::number(int(act)) + QLatin1Char(' ') +
                      QString::number(int(fault));
  QMutexLocker lock(&m_lock);
  if (m_told.contains(key)) return false;
  m_told.insert(key);
  return true;
}

void WriteFaultsTold::Succeeded(const QString &folder) {
  const QString prefix = FolderKey(folder);
  QMutexLocker lock(&m_lock);
  for (auto it = m_told.begin(); it != m_told.end();)
    it = it->startsWith(prefix) ? m_told.erase(it) : std::next(it);
}

void WriteFaultsTold::Forget() {
  QMutexLocker lock(&m_lock);
  m_told.clear();
}
