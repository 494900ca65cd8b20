#include "xmlsave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "savefailure.h"
#include "savemark.h"

namespace {

// errno of the first step that failed; 0 while all went well.
int keepFirst(int error, bool failed) {
  return error ? error : (failed ? (errno ? errno : EIO) : 0);
}

int saveAtomic(const TiXmlDocument &document, const QByteArray &target) {
  QByteArray temp = target + kSaveTempMark + "XXXXXX";
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return errno ? errno : EIO;
  FILE *file = ::fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return error ? error : EIO;
  }
  errno = 0;
  // The printer stops at nothing: a full disk shows at the latest when the
  // buffer is flushed, synced or closed, each of which is checked.
  int error = keepFirst(0, !document.SaveFile(file) || std::ferror(file));
  error = keepFirst(error, std::fflush(file) != 0);
  error = keepFirst(error, ::fsync(fd) != 0);
  error = keepFirst(error, std::fclose(file) != 0);
  error = keepFirst(error, !error && ::rename(temp.constData(), target.constData()) != 0);
  if (error) ::unlink(temp.constData());
  return error;
}

}  // namespace

bool SaveXmlDocumentAtomic(const TiXmlDocument &document, const QString &path) {
  if (path.isEmpty()) return false;
  const int error = saveAtomic(document, QFile::encodeName(path));
  NoteSaveResult(path, error == 0, error);
  return error == 0;
}

bool StoreFileThere(const QString &path) {
  struct stat info {};
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool MoveAsideBadStore(const QString &path, QString *moved) {
  if (!StoreFileThere(path)) return true;
  // An earlier copy is never replaced: the first failure may hold what the
  // operator needs. A link is moved itself, never the file it leads to.
  QString aside = path + QStringLiteral(".bad");
  for (int n = 1; StoreFileThere(aside); ++n) {
    if (n > 9999) return false;
    aside = QStringLiteral("%1.%2.bad").arg(path).arg(n);
  }
  // The entry itself moves: a link goes as the link it is.
  if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
    return false;
  if (moved) *moved = aside;
  return true;
}
