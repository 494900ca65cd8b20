#pragma once
// Writes the received bytes unchanged into the target file.
#include <QFile>
#include <functional>

#include "cdecodeconvert.h"

namespace modelbridge {

class CFileNoConvert : public CDecodeConvert {
 public:
  // Every kFlushEvery-th write flushes the file.
  static constexpr int kFlushEvery = 40;

  CFileNoConvert() = default;
  ~CFileNoConvert() override;
  [[nodiscard]] int Open(const char *path, bool withParser) override;
  [[nodiscard]] int Close() override;
  [[nodiscard]] int WriteFrame(const uint8_t *bytes, int size, int width, int height, int frameRate,
                               const TessivoFrame *frame) override;
  [[nodiscard]] int InputData(const uint8_t *bytes, int size, int *written) override;

  int writeCount() const { return m_writes; }
  // Called after each flush the write rule makes (tests watch it).
  void setFlushObserver(std::function<void(int)> observer) { m_onFlush = std::move(observer); }

 private:
  // False when the file took less than `size` bytes.
  [[nodiscard]] bool write(const uint8_t *bytes, int size);
  [[nodiscard]] int afterWrite(bool ok);

  QFile m_file;
  int m_state = 0;  // 0 not opened, 1 open, 2 closed
  bool m_failed = false;  // a write or flush failed: the file is not whole
  int m_writes = 0;
  std::function<void(int)> m_onFlush;
};

}  // namespace modelbridge
