#include "wholefileread.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Four more tries over about 0.3 s, as a disk that passes through an error
// needs: longer would hold the window on a disk that keeps failing.
constexpr int kRetries = 4;
constexpr unsigned long kRetryPauseMs[kRetries] = {25, 50, 100, 125};
constexpr size_t kChunk = 64 * 1024;

std::atomic<WholeFileReadFn> g_read{nullptr};

ssize_t readSome(int fd, void *buffer, size_t size) {
  const WholeFileReadFn read = g_read.load();
  return read ? read(fd, buffer, size) : ::read(fd, buffer, size);
}

}  // namespace

WholeFileRead ReadWholeFile(const QString &path, QByteArray *bytes, int *error) {
  if (error) *error = 0;
  bytes->clear();
  // A folder, a named pipe or any other non-file in a store's place is no
  // store: judged as before, by the file's own load, never waited on.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return WholeFileRead::NotOpened;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return WholeFileRead::NotOpened;
  QByteArray out;
  char chunk[kChunk];
  int tries = 0;
  int lastError = 0;
  for (;;) {
    const ssize_t n = readSome(fd, chunk, sizeof chunk);
    if (n > 0) {
      out.append(chunk, int(n));
      tries = 0;
      continue;
    }
    if (n == 0) break;
    lastError = errno ? errno : EIO;
    if (lastError == EINTR) continue;
    if (tries == kRetries) break;
    QThread::msleep(kRetryPauseMs[tries++]);
  }
  ::close(fd);
  if (lastError != 0 && tries == kRetries) {
    if (error) *error = lastError;
    return WholeFileRead::ReadFailed;
  }
  *bytes = out;
  return WholeFileRead::Read;
}

QString ReadFailureText(const QString &path, int error) {
  return path + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(error));
}

void SetWholeFileReadForTest(WholeFileReadFn read) { g_read.store(read); }
