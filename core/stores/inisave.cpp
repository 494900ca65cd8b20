#include "inisave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>
#include <cerrno>

#include "savefailure.h"
#include "savemark.h"
#include "wholefileread.h"

namespace {

// The same lock QSettings' own writers take, so our saves and theirs
// follow one another.
const int kLockWaitMs = 5000;
const int kUtf8Mib = 106;  // the IANA number of UTF-8

bool writeAll(int fd, const QByteArray &bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// A copy of `bytes` beside `target` (mode 0600), marked like every copy of
// ours so that the clean-up at start clears it should we be killed; the
// empty text when none can be made.
QString markedCopy(const QString &target, const QByteArray &bytes) {
  QByteArray temp = QFile::encodeName(target) + kSaveTempMark + "XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return QString();
  const bool copied = writeAll(fd, bytes);
  if (::close(fd) != 0 || !copied) {
    ::unlink(temp.constData());
    return QString();
  }
  return QFile::decodeName(temp);
}

// Runs `read` on what the library makes of `bytes` as the file `path`: on a
// copy, whose new name the library has never parsed; on `path` itself when
// no copy can be made beside it.
void readAsOnDisk(const QString &path, const QByteArray &bytes, const char *codec,
                  const std::function<void(QSettings &)> &read) {
  const QString copy = markedCopy(path, bytes);
  {
    QSettings ini(copy.isEmpty() ? path : copy, QSettings::IniFormat);
    if (codec) ini.setIniCodec(codec);
    read(ini);
  }
  if (!copy.isEmpty()) QFile::remove(copy);
}

}  // namespace

namespace {

// errno of the step that failed (0 when it gave none, EIO-like failures of
// the library among them), or -1 once the file is on disk.
int saveIni(const QString &path, const std::function<void(QSettings &)> &edit) {
  QLockFile lock(path + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return 0;

  // The edits go onto the whole of what is there now: a file that cannot be
  // read whole is not replaced by one that lost what could not be read.
  QByteArray before;
  if (QFile::exists(path)) {
    int readError = 0;
    if (ReadWholeFile(path, &before, &readError) != WholeFileRead::Read) return readError;
  }
  errno = 0;
  const QString tempPath = markedCopy(path, before);
  if (tempPath.isEmpty()) return errno;
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = QFile::encodeName(tempPath);
  int error = 0;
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
    error = errno;
    ::unlink(temp.constData());
    return error;
  }
  return -1;
}

}  // namespace

bool SaveIniAtomic(const QString &path, const std::function<void(QSettings &)> &edit) {
  if (path.isEmpty()) return false;
  const int error = saveIni(path, edit);
  NoteSaveResult(path, error < 0, qMax(error, 0));
  return error < 0;
}

bool IniFileReadsCleanly(const QString &path, int *readError) {
  if (readError) *readError = 0;
  if (!QFile::exists(path)) return true;
  QByteArray bytes;
  int error = 0;
  const WholeFileRead read = ReadWholeFile(path, &bytes, &error);
  if (read == WholeFileRead::ReadFailed && readError) *readError = error;
  if (read != WholeFileRead::Read) return false;
  bool clean = false;
  readAsOnDisk(path, bytes, nullptr, [&clean](QSettings &ini) {
    ini.allKeys();  // the status is known once the file is parsed
    clean = ini.status() == QSettings::NoError;
  });
  return clean;
}

QVariantMap ReadIniKeys(const QString &path) {
  QVariantMap keys;
  QByteArray bytes;
  if (ReadWholeFile(path, &bytes) != WholeFileRead::Read) return keys;
  // The library knows a UTF-8 mark itself; a wider text is handed to it as
  // UTF-8, without its mark.
  const char *codec = nullptr;
  const QTextCodec *unicode = QTextCodec::codecForUtfText(bytes, nullptr);
  if (unicode && unicode->mibEnum() != kUtf8Mib) {
    QString text = unicode->toUnicode(bytes);
    if (text.startsWith(QChar(QChar::ByteOrderMark))) text.remove(0, 1);
    bytes = text.toUtf8();
    codec = "UTF-8";
  }
  static const QRegularExpression printable(QStringLiteral("^[\\x20-\\x7e]+$"));
  readAsOnDisk(path, bytes, codec, [&keys](QSettings &ini) {
    for (const QString &key : ini.allKeys())
      if (printable.match(key).hasMatch()) keys.insert(key, ini.value(key));
  });
  return keys;
}
