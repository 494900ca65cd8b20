#include "xmlsave.h"

#include <fcntl.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "savemark.h"

bool SaveXmlDocumentAtomic(const TiXmlDocument &document, const QString &path) {
  if (path.isEmpty()) return false;
  const QByteArray target = QFile::encodeName(path);
  QByteArray temp = target + kSaveTempMark + "XXXXXX";
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return false;
  FILE *file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temp.constData());
    return false;
  }
  bool ok = document.SaveFile(file);
  ok = (std::fflush(file) == 0) && ok;
  ok = (::fsync(fd) == 0) && ok;
  ok = (std::fclose(file) == 0) && ok;
  if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  return true;
}

bool MoveAsideBadStore(const QString &path, QString *moved) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return true;
  // An earlier copy is never replaced: the first failure may hold what the
  // operator needs.
  QString aside = path + QStringLiteral(".bad");
  for (int n = 1; QFileInfo::exists(aside); ++n) {
    if (n > 9999) return false;
    aside = QStringLiteral("%1.%2.bad").arg(path).arg(n);
  }
  if (!QFile::rename(path, aside)) return false;
  if (moved) *moved = aside;
  return true;
}
