#pragma once
// A real full file system for the tests of what a full disk does: a tmpfs
// of a few KiB of the test's own, in a mount namespace of this process.
#include <sched.h>
#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace coretest {

// A file system of `kib` KiB of its own at `dir`, seen by this process
// alone; false where this process may not mount.
inline bool SmallDisk(const QString &dir, int kib) {
  static bool ownNamespace = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (!ownNamespace) return false;
  const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
  return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Makes the small disk at `dir` read-only (or writable again).
inline bool SmallDiskReadOnly(const QString &dir, bool readOnly) {
  return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs",
                 MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}

// Takes the small disk at `dir` away again (its files with it).
inline bool DropSmallDisk(const QString &dir) {
  return ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH) == 0;
}

// Fills the file system that holds `dir` to its last byte with the file
// "<dir>/filler".
inline void FillDisk(const QString &dir) {
  QFile filler(dir + QStringLiteral("/filler"));
  if (!filler.open(QIODevice::WriteOnly)) return;
  const QByteArray block(4096, 'x');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  // What a whole block no longer takes, a byte may.
  while (filler.write("x", 1) == 1 && filler.flush()) {
  }
}

}  // namespace coretest
