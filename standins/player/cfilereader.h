#pragma once
// A local file read by offset (pread), never mapped: another process may
// cut it short or replace it while it plays, and bytes no longer there are
// then a short read, not a fault of the whole process.
//
// A failing disk's error (EIO and the like) may pass: an open or a read
// that meets one is tried again four times over some 0.3 s. One that keeps
// failing is the file's fault, given with its errno, never its end.
#include <sys/types.h>

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace player {

class CFileReader {
 public:
  CFileReader() = default;
  CFileReader(const CFileReader &) = delete;
  CFileReader &operator=(const CFileReader &) = delete;
  ~CFileReader();

  // Opens `name` (an encoded file name) for reading; 0, or the errno of
  // an open that failed for good.
  int open(const QByteArray &name);
  // The file's size now, which may differ from its size at the open; -1
  // when it cannot be told.
  int64_t size() const;
  // Up to `size` bytes at `offset`: how many were read (fewer at the
  // file's end, where it now is), or -1 once the read keeps failing, its
  // errno in `*error`. Safe from several threads at once.
  ssize_t readAt(uint64_t offset, uint8_t *data, size_t size, int *error) const;
  // Once `flag` is set a failing read is given up at once (the file is
  // being closed).
  void setGiveUp(const std::atomic<bool> *flag) { m_giveUp = flag; }

 private:
  int m_fd = -1;
  const std::atomic<bool> *m_giveUp = nullptr;
};

}  // namespace player
