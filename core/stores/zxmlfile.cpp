#include "zxmlfile.h"

#include <QString>

#include "xmlsave.h"

bool CBrokenFileGuard::beforeSave(const char *path) {
  if (!m_broken) return true;
  if (!MoveAsideBadStore(QString::fromUtf8(path ? path : ""))) return false;
  m_broken = false;
  return true;
}
