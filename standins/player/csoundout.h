#pragma once
// A port's sound: G.711 A-law units decoded to 16-bit PCM and pushed to the
// default audio output. A machine without an output device plays nothing
// and that is not an error. Used only on the port's decode thread.
#include <cstdint>
#include <memory>
#include <vector>

class QAudioOutput;
class QIODevice;

namespace player {

// One A-law byte to a 16-bit sample.
int16_t alawToPcm(uint8_t value);

class CSoundOut {
 public:
  CSoundOut();
  ~CSoundOut();
  // Plays one unit of A-law samples at `sampleRate`.
  void play(const uint8_t *alaw, size_t size, int sampleRate);
  // 0-65535.
  void setVolume(int volume);
  void stop();
  bool hasDevice() const { return m_output != nullptr; }

 private:
  bool ensureOutput(int sampleRate);

  std::unique_ptr<QAudioOutput> m_output;
  QIODevice *m_device = nullptr;
  int m_rate = 0;
  bool m_noDevice = false;  // looked once, found none
  double m_volume = 1.0;
  std::vector<int16_t> m_pcm;
};

}  // namespace player
