/*
 * Runs the client end of a framed media connection. adopt() supplies the socket and file, then
 * start() launches a reader that cuts the received bytes into units and calls the handlers under
 * the callback mutex, until the connection ends or stop() sets m_stopped. Controls and talk audio
 * are sent under a separate mutex, so they need not wait for a handler. Helpers hold units since
 * the last key frame and turn counts and positions into percentages and seconds.
 */
#include "simmedia.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "simwire.h"
#include "zcrashdump.h"
#include "zwritefault.h"

namespace simclient {

namespace {
constexpr size_t kChunkBytes = 64 * 1024;
constexpr uint16_t kTalkSampleRate = 8000;
constexpr int kMaxSpeedSteps = 4;  // what a device plays: 16 times faster or slower

bool sendControlMessage(int fd, int32_t code, int32_t value) {
  simwire::Fields f;
  f.set("code", code);
  f.set("value", value);
  return simwire::sendMessage(fd, simwire::MsgPlaybackControl, 0, f);
}
}  // namespace

MediaLink::~MediaLink() {
  // The reader's own lambda may drop the last reference to the owner, and a thread cannot join
  // itself.
  if (m_reader.joinable() && m_reader.get_id() == std::this_thread::get_id())
    m_reader.detach();
  else
    stop();
}

void MediaLink::adopt(int fd, FILE *file) {
  m_fd = fd;
  m_file = file;
}

void MediaLink::start(UnitHandler onUnit, EndHandler onEnd, std::shared_ptr<void> owner,
                      StallHandler onStall, int stallMs) {
  // The handlers are stored before the thread exists, so the reader never sees them half set.
  m_onUnit = std::move(onUnit);
  m_onEnd = std::move(onEnd);
  m_onStall = std::move(onStall);
  m_stallMs = m_onStall ? stallMs : 0;
  m_reader = std::thread([this, owner] { read(); });
}

void MediaLink::read() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  zframe::Parser parser;
  zframe::Parser::Frame frame;
  std::vector<char> unit;
  std::vector<uint8_t> chunk(kChunkBytes);
  bool silent = false;  // the current silence was reported
  for (;;) {
    if (m_stallMs > 0) {
      pollfd p{m_fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, m_stallMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (m_stopped) return;
        if (!silent) m_onStall();
        silent = true;
        continue;
      }
    }
    const ssize_t n = ::recv(m_fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero is an orderly close and a negative value an error; both lead to the end handler.
    if (n <= 0) break;
    silent = false;
    parser.feed(chunk.data(), static_cast<size_t>(n));
    // One chunk may complete several units or none.
    while (parser.next(&frame)) {
      unit.resize(sizeof frame.header + frame.payload.size());
      std::memcpy(unit.data(), &frame.header, sizeof frame.header);
      if (!frame.payload.empty())
        std::memcpy(unit.data() + sizeof frame.header, frame.payload.data(), frame.payload.size());
      // Locked per unit, so stop() can get in between two of them.
      std::lock_guard<std::mutex> lock(m_callbackMutex);
      if (m_stopped) return;
      if (m_onUnit) m_onUnit(frame.header, unit.data(), unit.size());
    }
  }
  std::lock_guard<std::mutex> lock(m_callbackMutex);
  if (m_stopped) return;
  // The file is whole only once it closed: its last bytes go out there.
  int error = 0;
  if (m_file && !zplatform::checkedClose(m_file, &error)) m_writeFault.store(error);
  m_file = nullptr;
  if (m_onEnd) m_onEnd();
}

bool MediaLink::writeFile(const void *bytes, size_t size) {
  if (!m_file) return false;
  int error = 0;
  if (zplatform::checkedWrite(m_file, bytes, size, &error)) return true;
  m_writeFault.store(error);
  std::fclose(m_file);
  m_file = nullptr;
  return false;
}

void MediaLink::stop() {
  const bool onReader = m_reader.joinable() && m_reader.get_id() == std::this_thread::get_id();
  if (onReader) {
    m_stopped = true;  // a handler calls: it holds the lock already
  } else {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_stopped = true;
  }
  // The shutdown wakes a reader blocked in poll or recv. The descriptor is closed only after the
  // join, since its number could otherwise be reused while the reader still uses it.
  if (m_fd >= 0) simwire::shutdownSocket(m_fd);
  if (onReader)
    m_reader.detach();
  else if (m_reader.joinable())
    m_reader.join();
  if (m_fd >= 0) simwire::closeSocket(m_fd);
  m_fd = -1;
  int error = 0;
  // The close comes before the fault test, so it runs in any case, and an earlier errno is kept.
  if (m_file && !zplatform::checkedClose(m_file, &error) && m_writeFault.load() == 0)
    m_writeFault.store(error);
  m_file = nullptr;
}

bool MediaLink::sendControl(int32_t code, int32_t value) {
  std::lock_guard<std::mutex> lock(m_writeMutex);
  return sendControlMessage(m_fd, code, value);
}

bool MediaLink::stepSpeed(bool faster) {
  std::lock_guard<std::mutex> lock(m_writeMutex);
  // From normal, two steps faster send code 3 with value 2, four times the speed; one step slower
  // then sends 3 with 1.
  m_speedSteps =
      std::max(-kMaxSpeedSteps, std::min(kMaxSpeedSteps, m_speedSteps + (faster ? 1 : -1)));
  // The device takes the speed as it is to stand: 3 faster or 4 slower by 2^value.
  return sendControlMessage(m_fd, m_speedSteps >= 0 ? 3 : 4, std::abs(m_speedSteps));
}

bool MediaLink::sendTalk(const char *data, uint32_t size) {
  zframe::Header h = zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A, size);
  h.sampleRate = kTalkSampleRate;
  std::vector<uint8_t> out;
  std::lock_guard<std::mutex> lock(m_writeMutex);
  // Numbered under the lock, so the sequence matches the order on the wire.
  h.sequence = m_talkSequence++;
  zframe::append(out, h, reinterpret_cast<const uint8_t *>(data));
  return simwire::sendAll(m_fd, out.data(), out.size());
}

void KeyFrameHold::keep(const zframe::Header &header, const char *unit, size_t size) {
  if (header.kind == zframe::KindVideo && (header.flags & zframe::FlagKeyFrame))
    clear();
  else if (m_units.empty())
    return;
  // Clearing leaves the hold empty, so later units are dropped until a key frame comes.
  if (m_bytes + size > kMaxBytes) {
    clear();
    return;
  }
  m_units.push_back(Unit{header, std::vector<char>(unit, unit + size)});
  m_bytes += size;
}

void KeyFrameHold::clear() {
  m_units.clear();
  m_bytes = 0;
}

int FrameProgress::count(const zframe::Header &header) {
  if (header.kind == zframe::KindVideo) ++m_frames;
  if (m_total <= 0) return -1;
  // With a total of 300, frame 3 gives 1 and frame 4 gives 1 again, reported as -1. The first unit
  // reports 0 even if it is audio.
  const int percent = static_cast<int>(std::min<long long>(100, m_frames * 100 / m_total));
  if (percent == m_lastPercent) return -1;
  m_lastPercent = percent;
  return percent;
}

int64_t secondOfRange(int64_t time, int64_t start, int64_t seconds) {
  // For start 1000 and 60 seconds, time 990 gives 0, 1030 gives 30 and 1100 gives 60.
  return std::max<int64_t>(0, std::min(time - start, seconds));
}

int64_t shareOfSeconds(int64_t position, int64_t whole, int64_t seconds) {
  if (whole <= 0 || position <= 0) return 0;
  position = std::min(position, whole);
  // Adding whole before dividing by twice whole rounds halves up: position 1 of 4 in 10 seconds is
  // 24 / 8 = 3.
  return (2 * position * seconds + whole) / (2 * whole);
}

}  // namespace simclient
