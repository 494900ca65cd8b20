/* A disk that fails for one file only, preloaded under a client by a check
 * (LD_PRELOAD): while the path named by ZORV_FAIL_READS_OF exists, every
 * pread of the file it names (followed if it is a link, matched by device
 * and inode) fails with EIO; reads of any other file go on. A check links
 * that path to a file to make its reads fail and removes the link to end
 * it: the fault cannot reach a file opened after it, however late the
 * check is to end it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*PreadFn)(int, void *, size_t, off_t);

static int Failing(int fd) {
  const char *path = getenv("ZORV_FAIL_READS_OF");
  struct stat target, file;
  return path && *path && stat(path, &target) == 0 && fstat(fd, &file) == 0 &&
         target.st_dev == file.st_dev && target.st_ino == file.st_ino;
}

static ssize_t Read(const char *name, int fd, void *data, size_t size, off_t offset) {
  if (Failing(fd)) {
    errno = EIO;
    return -1;
  }
  PreadFn next = (PreadFn)dlsym(RTLD_NEXT, name);
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, data, size, offset);
}

__attribute__((visibility("default"))) ssize_t pread(int fd, void *data, size_t size,
                                                     off_t offset) {
  return Read("pread", fd, data, size, offset);
}

__attribute__((visibility("default"))) ssize_t pread64(int fd, void *data, size_t size,
                                                       off_t offset) {
  return Read("pread64", fd, data, size, offset);
}
