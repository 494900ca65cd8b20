#pragma once
// Encoded media loops the simulated devices stream: H.264 Annex-B pictures
// encoded once per picture size and label, and a G.711 A-law tone. Streams
// share the cached loops, so many channels stream without encoding again.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace simdev {

struct EncodedFrame {
  std::vector<uint8_t> data;  // Annex-B access unit
  bool key = false;
};

struct VideoLoop {
  int width = 0;
  int height = 0;
  int fps = 25;
  int gop = 50;
  std::vector<EncodedFrame> frames;  // frames[0] is a key frame
};

struct LoopKey {
  int width, height, fps, gop;
  std::string label;
  bool camera = false;  // sensor noise, encoded as a camera would (World::cameraPictures)
  bool operator<(const LoopKey &o) const {
    return std::tie(width, height, fps, gop, label, camera) <
           std::tie(o.width, o.height, o.fps, o.gop, o.label, o.camera);
  }
};

// Encodes `frameCount` pictures: a moving pattern, the label, the size and
// the picture's time within the loop. Empty loop (and `error`) on failure.
std::shared_ptr<const VideoLoop> encodeLoop(const LoopKey &key, int frameCount, std::string *error);

// One still picture as a JPEG: the loop's picture of `key` with `caption`
// drawn below its texts. Empty (and `error`) on failure.
std::vector<uint8_t> encodeStill(const LoopKey &key, const std::string &caption,
                                 std::string *error);

// Thread-safe cache: each key is encoded once, on first use.
class LoopCache {
 public:
  std::shared_ptr<const VideoLoop> get(const LoopKey &key, std::string *error);
  // Loops encoded so far (a cache hit encodes nothing).
  int encodeCount() const;

 private:
  struct Entry {
    std::mutex mutex;  // held while the loop is encoded
    std::shared_ptr<const VideoLoop> loop;
  };
  std::mutex m_mutex;  // guards the map only
  std::map<LoopKey, std::shared_ptr<Entry>> m_entries;
  std::atomic<int> m_encodes{0};
};

// G.711 A-law sample of a 16-bit linear sample.
uint8_t linearToAlaw(int16_t sample);
int16_t alawToLinear(uint8_t value);
// One second of a quiet 400 Hz tone at 8000 Hz, A-law.
const std::vector<uint8_t> &toneLoop();

constexpr int kAudioRate = 8000;

}  // namespace simdev
