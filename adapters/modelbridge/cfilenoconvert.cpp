/*
 * Stores the received bytes as they are. Both input methods send them through write and then
 * afterWrite, which counts, flushes now and then and records failures. After a failure nothing
 * more is written until the file is opened again, and Close gives the final verdict.
 */
#include "cfilenoconvert.h"

#include <QFileDevice>

#include "tessivo.h"

namespace modelbridge {

CFileNoConvert::~CFileNoConvert() {
  // The download's end closes and checks; a recorder dropped without that
  // has no one left to tell.
  if (m_file.isOpen()) m_file.close();
}

int CFileNoConvert::Open(const char *path, bool) {
  if (!path) return -1;
  m_file.setFileName(QString::fromLocal8Bit(path));
  if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) return -1;
  m_state = 1;
  m_failed = false;
  return 0;
}

int CFileNoConvert::Close() {
  m_state = 2;
  if (m_file.isOpen()) {
    // The buffered bytes go out here: a full disk often shows only now.
    if (!m_file.flush()) m_failed = true;
    m_file.close();
    // QFile's close returns nothing, so its failure can only be read from error().
    if (m_file.error() != QFileDevice::NoError) m_failed = true;
  }
  return m_failed ? kRecorderWriteFailed : 0;
}

bool CFileNoConvert::write(const uint8_t *bytes, int size) {
  // Having nothing to write counts as success, and afterWrite still counts the call.
  if (!bytes || size <= 0) return true;
  return m_file.write(reinterpret_cast<const char *>(bytes), size) == size;
}

int CFileNoConvert::afterWrite(bool ok) {
  ++m_writes;
  // Flushes at the 40th, 80th and 120th call; Open does not restart the count.
  if (m_writes % kFlushEvery == 0) {
    if (!m_file.flush()) ok = false;
    if (m_onFlush) m_onFlush(m_writes);
  }
  if (!ok) m_failed = true;
  return ok ? 0 : kRecorderWriteFailed;
}

int CFileNoConvert::InputData(const uint8_t *bytes, int size, int *written) {
  if (!m_file.isOpen() || m_failed) {
    if (written) *written = 0;
    return m_failed ? kRecorderWriteFailed : -1;
  }
  const int result = afterWrite(write(bytes, size));
  if (written) *written = result == 0 && bytes && size > 0 ? size : 0;
  return result;
}

int CFileNoConvert::WriteFrame(const uint8_t *bytes, int size, int, int, int,
                               const TessivoFrame *frame) {
  if (!m_file.isOpen()) return -1;
  if (m_failed) return kRecorderWriteFailed;
  bool ok = write(bytes, size);
  // The frame's payload follows the raw bytes, and both together count as one write.
  if (ok && frame && frame->data && frame->dataSize > 0) ok = write(frame->data, frame->dataSize);
  return afterWrite(ok);
}

}  // namespace modelbridge
