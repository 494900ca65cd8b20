// Playback of recordings and two-way talk of a simulated device, each on a
// connection of its own.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "device.h"
#include "zframe.h"

namespace simdev {

using simwire::Fields;
using simwire::Message;

namespace {

// Seven days, the longest range one playback may cover.
constexpr long long kMaxPlaybackSeconds = 7LL * 24 * 3600;
constexpr int kMaxSpeedLevel = 4;  // 16 times faster or slower

// Polls with a zero timeout, so it never waits. A hang-up also counts as readable, which lets the
// read that follows notice that the peer has gone.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Appends one framed unit to buf without clearing it; callers clear it first. For video, rate
// carries the frame rate instead of a sample rate.
void sendUnit(std::vector<uint8_t> *buf, zframe::Kind kind, zframe::Codec codec,
              const uint8_t *data, size_t size, uint32_t seq, int64_t ms, uint16_t rate, int w,
              int h, bool key) {
  zframe::Header hd = zframe::makeHeader(kind, codec, static_cast<uint32_t>(size));
  hd.flags = key ? zframe::FlagKeyFrame : 0;
  hd.width = static_cast<uint16_t>(w);
  hd.height = static_cast<uint16_t>(h);
  hd.sequence = seq;
  hd.timestampMs = ms;
  hd.sampleRate = rate;
  zframe::append(*buf, hd, data);
}

}  // namespace

void Device::servePlayback(int fd, const Message &open) {
  const Fields &in = open.fields;
  long long channel = in.number("channel", -1, 0, kMaxChannels);
  long long start = in.number("start", -1, 0, INT32_MAX);
  long long end = in.number("end", -1, 0, INT32_MAX);
  // A file name overrides the channel and times sent with the request, and the values taken from
  // the recording still pass the checks below.
  if (in.has("file")) {
    // A recording named by a record search.
    const std::string file = in.text("file");
    const RecordDef *found = nullptr;
    for (const RecordDef &r : m_records)
      if (recordName(m_def.name, r) == file) found = &r;
    if (!found) {
      reply(fd, open, simwire::StatusNoStream, "no such recording");
      return;
    }
    channel = found->channel;
    start = found->start;
    end = found->end;
  }
  const bool fast = in.number("fast", 0, 0, 1) == 1;
  if (!findSession(in.text("session"))) {
    reply(fd, open, simwire::StatusNotLoggedIn, "no such session");
    return;
  }
  if (channel < 0 || channel >= m_def.totalChannels()) {
    reply(fd, open, simwire::StatusNoChannel, "no channel " + in.text("channel").substr(0, 12));
    return;
  }
  // A missing start or end arrives as -1 and fails here too.
  if (start < 0 || end <= start || end - start > kMaxPlaybackSeconds) {
    reply(fd, open, simwire::StatusMalformed, "bad time range");
    return;
  }
  const LoopKey key = loopKey(static_cast<int>(channel), 0);
  std::string error;
  auto loop = m_cache->get(key, &error);
  if (!loop) {
    reply(fd, open, simwire::StatusUnsupported, error);
    return;
  }
  // Seconds times frame rate: a 60-second range at 25 frames per second gives 1500 frames,
  // whatever the length of the picture loop.
  const long long total = (end - start) * key.fps;
  Fields out;
  out.set("frames", total);
  out.set("fps", key.fps);
  out.set("width", key.width);
  out.set("height", key.height);
  reply(fd, open, simwire::StatusOk, std::string(), out);
  if (holdUnanswered(fd)) return;

  // Counted only after the hold above, so an opening left unanswered never shows up as a running
  // playback.
  ++m_playbacks;
  long long serial = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Serials only grow, so the map's key order is the opening order that playbacks() returns.
    serial = ++m_playbackSerial;
    m_playbackStates[serial].channel = static_cast<int>(channel);
  }
  const size_t gop = static_cast<size_t>(key.gop);
  long long pos = 0;
  bool paused = false;
  int speedLevel = 0;  // >0 faster, <0 slower
  auto next = std::chrono::steady_clock::now();
  std::vector<uint8_t> buf;
  // Each pass either handles one control message, waits while paused or stalled, or sends one
  // frame. Pending controls go first, so they take effect before the next frame and also work
  // during a pause.
  while (m_running && pos < total) {
    if (readable(fd)) {
      Message m;
      if (!simwire::readMessage(fd, &m, 1000)) break;  // closed or malformed
      if (m.type == simwire::MsgPlaybackControl) {
        const long long code = m.fields.number("code", -1, 0, 4);
        const long long value = m.fields.number("value", 0, 0, INT32_MAX);
        if (code == 0) paused = true;
        if (code == 1) paused = false;
        if (code == 2) {
          // Seek to a second of the range, on a key frame.
          const long long frame = std::min(value, end - start) * key.fps;
          // Rounds down to the start of a group of pictures: at 25 frames per second with a group
          // of 50, second 3 is frame 75 and playback goes on from frame 50.
          pos = std::min<long long>(frame / static_cast<long long>(gop) * gop, total);
        }
        // Codes 3 and 4 set the level outright instead of stepping it, so value 0 with either one
        // returns to normal speed.
        if (code == 3) speedLevel = static_cast<int>(std::min<long long>(value, kMaxSpeedLevel));
        if (code == 4) speedLevel = -static_cast<int>(std::min<long long>(value, kMaxSpeedLevel));
        // The loop works on its own local variables; this copy under the lock is what playbacks()
        // reads from other threads.
        std::lock_guard<std::mutex> lock(m_mutex);
        PlaybackState &state = m_playbackStates[serial];
        state.speedSteps = speedLevel;
        state.paused = paused;
      }
      continue;
    }
    if (paused || isStalled(static_cast<int>(channel), 0)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Moves the schedule along with the wait; otherwise the frames missed during a long pause
      // would all be sent in one burst afterwards.
      next = std::chrono::steady_clock::now();
      continue;
    }
    // The recording is the loop repeated, so pos wraps around it, while the sequence number and
    // timestamp keep following pos itself.
    const EncodedFrame &f = loop->frames[static_cast<size_t>(pos) % loop->frames.size()];
    buf.clear();
    sendUnit(&buf, zframe::KindVideo, zframe::CodecH264, f.data.data(), f.data.size(),
             static_cast<uint32_t>(pos), start * 1000 + pos * 1000 / key.fps,
             static_cast<uint16_t>(key.fps), key.width, key.height, f.key);
    if (!simwire::sendAll(fd, buf.data(), buf.size())) break;
    ++pos;
    // A fast playback skips the pacing and is limited only by how quickly the socket takes the
    // data; speed levels then have no effect on it.
    if (!fast) {
      auto period = std::chrono::microseconds(1000000 / key.fps);
      // At 25 frames per second the period is 40 ms; level 2 shortens it to 10 ms and level -2
      // stretches it to 160 ms.
      if (speedLevel > 0) period /= (1 << speedLevel);
      if (speedLevel < 0) period *= (1 << -speedLevel);
      next += period;
      std::this_thread::sleep_until(next);
    }
  }
  {
    // Every way out of the loop comes through here, so the state entry and the counter are always
    // taken back together.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playbackStates.erase(serial);
  }
  --m_playbacks;
  // The end of the range closes the connection.
}

std::vector<PlaybackState> Device::playbacks() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<PlaybackState> out;
  for (const auto &p : m_playbackStates) out.push_back(p.second);
  return out;
}

void Device::serveTalk(int fd, const Message &open) {
  if (!findSession(open.fields.text("session"))) {
    reply(fd, open, simwire::StatusNotLoggedIn, "no such session");
    return;
  }
  // Talk is refused only when the device has neither audio channels nor the audio flag.
  if (m_def.audioChannels <= 0 && !m_def.audio) {
    reply(fd, open, simwire::StatusUnsupported, "device has no audio");
    return;
  }
  reply(fd, open, simwire::StatusOk, std::string());
  const std::vector<uint8_t> &tone = toneLoop();
  // One twenty-fifth of a second of sound, matching the 40 ms step at the end of the loop; G.711
  // uses one byte per sample.
  const size_t block = kAudioRate / 25;
  size_t audioPos = 0;
  uint32_t seq = 0;
  zframe::Parser parser;
  zframe::Parser::Frame frame;
  std::vector<uint8_t> in(4096), buf;
  auto next = std::chrono::steady_clock::now();
  while (m_running) {
    // What the client says is counted, never trusted further than the framing.
    while (readable(fd)) {
      const ssize_t n = ::recv(fd, in.data(), in.size(), MSG_DONTWAIT);
      // A closed connection or a receive error ends the talk.
      if (n <= 0) return;
      parser.feed(in.data(), static_cast<size_t>(n));
      // One receive may complete several frames or none, so the parser is emptied after each feed.
      // Only audio payload bytes are counted, not headers.
      while (parser.next(&frame))
        if (frame.header.kind == zframe::KindAudio)
          m_talkBytes += static_cast<long long>(frame.payload.size());
    }
    std::vector<uint8_t> samples(block);
    // The block may run over the end of the tone; the wrap here and in audioPos makes it continue
    // without a jump between blocks.
    for (size_t i = 0; i < block; ++i) samples[i] = tone[(audioPos + i) % tone.size()];
    audioPos = (audioPos + block) % tone.size();
    buf.clear();
    sendUnit(&buf, zframe::KindAudio, zframe::CodecG711A, samples.data(), samples.size(), seq++,
             std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count(),
             kAudioRate, 0, 0, false);
    if (!simwire::sendAll(fd, buf.data(), buf.size())) break;
    // Advancing a fixed schedule, rather than sleeping 40 ms after each send, keeps the time spent
    // sending from adding up as drift.
    next += std::chrono::milliseconds(40);
    std::this_thread::sleep_until(next);
  }
}

}  // namespace simdev
