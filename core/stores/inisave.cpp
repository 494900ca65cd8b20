#include "inisave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QSettings>

#include "savemark.h"

namespace {

// The same lock QSettings' own writers take, so our saves and theirs
// follow one another.
const int kLockWaitMs = 5000;

bool writeAll(int fd, const QByteArray &bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

bool SaveIniAtomic(const QString &path, const std::function<void(QSettings &)> &edit) {
  if (path.isEmpty()) return false;
  QLockFile lock(path + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return false;

  QByteArray before;
  QFile current(path);
  if (current.exists()) {
    if (!current.open(QIODevice::ReadOnly)) return false;
    before = current.readAll();
    current.close();
  }
  const QByteArray target = QFile::encodeName(path);
  QByteArray temp = target + kSaveTempMark + "XXXXXX";
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return false;
  const bool copied = writeAll(fd, before);
  if (::close(fd) != 0 || !copied) {
    ::unlink(temp.constData());
    return false;
  }
  const QString tempPath = QFile::decodeName(temp);
  bool ok;
  {
    QSettings ini(tempPath, QSettings::IniFormat);
    edit(ini);
    ini.sync();
    ok = ini.status() == QSettings::NoError;
  }
  // QSettings' save replaced our copy with a file of its own mode.
  ok = ok && ::chmod(temp.constData(), S_IRUSR | S_IWUSR) == 0;
  const int sync = ok ? ::open(temp.constData(), O_RDONLY) : -1;
  ok = ok && sync >= 0 && ::fsync(sync) == 0;
  if (sync >= 0) ::close(sync);
  if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  return true;
}
