// The port's decode thread: stream input, file playback and the pictures
// handed to the display callback.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "cplayport.h"
#include "h264units.h"
#include "playerlog.h"
#include "zcrashdump.h"

namespace player {

namespace {
constexpr int kDefaultSampleRate = 8000;
// How long the port's thread waits at a time for a file's index to grow,
// between looks at what its callers asked meanwhile.
constexpr int kIndexWaitMs = 50;
}  // namespace

void CPlayPort::run() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  m_decoder.open();
  m_nextDue = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_source == Source::File && !m_fileIndexed) indexFile(lock);
  while (!m_stop) {
    if (m_source == Source::Stream)
      runStream(lock);
    else if (m_source == Source::File)
      runFile(lock);
    else
      break;
  }
  lock.unlock();
  m_sound.stop();
  m_soundActive = false;
  // CatchPic still has the last picture once the decoder is gone.
  keepOwnCopy();
  m_decoder.close();
  lock.lock();
  if (m_closePending) releaseLocked();
  // Only now may another thread take the port's decoder-side state.
  m_runningId = std::thread::id();
  m_wake.notify_all();
}

void CPlayPort::indexFile(std::unique_lock<std::mutex> &lock) {
  // The file is indexed here, not where it was opened: a file of hours
  // or of millions of units holds up only its own pane. A raw file's index
  // grows behind its playback, which starts with its first units. Callers
  // are answered meanwhile: a position asked for waits in
  // m_pendingPosition, a stop ends the wait early.
  CMediaFile *file = m_file.get();
  if (file->indexesBehind()) {
    file->startIndexing();
    while (!m_stop && !file->indexed() && file->unitCount() == 0) {
      lock.unlock();
      file->waitForUnits(0, kIndexWaitMs);
      lock.lock();
    }
    if (m_stop) return;  // taken up again at the next start
  } else {
    lock.unlock();
    const bool ok = file->index(&m_stop);
    lock.lock();
    if (!ok && m_stop) return;  // stopped while indexed: indexed again at the next start
  }
  m_fileIndexed = true;
}

void CPlayPort::updateSound(bool on) {
  if (on != m_soundActive) {
    if (!on) m_sound.stop();
    m_soundActive = on;
  }
  const int volume = m_volume;
  if (volume != m_appliedVolume) {
    m_sound.setVolume(volume);
    m_appliedVolume = volume;
  }
}

void CPlayPort::runStream(std::unique_lock<std::mutex> &lock) {
  m_wake.wait(lock, [this] {
    return m_stop || m_refresh || m_resetInput || (!m_paused && !m_input.empty()) ||
           m_soundOn != m_soundActive;
  });
  if (m_stop) return;
  const bool reset = m_resetInput;
  const bool refresh = m_refresh;
  m_resetInput = m_refresh = false;
  std::deque<zframe::Parser::Frame> frames;
  if (!m_paused) {
    frames.swap(m_input);
    m_inputBytes = 0;
    m_inputVideoFrames = 0;
  }
  const bool soundOn = m_soundOn;
  lock.unlock();
  updateSound(soundOn);
  if (reset) {
    m_decoder.flush(nullptr);
    // A record goes on from the next key picture: the units after a jump
    // refer to pictures it does not hold.
    std::lock_guard<std::mutex> guard(m_recordLock);
    m_recorder.resumeAtKey();
  }
  if (refresh) redeliver();
  for (const auto &frame : frames) {
    if (m_stop) break;
    handleFrame(frame);
  }
  lock.lock();
}

void CPlayPort::handleFrame(const zframe::Parser::Frame &frame) {
  const zframe::Header &header = frame.header;
  const uint8_t *payload = frame.payload.data();
  const size_t size = frame.payload.size();
  if (header.kind == zframe::KindVideo && header.codec == zframe::CodecH264) {
    if (header.sampleRate > 0) m_streamFps = header.sampleRate;
    {
      std::lock_guard<std::mutex> guard(m_recordLock);
      if (m_recorder.isRecording()) {
        const bool key = (header.flags & zframe::FlagKeyFrame) || hasIdrSlice(payload, size);
        m_recorder.write(payload, size, key, header.width, header.height, m_streamFps);
      }
    }
    decodeUnit(payload, size, header.timestampMs, true);
  } else if (header.kind == zframe::KindAudio && header.codec == zframe::CodecG711A) {
    if (m_soundActive)
      m_sound.play(payload, size, header.sampleRate > 0 ? header.sampleRate : kDefaultSampleRate);
  }
}

void CPlayPort::runFile(std::unique_lock<std::mutex> &lock) {
  CMediaFile *file = m_file.get();
  const bool complete = file->indexed();
  if (complete && m_fileRef) {
    const PlayFileRefCallback fileRef = m_fileRef;
    void *user = m_user;
    m_fileRef = nullptr;
    lock.unlock();
    fileRef(static_cast<DWORD>(m_port), user);
    lock.lock();
    return;
  }
  if (m_pendingPosition >= 0.0f && !takePendingPosition()) {
    // Not indexed that far yet: waited for here, the picture on screen
    // staying as it is.
    const int known = file->unitCount();
    lock.unlock();
    file->waitForUnits(known, kIndexWaitMs);
    lock.lock();
    return;
  }
  const int count = file->unitCount();
  if (m_seekTarget >= 0) {
    const int target = m_seekTarget;
    m_seekTarget = -1;
    m_ended = false;
    m_endPending = false;
    const int key = file->keyBefore(target);
    lock.unlock();
    // Decode from the key unit before the target; only the target is shown.
    m_decoder.flush(nullptr);
    bool cut = false;
    for (int i = key; i <= target && !m_stop && !cut; ++i) cut = decodeFileUnit(i, i == target) < 0;
    // A record goes on from a key picture (the target's, or the next one):
    // the units after a jump refer to pictures it does not hold.
    if (!cut) recordFileUnit(target, true);
    lock.lock();
    // A file cut short before the target ends there.
    m_cutShort = cut;
    m_next = target + 1;
    m_nextDue = std::chrono::steady_clock::now();
    return;
  }
  if (m_refresh) {
    m_refresh = false;
    lock.unlock();
    redeliver();
    lock.lock();
    return;
  }
  if ((m_next >= count || m_cutShort) && !m_ended) {
    if (!m_cutShort && !complete) {
      // Played up to what is indexed so far: the next units are on their way.
      lock.unlock();
      file->waitForUnits(count, kIndexWaitMs);
      lock.lock();
      return;
    }
    lock.unlock();
    // What the decoder still holds is shown before the file counts as ended.
    const CVideoDecoder::Sink sink = [this](const PxFrame &f) { showPicture(f, true); };
    m_decoder.flush(&sink);
    lock.lock();
    m_ended = true;
    // A read that kept failing ends the play as the file's fault, told by
    // the end notice; a file cut short ends where it now ends.
    const playapi::FileFault fault = file->fault();
    if (fault.cause != playapi::kFileSound)
      m_fileFault = fault;
    else if (count == 0)
      qCWarning(lcPlayer, "%s: no picture found in the file", qUtf8Printable(file->path()));
    // Without a callback yet, the end is reported when one is set.
    m_endPending = true;
    reportFileEnd(lock);
    return;
  }
  if (m_endPending && m_fileEnd) {
    reportFileEnd(lock);
    return;
  }
  const bool advance = m_next < count && !m_ended && (!m_paused || m_steps > 0);
  if (!advance) {
    const auto woken = [this, count] {
      return m_stop || m_seekTarget >= 0 || m_pendingPosition >= 0.0f || m_refresh ||
             (m_endPending && m_fileEnd) ||
             (m_next < count && !m_ended && (!m_paused || m_steps > 0));
    };
    // While the index grows, its end and its callback are looked for too.
    if (complete)
      m_wake.wait(lock, woken);
    else
      m_wake.wait_for(lock, std::chrono::milliseconds(kIndexWaitMs), woken);
    m_nextDue = std::chrono::steady_clock::now();
    return;
  }
  if (m_paused) --m_steps;
  const int index = m_next++;
  const bool paced = !m_paused;
  const double speed = std::pow(2.0, m_speedStep);
  lock.unlock();
  const int pictures = decodeFileUnit(index, true);
  // Recorded as played, as a stream's frames are: a clip of a file holds
  // what was shown between its start and its stop.
  if (pictures >= 0) recordFileUnit(index, false);
  lock.lock();
  if (pictures < 0) {
    // Cut short while it played (it ends where it now ends), or unreadable.
    m_cutShort = true;
    return;
  }
  // Pacing is per picture shown: a unit that decodes to none (damage, or a
  // decoder still filling its delay) costs no time, so a file of thousands
  // of empty units does not play on for minutes showing nothing.
  if (paced && pictures > 0) {
    m_nextDue += pictures * std::chrono::microseconds(
                                static_cast<int64_t>(1000000.0 / (file->fps() * speed)));
    m_wake.wait_until(lock, m_nextDue,
                      [this] { return m_stop || m_seekTarget >= 0 || m_pendingPosition >= 0.0f; });
  }
}

void CPlayPort::reportFileEnd(std::unique_lock<std::mutex> &lock) {
  const PlayFileEndCallback fileEnd = m_fileEnd;
  void *user = m_fileEndUser;
  if (!fileEnd || m_stop) return;
  m_endPending = false;
  lock.unlock();
  fileEnd(m_port, user);
  lock.lock();
}

int CPlayPort::decodeFileUnit(int index, bool show) {
  size_t size = 0;
  const uint8_t *data = m_file->unitData(index, &size);
  return data ? decodeUnit(data, size, index, show) : -1;
}

void CPlayPort::recordFileUnit(int index, bool afterJump) {
  std::lock_guard<std::mutex> guard(m_recordLock);
  if (!m_recorder.isRecording()) return;
  if (afterJump) m_recorder.resumeAtKey();
  size_t size = 0;
  const uint8_t *data = m_file->unitData(index, &size);
  if (!data) return;
  const bool key = m_file->isKey(index) || hasIdrSlice(data, size);
  m_recorder.write(data, size, key, m_fileWidth, m_fileHeight, m_file->fps());
}

int CPlayPort::decodeUnit(const uint8_t *data, size_t size, int64_t stamp, bool show) {
  int pictures = 0;
  const CVideoDecoder::Sink sink = [this, show, &pictures](const PxFrame &f) {
    ++pictures;
    showPicture(f, show);
  };
  m_decoder.decode(data, size, stamp, sink);
  return pictures;
}

void CPlayPort::showPicture(const PxFrame &frame, bool show) {
  Display display;
  {
    // Once stopped, the last shown picture stays the one CatchPic writes:
    // the stop is read and the picture replaced under the lock StopPlay takes,
    // so a picture kept for CatchPic is always one that is also shown.
    std::lock_guard<std::mutex> guard(m_lock);
    std::lock_guard<std::mutex> pictureGuard(m_pictureLock);
    // Pictures whose rows are shorter than the picture are dropped, not read.
    if (!isReadable(frame) || !displayLocked(&display)) {
      // The decoder lets go of the kept picture once this callback returns.
      keepOwnCopyLocked();
      return;
    }
    m_keptFrame = frame;
    m_keptInDecoder = true;
    m_fileWidth = frame.width;
    m_fileHeight = frame.height;
    m_keptCopy.reset();
  }
  if (show) deliver(frame, display);
}

void CPlayPort::keepOwnCopyLocked() {
  if (!m_keptInDecoder) return;
  auto picture = std::make_shared<Picture>();
  m_keptCopy = copyTight(m_keptFrame, picture.get()) ? std::move(picture) : nullptr;
  m_keptInDecoder = false;
}

void CPlayPort::keepOwnCopy() {
  std::lock_guard<std::mutex> guard(m_pictureLock);
  keepOwnCopyLocked();
}

void CPlayPort::redeliver() {
  Display display;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!displayLocked(&display)) return;
  }
  Picture picture;
  if (keptPicture(&picture)) deliver(picture, picture.i420.data(), display);
}

bool CPlayPort::displayLocked(Display *display) const {
  if (m_stop) return false;
  display->callback = m_display;
  display->user = m_user;
  display->stream = m_source == Source::Stream;
  return true;
}

void CPlayPort::deliver(const PxFrame &frame, const Display &display) {
  Picture info;
  describe(frame, &info);
  // A picture the decoder made as one tight block goes out as it is: the
  // callback only reads it, and the decoder keeps it until it returns.
  if (isTightBlock(frame) && colourIsDefault()) {
    deliver(info, frame.planes[0], display);
    return;
  }
  CScratchPictures &scratch = CScratchPictures::instance();
  std::unique_ptr<Picture> copy = scratch.take();
  if (copyTight(frame, copy.get())) {
    applyColour(copy.get());
    deliver(info, copy->i420.data(), display);
  }
  scratch.give(std::move(copy));
}

void CPlayPort::deliver(const Picture &picture, const uint8_t *i420, const Display &display) {
  ++m_pictures;
  // The shown picture's own device time, whole: stamps come back from the
  // decoder in display order. Files carry unit numbers, not device time.
  if (display.stream) m_frameTimeMs = picture.stamp;
  // The callback's stamp slot is 32-bit; the whole stamp is the frame time.
  const LONG type = kPlayPictureI420 | (picture.fullRange ? kPlayPictureFullRange : 0) |
                    (picture.bt709 ? kPlayPictureBt709 : 0);
  if (display.callback)
    display.callback(m_port, reinterpret_cast<const char *>(i420),
                     static_cast<LONG>(i420Size(picture.width, picture.height)), picture.width,
                     picture.height, static_cast<LONG>(picture.stamp), type, display.user);
}

bool CPlayPort::colourIsDefault() const {
  int c[4];
  colour(&c[0], &c[1], &c[2], &c[3]);
  const int d = playapi::kColourDefault;
  return c[0] == d && c[1] == d && c[2] == d;
}

void CPlayPort::applyColour(Picture *picture) const {
  if (colourIsDefault()) return;  // the usual case costs nothing
  int c[4];
  colour(&c[0], &c[1], &c[2], &c[3]);
  const int d = playapi::kColourDefault;
  // Brightness shifts, contrast and saturation scale around the middle value.
  uint8_t lumaMap[256], chromaMap[256];
  for (int v = 0; v < 256; ++v) {
    lumaMap[v] =
        static_cast<uint8_t>(std::clamp((v - 128) * c[1] / d + 128 + (c[0] - d) * 2, 0, 255));
    chromaMap[v] = static_cast<uint8_t>(std::clamp((v - 128) * c[2] / d + 128, 0, 255));
  }
  const size_t luma = static_cast<size_t>(picture->width) * picture->height;
  for (size_t i = 0; i < picture->i420.size(); ++i)
    picture->i420[i] = i < luma ? lumaMap[picture->i420[i]] : chromaMap[picture->i420[i]];
}

}  // namespace player
