#include "usertreemodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Deeper than any tree the client makes; a deeper one is left as it is
// rather than walked without end.
constexpr int kMaxDepth = 32;

int tighten(int fd, mode_t wanted) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (st.st_mode & 07777) == wanted) return 0;
  return ::fchmod(fd, wanted) == 0 ? 1 : 0;
}

// `folder` is an open descriptor of a folder; it is closed here.
int walk(int folder, int depth) {
  int changed = tighten(folder, kFolderMode);
  DIR *entries = ::fdopendir(folder);
  if (!entries) {
    ::close(folder);
    return changed;
  }
  while (dirent *entry = ::readdir(entries)) {
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    // Only folders and files are ours to tighten; a file that is already
    // owner-only is not opened, so a tree of recordings costs one look each.
    struct stat seen {};
    if (::fstatat(::dirfd(entries), entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(seen.st_mode) || S_ISDIR(seen.st_mode)) ||
        (S_ISREG(seen.st_mode) && (seen.st_mode & 07777) == kFileMode))
      continue;
    // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a planted FIFO from
    // stalling the start.
    const int fd = ::openat(::dirfd(entries), entry->d_name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
    } else if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
      changed += walk(fd, depth + 1);
    } else {
      if (S_ISREG(st.st_mode)) changed += tighten(fd, kFileMode);
      ::close(fd);
    }
  }
  ::closedir(entries);
  return changed;
}

}  // namespace

int TightenUserTree(const QString &usersFolder) {
  if (usersFolder.isEmpty()) return -1;
  const int fd =
      ::open(QFile::encodeName(usersFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  return walk(fd, 0);
}
