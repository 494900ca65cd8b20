#pragma once
// A disk whose reads fail with EIO, through the whole-file read's seam: the
// stores' reads fail, the test's own reads of the same files do not.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <climits>

#include "wholefileread.h"

namespace coretest {

// While one lives, the next `failures` reads fail (-1: every read); of the
// file at `only` alone when it is given, other files reading as ever.
class FailingReads {
 public:
  explicit FailingReads(int failures, const QString &only = QString()) {
    target() = only.isEmpty() ? QString() : QFileInfo(only).canonicalFilePath();
    left() = failures;
    failed() = 0;
    SetWholeFileReadForTest(&FailingReads::read);
  }
  ~FailingReads() {
    SetWholeFileReadForTest(nullptr);
    left() = 0;
  }
  FailingReads(const FailingReads &) = delete;
  FailingReads &operator=(const FailingReads &) = delete;
  // The reads failed so far.
  static int failedReads() { return failed(); }

 private:
  static QString &target() {
    static QString path;
    return path;
  }
  static int &left() {
    static int n = 0;
    return n;
  }
  static int &failed() {
    static int n = 0;
    return n;
  }
  static bool isTarget(int fd) {
    if (target().isEmpty()) return true;
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, PATH_MAX);
    return n > 0 && QFile::decodeName(QByteArray(buffer, int(n))) == target();
  }
  static ssize_t read(int fd, void *buffer, size_t size) {
    if (left() == 0 || !isTarget(fd)) return ::read(fd, buffer, size);
    if (left() > 0) --left();
    ++failed();
    errno = EIO;
    return -1;
  }
};

// The reads of the file at `path` alone fail.
class FailingReadsOf : public FailingReads {
 public:
  explicit FailingReadsOf(const QString &path, int failures = -1) : FailingReads(failures, path) {}
};

}  // namespace coretest
