#pragma once
// A full disk as a writer meets it, without a disk: while a FileSizeLimit
// lives, no file of this process grows past its bytes (the write that does
// not fit fails with EFBIG).

class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
  bool set() const { return m_set; }

 private:
  unsigned long m_old = 0;
  bool m_set = false;
};
