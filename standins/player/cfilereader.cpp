#include "cfilereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace player {

namespace {
// A failing try is tried again this often, after a pause that doubles from
// the first: a failing disk's passing error costs some 0.3 s at most.
constexpr int kTries = 5;
constexpr int kFirstRetryMs = 20;

// An error that a failing or busy disk gives and that may pass: tried again.
// Any other is the path's or the file's own answer.
bool MayPass(int error) {
  return error == EIO || error == EAGAIN || error == EBUSY || error == ETIMEDOUT ||
         error == ENOMEM || error == ENFILE || error == EMFILE || error == EINTR;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

CFileReader::~CFileReader() {
  if (m_fd >= 0) ::close(m_fd);
}

int CFileReader::open(const QByteArray &name) {
  int error = 0;
  for (int tries = 0, pauseMs = kFirstRetryMs; tries < kTries; ++tries, pauseMs *= 2) {
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) return 0;
    error = errno;
    if (!MayPass(error)) break;
    Pause(pauseMs);
  }
  return error;
}

int64_t CFileReader::size() const {
  struct stat info {};
  return m_fd >= 0 && fstat(m_fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

ssize_t CFileReader::readAt(uint64_t offset, uint8_t *data, size_t size, int *error) const {
  size_t done = 0;
  int tries = 0;
  int pauseMs = kFirstRetryMs;
  while (done < size) {
    const ssize_t got = ::pread(m_fd, data + done, size - done, off_t(offset + done));
    if (got > 0) {
      done += size_t(got);
      tries = 0;
      pauseMs = kFirstRetryMs;
      continue;
    }
    if (got == 0) break;  // the file's end, where it now is
    const int cause = errno;
    if (cause == EINTR) continue;
    if (!MayPass(cause) || ++tries >= kTries || (m_giveUp && *m_giveUp)) {
      *error = cause;
      return -1;
    }
    Pause(pauseMs);
    pauseMs *= 2;
  }
  return ssize_t(done);
}

}  // namespace player
