#include "cfilenoconvert.h"

#include <QFileDevice>
#include <cerrno>

#include "tessivo.h"

namespace modelbridge {

namespace {
// A full disk is told apart so the caller can stop the download.
constexpr int kDiskFull = -2;
}  // namespace

CFileNoConvert::~CFileNoConvert() { Close(); }

int CFileNoConvert::Open(const char *path, bool) {
  if (!path) return -1;
  m_file.setFileName(QString::fromLocal8Bit(path));
  if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) return -1;
  m_state = 1;
  return 0;
}

int CFileNoConvert::Close() {
  m_state = 2;
  if (m_file.isOpen()) {
    m_file.flush();
    m_file.close();
  }
  return 0;
}

int CFileNoConvert::write(const uint8_t *bytes, int size, bool *ok) {
  if (!bytes || size <= 0) return 0;
  errno = 0;
  const qint64 n = m_file.write(reinterpret_cast<const char *>(bytes), size);
  if (n != size) *ok = false;
  return n > 0 ? static_cast<int>(n) : 0;
}

int CFileNoConvert::afterWrite(bool ok) {
  ++m_writes;
  if (m_writes % kFlushEvery == 0) {
    m_file.flush();
    if (m_onFlush) m_onFlush(m_writes);
  }
  if (ok) return 0;
  return errno == ENOSPC ? kDiskFull : 0;
}

int CFileNoConvert::InputData(const uint8_t *bytes, int size, int *written) {
  if (!m_file.isOpen()) {
    if (written) *written = 0;
    return -1;
  }
  bool ok = true;
  const int n = write(bytes, size, &ok);
  const int result = afterWrite(ok);
  if (written) *written = result == 0 ? n : 0;
  return result;
}

int CFileNoConvert::WriteFrame(const uint8_t *bytes, int size, int, int, int,
                               const TessivoFrame *frame) {
  if (!m_file.isOpen()) return -1;
  bool ok = true;
  write(bytes, size, &ok);
  if (frame && frame->data && frame->dataSize > 0) write(frame->data, frame->dataSize, &ok);
  return afterWrite(ok);
}

}  // namespace modelbridge
