#pragma once
// Parses the received stream into frames with Tessivo and writes an AVI file:
// H.264 video and PCM audio expanded from G.711 A-law. Nothing is written
// before the first key frame.
#include <QMutex>
#include <vector>

#include "avifile.h"
#include "cdecodeconvert.h"

namespace modelbridge {

class CAVIConver : public CDecodeConvert {
 public:
  CAVIConver();
  ~CAVIConver() override;
  [[nodiscard]] int Open(const char *path, bool withParser) override;
  [[nodiscard]] int Close() override;
  [[nodiscard]] int WriteFrame(const uint8_t *bytes, int size, int width, int height, int frameRate,
                               const TessivoFrame *frame) override;
  [[nodiscard]] int InputData(const uint8_t *bytes, int size, int *consumed) override;

  int videoFrames() const { return m_videoIndex; }
  int audioFrames() const { return m_audioIndex; }

 private:
  [[nodiscard]] int writeVideo(int width, int height, int frameRate, const TessivoFrame &frame);
  [[nodiscard]] int writeAudio(const TessivoFrame &frame);
  // kRecorderWriteFailed, remembered: the file can no longer be whole.
  [[nodiscard]] int writeFailed();
  void resetStreamInfo();

  PAVIFILE m_file = nullptr;
  PAVISTREAM m_video = nullptr;
  PAVISTREAM m_audio = nullptr;
  int m_videoIndex = 0;
  int m_audioIndex = 0;
  bool m_keySeen = false;
  AVISTREAMINFOW m_info{};
  QMutex m_mutex;
  int m_state = 0;  // 0 not opened, 1 open, 2 closed
  bool m_failed = false;  // a write failed since the open
  void *m_parser = nullptr;
  bool m_comInitialised = false;
  std::vector<int16_t> m_samples;  // decoded audio of this recorder
};

}  // namespace modelbridge
