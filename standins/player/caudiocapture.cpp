/*
 * Runs a worker thread that hands fixed-size mono PCM frames to the caller's callback. start()
 * ends the previous capture, then launches run() with its own settings and a fresh generation
 * number. m_lock guards the stop flag and the generation; run() drops it for device reads and
 * callbacks. stop() sets the flag, wakes the loop and joins it, unless called on the capture
 * thread itself.
 */
#include "caudiocapture.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioInput>
#include <chrono>
#include <memory>
#include <vector>

#include "zcrashdump.h"

namespace player {

CAudioCapture::~CAudioCapture() { stop(); }

bool CAudioCapture::start(PlayCaptureCallback callback, int bitsPerSample, int sampleRate,
                          int frameBytes, void *user) {
  // Leaves m_thread joined or detached; assigning over a joinable std::thread would terminate the
  // program.
  stop();
  if (!callback || frameBytes <= 0 || frameBytes > kMaxFrameBytes) return false;
  if (bitsPerSample != 8 && bitsPerSample != 16) return false;
  if (sampleRate < 1000 || sampleRate > 192000) return false;
  const Settings settings{callback, user, bitsPerSample, sampleRate, frameBytes};
  uint64_t generation;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = false;
    // Clearing m_stop alone would revive a loop detached by its own callback; the new number keeps
    // stopped() true for it.
    generation = ++m_generation;
  }
  m_thread = std::thread([this, settings, generation] { run(settings, generation); });
  return true;
}

void CAudioCapture::stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();  // the loop ends after the running callback returns
    return;
  }
  m_thread.join();
}

void CAudioCapture::run(Settings settings, uint64_t generation) {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  const int bits = settings.bits, rate = settings.rate, frameBytes = settings.frameBytes;
  QAudioFormat format;
  format.setSampleRate(rate);
  format.setChannelCount(1);
  format.setSampleSize(bits);
  format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
  format.setByteOrder(QAudioFormat::LittleEndian);
  format.setCodec(QStringLiteral("audio/pcm"));
  std::unique_ptr<QAudioInput> input;
  QIODevice *source = nullptr;
  const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
  if (!device.isNull() && device.isFormatSupported(format)) {
    input = std::make_unique<QAudioInput>(device, format);
    source = input->start();
    if (!source || input->error() != QAudio::NoError) {
      input.reset();
      source = nullptr;
    }
  }

  // 320 bytes at 8000 Hz and 16 bits give 320000000 / 16000 = 20000 microseconds. The 64-bit
  // product keeps large frames from overflowing.
  const auto frameTime =
      std::chrono::microseconds(static_cast<int64_t>(frameBytes) * 1000000 / (rate * (bits / 8)));
  // Unsigned 8-bit samples are silent at 0x80, signed 16-bit ones at 0.
  std::vector<char> frame(static_cast<size_t>(frameBytes), bits == 8 ? char(0x80) : 0);
  size_t filled = source ? 0 : frame.size();
  auto due = std::chrono::steady_clock::now() + frameTime;
  std::unique_lock<std::mutex> lock(m_lock);
  while (!stopped(generation)) {
    if (source) {
      // Gather from the device until a whole frame is there.
      lock.unlock();
      const qint64 got = source->read(frame.data() + filled, qint64(frame.size() - filled));
      lock.lock();
      if (got > 0) filled += static_cast<size_t>(got);
      if (filled < frame.size()) {
        // A partial frame stays in the buffer for the next read; stop() can cut this wait short.
        m_wake.wait_for(lock, frameTime / 4);
        continue;
      }
    } else {
      // Silence at the device's pace.
      if (m_wake.wait_until(lock, due, [&] { return stopped(generation); })) break;
      // Counts from the last deadline, not from now, so time spent in the callback adds no drift.
      due += frameTime;
    }
    // A callback may call stop(), which takes m_lock and would deadlock if it were still held
    // here.
    lock.unlock();
    settings.callback(frame.data(), static_cast<DWORD>(frame.size()), settings.user);
    lock.lock();
    if (source) filled = 0;
  }
  lock.unlock();
  if (input) input->stop();
}

}  // namespace player
