#pragma once
// Talk capture: microphone frames of the asked size delivered on a capture
// thread. Without an input device the thread delivers silence at the same
// pace, so that a talk still runs on a machine without sound.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "playapi.h"

namespace player {

class CAudioCapture {
 public:
  ~CAudioCapture();
  // bitsPerSample 8 (unsigned) or 16 (signed little-endian), mono.
  bool start(PlayCaptureCallback callback, int bitsPerSample, int sampleRate, int frameBytes,
             void *user);
  // Returns when no callback runs any more (at once when called from one).
  void stop();
  bool isRunning() const { return m_thread.joinable(); }

  // Largest frame a caller may ask for.
  static constexpr int kMaxFrameBytes = 1 << 20;

 private:
  struct Settings {
    PlayCaptureCallback callback;
    void *user;
    int bits, rate, frameBytes;
  };
  // Runs with its own copy of the settings; a capture stopped from its own
  // callback ends when the generation moves on, even if a new one started.
  void run(Settings settings, uint64_t generation);
  bool stopped(uint64_t generation) const { return m_stop || m_generation != generation; }

  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  uint64_t m_generation = 0;
};

}  // namespace player
