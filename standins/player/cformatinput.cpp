#include "cformatinput.h"

#include <cerrno>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace player {

namespace {
// How much the demuxer asks for at a time.
constexpr int kBufferBytes = 64 * 1024;
}  // namespace

CFormatInput::CFormatInput(ReadAt read, SizeOf size)
    : m_read(std::move(read)), m_size(std::move(size)) {}

CFormatInput::~CFormatInput() { close(); }

bool CFormatInput::open(const QString &name) {
  close();
  auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferBytes));
  if (!buffer) return false;
  m_io = avio_alloc_context(buffer, kBufferBytes, 0, this, &CFormatInput::readPacket, nullptr,
                            &CFormatInput::seek);
  if (!m_io) {
    av_free(buffer);
    return false;
  }
  m_position = 0;
  m_format = avformat_alloc_context();
  if (!m_format) {
    close();
    return false;
  }
  m_format->pb = m_io;
  // A failed open frees the context, never the reads given to it.
  if (avformat_open_input(&m_format, name.toUtf8().constData(), nullptr, nullptr) < 0) {
    close();
    return false;
  }
  return true;
}

void CFormatInput::close() {
  if (m_format) avformat_close_input(&m_format);
  if (m_io) {
    // The demuxer may have put a buffer of its own in place of ours.
    av_freep(&m_io->buffer);
    avio_context_free(&m_io);
  }
}

int CFormatInput::readPacket(void *opaque, uint8_t *buffer, int size) {
  auto *self = static_cast<CFormatInput *>(opaque);
  if (size <= 0) return 0;
  const ssize_t got = self->m_read(uint64_t(self->m_position), buffer, size_t(size));
  if (got < 0) return AVERROR(EIO);  // the cause is kept by whoever reads
  if (got == 0) return AVERROR_EOF;
  self->m_position += got;
  return int(got);
}

int64_t CFormatInput::seek(void *opaque, int64_t offset, int whence) {
  auto *self = static_cast<CFormatInput *>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return self->m_size();
  int64_t to = offset;
  if (whence == SEEK_CUR) {
    to += self->m_position;
  } else if (whence == SEEK_END) {
    const int64_t size = self->m_size();
    if (size < 0) return AVERROR(EIO);
    to += size;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  if (to < 0) return AVERROR(EINVAL);
  self->m_position = to;
  return to;
}

}  // namespace player
