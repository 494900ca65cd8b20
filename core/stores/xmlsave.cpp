#include "xmlsave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QFile>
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

namespace {
// Whether anything is at `path`, a link that leads nowhere included.
bool Present(const QString &path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
}  // namespace

bool MoveAsideBadStore(const QString &path, QString *moved) {
  if (path.isEmpty() || !Present(path)) return true;
  // An earlier copy is never replaced: the first failure may hold what the
  // operator needs.
  QString aside = path + QStringLiteral(".bad");
  for (int n = 1; Present(aside); ++n) {
    if (n > 9999) return false;
    aside = QStringLiteral("%1.%2.bad").arg(path).arg(n);
  }
  // The entry itself moves: a link goes as the link it is.
  if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
    return false;
  if (moved) *moved = aside;
  return true;
}
