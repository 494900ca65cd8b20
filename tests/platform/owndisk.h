#pragma once
// A file system of this process's own, mounted over a folder: a full disk
// as a writer meets it (ENOSPC), or a read-only one (EROFS). Needs the right
// to mount (root); the mounts are seen by this process alone and go with it.
#include <QString>

class OwnDisk {
 public:
  // The mounts are seen by the threads started after this call only (a
  // mount namespace is a thread's own): a test whose writers run on
  // threads of their own calls it before it starts them.
  static bool Prepare();
  // A tmpfs of `kib` KiB over the existing folder `dir`, read-only when
  // asked; mounted() is false where this process may not mount.
  OwnDisk(const QString &dir, int kib, bool readOnly = false);
  ~OwnDisk();
  OwnDisk(const OwnDisk &) = delete;
  OwnDisk &operator=(const OwnDisk &) = delete;
  bool mounted() const { return m_mounted; }
  // Fills the disk to its last byte (a file "filler" in its root).
  bool fill() const;
  // Frees what fill() took.
  void unfill() const;
  // Makes the disk read-only, its files kept (or writable again).
  bool setReadOnly(bool readOnly) const;

 private:
  QString m_dir;
  bool m_mounted = false;
};
