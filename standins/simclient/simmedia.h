#pragma once
// One media connection to a simulated device (live stream, playback,
// download or talk): a reader thread cuts the device's byte stream into
// framed units (zframe.h) and hands each, header and payload as they came,
// to the stand-in; the controls and the talk audio go the other way.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "simsession.h"
#include "zframe.h"

namespace simclient {

class MediaLink {
 public:
  // One unit; runs on the reader thread with the callback lock held.
  using UnitHandler =
      std::function<void(const zframe::Header &header, const char *unit, size_t size)>;
  // The device closed the connection; with the callback lock held, after
  // the download file (if any) was closed (writeFault() tells whether that
  // failed). Not called after stop().
  using EndHandler = std::function<void()>;

  MediaLink() = default;
  ~MediaLink();
  MediaLink(const MediaLink &) = delete;
  MediaLink &operator=(const MediaLink &) = delete;

  // Takes over an open connection and the file a download writes (or null).
  void adopt(int fd, FILE *file = nullptr);
  FILE *file() const { return m_file; }
  // Writes into the download file (from a unit handler). The first write
  // that fails closes the file and is kept: false from then on.
  [[nodiscard]] bool writeFile(const void *bytes, size_t size);
  // The errno that stopped the download file's writing, else 0.
  int writeFault() const { return m_writeFault.load(); }
  // Nothing came for the stall time; with the callback lock held, once per
  // silence. Not called after stop().
  using StallHandler = std::function<void()>;

  // Starts the reader; `owner` is kept alive until the reader has ended.
  // With `stallMs` above 0 a silence that long is reported to `onStall`.
  void start(UnitHandler onUnit, EndHandler onEnd, std::shared_ptr<void> owner,
             StallHandler onStall = nullptr, int stallMs = 0);
  bool started() const { return m_reader.joinable(); }
  // Held while the handlers run: whoever changes what they read takes it.
  std::unique_lock<std::mutex> lockCallbacks() {
    return std::unique_lock<std::mutex>(m_callbackMutex);
  }
  // Waits for a running handler (none runs after this returns), ends the
  // reader, closes the connection and the file.
  void stop();

  // A playback control (codes of the wire protocol).
  bool sendControl(int32_t code, int32_t value);
  // One speed step faster (or slower) from where the playback stands, as a
  // library's fast and slow play do: normal at the start, at most 16 times
  // either way (a step beyond stays there).
  bool stepSpeed(bool faster);
  // One block of G.711 A-law talk audio as a framed unit.
  bool sendTalk(const char *data, uint32_t size);

 private:
  void read();

  int m_fd = -1;
  FILE *m_file = nullptr;
  std::atomic<int> m_writeFault{0};
  UnitHandler m_onUnit;
  EndHandler m_onEnd;
  StallHandler m_onStall;
  int m_stallMs = 0;
  std::thread m_reader;
  std::mutex m_writeMutex;      // one message on the wire at a time
  uint32_t m_talkSequence = 0;  // under m_writeMutex
  int m_speedSteps = 0;         // from normal; under m_writeMutex
  std::mutex m_callbackMutex;
  bool m_stopped = false;  // under m_callbackMutex
};

// Removes the entry of `handle` from `table` (guarded by `mutex`) when
// `accept` takes it, and stops its link; false when there was none.
template <class T, class Accept>
bool stopEntry(std::mutex &mutex, std::map<int32_t, std::shared_ptr<T>> &table, int32_t handle,
               Accept accept) {
  std::shared_ptr<T> entry;
  {
    std::lock_guard<std::mutex> lock(mutex);
    entry = take(table, handle, accept);
  }
  if (!entry) return false;
  entry->link.stop();
  return true;
}

// The units of a live stream since its last key frame, kept while no
// callback takes them, so that a stream opened under load loses no key-frame
// interval. Guarded by the link's callback lock, like the callback.
class KeyFrameHold {
 public:
  // Bounds what one stream keeps; past it the stream waits for the next key
  // frame.
  static constexpr size_t kMaxBytes = 8 * 1024 * 1024;

  // Keeps one unit (header and payload): a key frame starts afresh; what
  // comes before the first one is of no use to a decoder.
  void keep(const zframe::Header &header, const char *unit, size_t size);
  bool empty() const { return m_units.empty(); }
  void clear();
  // Hands the kept units, oldest first, to `deliver` (header, unit, size) and
  // keeps none.
  template <class Deliver>
  void handOver(Deliver deliver) {
    if (m_units.empty()) return;  // every unit of a running stream asks
    std::vector<Unit> units;
    units.swap(m_units);
    m_bytes = 0;
    for (const Unit &u : units) deliver(u.header, u.bytes.data(), u.bytes.size());
  }

 private:
  struct Unit {
    zframe::Header header;
    std::vector<char> bytes;
  };
  std::vector<Unit> m_units;
  size_t m_bytes = 0;
};

// Progress of a playback or download, by video frames against the total the
// device announced.
class FrameProgress {
 public:
  void setTotal(long long frames) { m_total = frames; }
  long long total() const { return m_total; }
  // Counts one unit; the percentage done (0-100) when it changed, else -1
  // (always -1 without a total).
  int count(const zframe::Header &header);
  long long frames() const { return m_frames; }

 private:
  long long m_total = 0;
  long long m_frames = 0;
  int m_lastPercent = -1;
};

// The second of a range of `seconds` at `position` of a file of `whole`
// units (bytes, KB): the same share, to the nearest second.
int64_t shareOfSeconds(int64_t position, int64_t whole, int64_t seconds);

// The second of a range of `seconds` from `start` (seconds since 1970) at
// `time`, kept inside the range.
int64_t secondOfRange(int64_t time, int64_t start, int64_t seconds);

}  // namespace simclient
