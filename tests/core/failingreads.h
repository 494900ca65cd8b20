#pragma once
// A disk whose reads fail with EIO, through the whole-file read's seam: the
// stores' reads fail, the test's own reads of the same files do not.
#include <unistd.h>

#include <cerrno>

#include "wholefileread.h"

namespace coretest {

// While one lives, the next `failures` reads fail (-1: every read).
class FailingReads {
 public:
  explicit FailingReads(int failures) {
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
  static int &left() {
    static int n = 0;
    return n;
  }
  static int &failed() {
    static int n = 0;
    return n;
  }
  static ssize_t read(int fd, void *buffer, size_t size) {
    if (left() == 0) return ::read(fd, buffer, size);
    if (left() > 0) --left();
    ++failed();
    errno = EIO;
    return -1;
  }
};

}  // namespace coretest
