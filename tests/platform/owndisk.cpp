#include "owndisk.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A mount namespace of this process's own, so that nothing else sees the
// disks and none outlives the test.
bool OwnNamespace() {
  static const bool own = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                          ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own;
}

}  // namespace

bool OwnDisk::Prepare() { return OwnNamespace(); }

OwnDisk::OwnDisk(const QString &dir, int kib, bool readOnly) : m_dir(dir) {
  if (!OwnNamespace()) return;
  const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
  m_mounted = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs",
                      readOnly ? MS_RDONLY : 0, options.constData()) == 0;
}

OwnDisk::~OwnDisk() {
  if (m_mounted) ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
}

bool OwnDisk::fill() const {
  const QByteArray path = QFile::encodeName(m_dir + QStringLiteral("/filler"));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  static const char block[4096] = {};
  ssize_t written = 0;
  while ((written = ::write(fd, block, sizeof block)) > 0) {
  }
  // Whatever room a whole block did not fit is taken byte by byte.
  while (written < 0 && errno == ENOSPC && ::write(fd, block, 1) == 1) {
  }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

void OwnDisk::unfill() const { QFile::remove(m_dir + QStringLiteral("/filler")); }

bool OwnDisk::setReadOnly(bool readOnly) const {
  return m_mounted && ::mount("tmpfs", QFile::encodeName(m_dir).constData(), "tmpfs",
                              MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}
