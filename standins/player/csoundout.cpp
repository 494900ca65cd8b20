/*
 * Decodes A-law bytes to 16-bit mono samples and writes them to an audio output that is opened by
 * the first play(). The output is kept while the sample rate stays the same, and closed and
 * reopened when it changes. A failed open sets m_noDevice, which stop() leaves set, so later units
 * are dropped without another try or another log line.
 */
#include "csoundout.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>

#include "playerlog.h"

namespace player {

int16_t alawToPcm(uint8_t value) {
  // A-law is sent with every other bit inverted. 0xD5 becomes 0x80: exponent 0, magnitude 8,
  // sample 8. 0xAA becomes 0xFF: (240 + 264) << 6, sample 32256.
  value ^= 0x55;
  const int exponent = (value & 0x70) >> 4;
  int magnitude = (value & 0x0F) << 4;
  magnitude += exponent == 0 ? 8 : 0x108;
  if (exponent > 1) magnitude <<= exponent - 1;
  return static_cast<int16_t>((value & 0x80) ? magnitude : -magnitude);
}

CSoundOut::CSoundOut() = default;
CSoundOut::~CSoundOut() { stop(); }

bool CSoundOut::ensureOutput(int sampleRate) {
  if (m_output && m_rate == sampleRate) return true;
  stop();
  if (m_noDevice) return false;
  const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
  QAudioFormat format;
  format.setSampleRate(sampleRate);
  format.setChannelCount(1);
  format.setSampleSize(16);
  format.setSampleType(QAudioFormat::SignedInt);
  format.setByteOrder(QAudioFormat::LittleEndian);
  format.setCodec(QStringLiteral("audio/pcm"));
  if (device.isNull() || !device.isFormatSupported(format)) {
    m_noDevice = true;
    qCWarning(lcPlayer) << "no sound output device; sound is not played";
    return false;
  }
  m_output = std::make_unique<QAudioOutput>(device, format);
  m_output->setVolume(m_volume);
  // The returned device belongs to the output, so it is not deleted here and must be nulled
  // whenever m_output is reset.
  m_device = m_output->start();
  if (!m_device || m_output->error() != QAudio::NoError) {
    qCWarning(lcPlayer) << "the sound output did not open; sound is not played";
    m_output.reset();
    m_device = nullptr;
    m_noDevice = true;
    return false;
  }
  m_rate = sampleRate;
  return true;
}

void CSoundOut::play(const uint8_t *alaw, size_t size, int sampleRate) {
  if (!alaw || size == 0 || sampleRate <= 0 || !ensureOutput(sampleRate)) return;
  m_pcm.resize(size);
  for (size_t i = 0; i < size; ++i) m_pcm[i] = alawToPcm(alaw[i]);
  // Push mode: what the device cannot take now is dropped, never waited for.
  m_device->write(reinterpret_cast<const char *>(m_pcm.data()),
                  static_cast<qint64>(size * sizeof(int16_t)));
}

void CSoundOut::setVolume(int volume) {
  // Kept even with no output open, since ensureOutput() applies it to the next one.
  m_volume = qBound(0, volume, 65535) / 65535.0;
  if (m_output) m_output->setVolume(m_volume);
}

void CSoundOut::stop() {
  if (m_output) m_output->stop();
  m_output.reset();
  m_device = nullptr;
  m_rate = 0;
}

}  // namespace player
