#pragma once
// An FFmpeg demuxer (AVI and any container libavformat reads) over the
// player's own reads of the file instead of FFmpeg's: a read that fails
// now and then is tried again there as for a raw file, and one that keeps
// failing is told as the file's fault, not taken as its end or as damage.
#include <sys/types.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

struct AVFormatContext;
struct AVIOContext;

namespace player {

class CFormatInput {
 public:
  // Bytes at an offset: how many (0 at the end), -1 once they cannot be read.
  using ReadAt = std::function<ssize_t(uint64_t offset, uint8_t *data, size_t size)>;
  // The file's size now, -1 when it cannot be told.
  using SizeOf = std::function<int64_t()>;

  CFormatInput(ReadAt read, SizeOf size);
  CFormatInput(const CFormatInput &) = delete;
  CFormatInput &operator=(const CFormatInput &) = delete;
  ~CFormatInput();

  // Opens the demuxer from the file's start; `name` only names the file to
  // FFmpeg. False when FFmpeg cannot open it; any open one is closed first.
  bool open(const QString &name);
  void close();
  AVFormatContext *format() const { return m_format; }

 private:
  static int readPacket(void *opaque, uint8_t *buffer, int size);
  static int64_t seek(void *opaque, int64_t offset, int whence);

  ReadAt m_read;
  SizeOf m_size;
  AVFormatContext *m_format = nullptr;
  AVIOContext *m_io = nullptr;
  int64_t m_position = 0;
};

}  // namespace player
