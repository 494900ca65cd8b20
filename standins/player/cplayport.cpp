#include "cplayport.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "csnapshot.h"
#include "h264units.h"
#include "playerlog.h"

namespace player {

namespace {
constexpr size_t kMinInputBytes = 64 * 1024;
constexpr size_t kMaxInputBytes = 64 * 1024 * 1024;
}  // namespace

CPlayPort::~CPlayPort() { close(); }

bool CPlayPort::isOpen() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_source != Source::None;
}

bool CPlayPort::joinThread(std::unique_lock<std::mutex> &lock) {
  if (m_runningId == std::this_thread::get_id()) return false;
  if (m_thread.joinable()) {
    std::thread thread = std::move(m_thread);
    lock.unlock();
    thread.join();
    lock.lock();
  }
  // Another caller may be joining it: wait until it has ended all the same.
  m_wake.wait(lock, [this] { return m_runningId == std::thread::id(); });
  return true;
}

bool CPlayPort::openStream(size_t bufferBytes, PlayDisplayCallback display, void *user) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_source != Source::None || !joinThread(lock)) return false;
  m_source = Source::Stream;
  m_display = display;
  m_user = user;
  m_inputLimit = std::clamp(bufferBytes, kMinInputBytes, kMaxInputBytes);
  clearInputLocked();
  m_dropped = 0;
  m_resetInput = true;
  m_paused = false;
  m_refresh = false;
  m_pictures = 0;
  m_frameTimeMs = -1;
  return true;
}

bool CPlayPort::openFile(const QString &path, PlayFileRefCallback fileRef,
                         PlayDisplayCallback display, void *user) {
  auto file = std::make_unique<CMediaFile>();
  if (!file->open(path)) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_fileFault = file->fault();
    return false;
  }
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_source != Source::None || !joinThread(lock)) return false;
  m_source = Source::File;
  m_file = std::move(file);
  m_fileIndexed = false;
  m_pendingPosition = -1.0f;
  m_cutShort = false;
  m_fileFault = playapi::FileFault{playapi::kFileSound, 0};
  m_fileRef = fileRef;
  m_display = display;
  m_user = user;
  m_next = 0;
  m_seekTarget = -1;
  m_steps = 0;
  m_paused = false;
  m_ended = false;
  m_endPending = false;
  m_speedStep = 0;
  m_refresh = false;
  m_pictures = 0;
  m_frameTimeMs = -1;
  // Learnt again from this file's pictures: an AVI record started before
  // the first of them must not take the size of what the port played before.
  // No decode thread runs here, so its own state may be set.
  m_fileWidth = 0;
  m_fileHeight = 0;
  return true;
}

bool CPlayPort::close() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_stop = true;
  m_wake.notify_all();
  if (!joinThread(lock)) {
    // Called from a callback: the port counts as closed at once; the thread
    // lets go of the file and decoder when it ends, right after the callback.
    const bool wasOpen = m_source != Source::None;
    m_closePending = true;
    m_source = Source::None;
    m_display = nullptr;
    m_fileEnd = nullptr;
    clearInputLocked();
    return wasOpen;
  }
  const bool wasOpen = m_source != Source::None;
  releaseLocked();
  return wasOpen;
}

void CPlayPort::releaseLocked() {
  m_source = Source::None;
  m_display = nullptr;
  m_user = nullptr;
  m_fileEnd = nullptr;
  m_fileEndUser = nullptr;
  m_fileRef = nullptr;
  clearInputLocked();
  m_file.reset();
  m_closePending = false;
  {
    std::lock_guard<std::mutex> guard(m_recordLock);
    // A recording ended with its port keeps its cause for recordFault().
    if (!m_recorder.stop()) qCInfo(lcPlayer) << "a recording ended with its port, not whole";
  }
  std::lock_guard<std::mutex> guard(m_pictureLock);
  m_keptInDecoder = false;
  m_keptCopy.reset();
}

bool CPlayPort::startPlay() {
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_source == Source::None) return false;
  if (m_runningId != std::thread::id() && !m_stop) return true;  // already playing
  if (!joinThread(lock) || m_source == Source::None) return false;
  m_stop = false;
  m_thread = std::thread([this] { run(); });
  m_runningId = m_thread.get_id();
  return true;
}

bool CPlayPort::stopPlay() {
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_source == Source::None) return false;
  m_stop = true;
  m_wake.notify_all();
  joinThread(lock);
  return true;
}

bool CPlayPort::inputData(const uint8_t *data, size_t size) {
  if (!data || size == 0) return false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_source != Source::Stream) return false;
    m_inputParser.feed(data, size);
    zframe::Parser::Frame frame;
    bool parsed = false;
    while (m_inputParser.next(&frame)) {
      admitFrame(std::move(frame));
      parsed = true;
    }
    // Part of a frame, or a frame dropped, gives the decode thread nothing.
    if (!parsed || m_input.empty()) return true;
  }
  // Woken after the lock is let go, the thread does not block on it at once.
  // Ports live as long as the library, so the wake cannot outlive this one.
  m_wake.notify_all();
  return true;
}

bool CPlayPort::queueFullFor(const zframe::Parser::Frame &frame) const {
  if (m_inputBytes + frame.payload.size() > m_inputLimit) return true;
  if (frame.header.kind != zframe::KindVideo) return false;
  if (m_inputVideoFrames + 1 > kMaxQueuedVideoFrames) return true;
  for (const auto &queued : m_input) {
    if (queued.header.kind != zframe::KindVideo) continue;
    return frame.header.timestampMs - queued.header.timestampMs > kMaxQueuedSpanMs;
  }
  return false;
}

void CPlayPort::admitFrame(zframe::Parser::Frame &&frame) {
  // Sound that is off takes no audio: dropped here, it costs the decode
  // thread no wake-up (a port's pictures are the only thing it works for).
  if (frame.header.kind == zframe::KindAudio && !m_soundOn) return;
  const bool video = frame.header.kind == zframe::KindVideo;
  const bool key = video && ((frame.header.flags & zframe::FlagKeyFrame) ||
                             hasIdrSlice(frame.payload.data(), frame.payload.size()));
  if (m_dropToKey && !key) {
    ++m_dropped;
    return;
  }
  m_dropToKey = false;
  if (queueFullFor(frame)) {
    if (!key) {
      // Nothing after a lost frame decodes cleanly before the next key frame.
      m_dropToKey = true;
      ++m_dropped;
      return;
    }
    // A key frame starts afresh: what waits before it is stale.
    m_dropped += m_input.size();
    m_input.clear();
    m_inputBytes = 0;
    m_inputVideoFrames = 0;
  }
  m_inputBytes += frame.payload.size();
  if (video) ++m_inputVideoFrames;
  m_input.push_back(std::move(frame));
}

void CPlayPort::clearInputLocked() {
  m_inputParser.reset();
  m_input.clear();
  m_inputBytes = 0;
  m_inputVideoFrames = 0;
  m_dropToKey = false;
}

bool CPlayPort::resetSourceBuffer() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source != Source::Stream) return false;
  clearInputLocked();
  m_resetInput = true;
  m_wake.notify_all();
  return true;
}

int CPlayPort::sourceBufferRemain() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_inputBytes + m_inputParser.pendingBytes());
}

bool CPlayPort::refreshPlay() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source == Source::None) return false;
  m_refresh = true;
  m_wake.notify_all();
  return true;
}

bool CPlayPort::setFileEndCallback(PlayFileEndCallback callback, void *user) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source == Source::None) return false;
  m_fileEnd = callback;
  m_fileEndUser = user;
  m_wake.notify_all();  // an end that came first is reported now
  return true;
}

bool CPlayPort::changeSpeed(int delta) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A stream's sender sets its pace; the step is kept for a later file.
  if (m_source == Source::None) return false;
  m_speedStep = std::clamp(m_speedStep + delta, -playapi::kMaxSpeedStep, playapi::kMaxSpeedStep);
  m_wake.notify_all();
  return true;
}

bool CPlayPort::pause(bool paused) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source == Source::None) return false;
  m_paused = paused;
  m_steps = 0;
  m_wake.notify_all();
  return true;
}

bool CPlayPort::stepForward() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source != Source::File) return false;
  m_paused = true;
  ++m_steps;
  m_wake.notify_all();
  return true;
}

bool CPlayPort::stepBack() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source != Source::File) return false;
  m_paused = true;
  m_steps = 0;
  m_pendingPosition = -1.0f;
  // m_next - 1 is on screen; show the one before it.
  m_seekTarget = std::max(0, m_next - 2);
  m_wake.notify_all();
  return true;
}

float CPlayPort::playPosition() const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source != Source::File || !m_file || !m_fileIndexed) return 0.0f;
  // A seek on its way is where the play is going.
  if (m_pendingPosition >= 0.0f) return m_pendingPosition;
  if (m_ended) return 1.0f;
  return m_file->positionOf(m_next);
}

bool CPlayPort::setPlayPosition(float position) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source == Source::Stream && position < 0.0f) {
    // A remote seek: what was buffered before it is not shown.
    clearInputLocked();
    m_resetInput = true;
    m_wake.notify_all();
    return true;
  }
  if (m_source != Source::File || !m_file || !std::isfinite(position)) return false;
  // Taken by the port's thread, which waits for the index to reach it: the
  // caller is never held up by the file's size.
  m_pendingPosition = std::clamp(position, 0.0f, 1.0f);
  m_wake.notify_all();
  return true;
}

bool CPlayPort::takePendingPosition() {
  const int target = m_file->unitAt(m_pendingPosition);
  if (target < 0) return false;
  m_pendingPosition = -1.0f;
  if (m_file->unitCount() > 0) m_seekTarget = target;
  return true;
}

playapi::FileFault CPlayPort::fileFault() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_fileFault;
}

bool CPlayPort::playSound(bool on) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_source == Source::None) return false;
  m_soundOn = on;
  m_wake.notify_all();
  return true;
}

bool CPlayPort::setVolume(int volume) {
  if (volume < 0 || volume > playapi::kVolumeMax) return false;
  m_volume = volume;
  return true;
}

bool CPlayPort::catchPicture(const std::string &path, bool jpeg) {
  Picture picture;
  int error = 0;
  const bool taken = keptPicture(&picture) && writeSnapshot(picture, path, jpeg, &error);
  m_pictureFault.store(error);
  return taken;
}

bool CPlayPort::keptPicture(Picture *picture) const {
  {
    std::lock_guard<std::mutex> guard(m_pictureLock);
    if (m_keptInDecoder) {
      if (!copyTight(m_keptFrame, picture)) return false;
    } else if (m_keptCopy) {
      *picture = *m_keptCopy;
    } else {
      return false;
    }
  }
  applyColour(picture);
  return true;
}

bool CPlayPort::setColour(int brightness, int contrast, int saturation, int hue) {
  const int values[4] = {brightness, contrast, saturation, hue};
  for (int v : values)
    if (v < 0 || v > playapi::kColourMax) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  std::copy(values, values + 4, m_colour);
  return true;
}

bool CPlayPort::frameTime(int64_t *ms) const {
  const int64_t time = m_frameTimeMs;
  if (time < 0) return false;
  *ms = time;
  return true;
}

void CPlayPort::colour(int *brightness, int *contrast, int *saturation, int *hue) const {
  std::lock_guard<std::mutex> guard(m_lock);
  *brightness = m_colour[0];
  *contrast = m_colour[1];
  *saturation = m_colour[2];
  *hue = m_colour[3];
}

bool CPlayPort::startRecord(const std::string &path, bool avi) {
  if (!isOpen()) return false;
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_recorder.start(path, avi);
}

bool CPlayPort::stopRecord() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  // A record that stopped writing at a failure is no longer recording, and
  // its stop says it was not whole.
  const bool was = m_recorder.isRecording();
  const bool whole = m_recorder.stop();
  return was && whole;
}

int CPlayPort::recordFault() const {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_recorder.fault();
}

}  // namespace player
