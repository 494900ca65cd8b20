/*
 * Turns a received stream into an AVI file. InputData feeds the Tessivo parser and passes the
 * frames it yields to WriteFrame, which stores video as it comes and expands audio to 16-bit
 * samples. Each AVI stream is created by the first frame that can describe it. A failed write
 * stays in m_failed, which stops further writing and decides what Close answers. Open and Close
 * take m_mutex but the writing methods do not, so the caller must not close while a write is
 * running.
 */
#include "caviconver.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstring>

#include "cfilenoconvert.h"
#include "g711.h"
#include "modelbridgelog.h"
#include "tessivoloader.h"
#include "zfileext.h"

namespace modelbridge {

namespace {
// Larger than any camera's picture, small enough that width × height × 3
// fits the header's 32-bit fields.
constexpr int kMaxPictureSide = 16384;
}  // namespace

// The caller owns the recorder returned and has to delete it.
CDecodeConvert *CreateRecorder(const char *path) {
  if (HasFileExtension(path, "avi")) return new CAVIConver;
  return new CFileNoConvert;
}

CAVIConver::CAVIConver() {
  m_comInitialised = CoInitialize(nullptr) == 0;
  LoadTessivo();
}

CAVIConver::~CAVIConver() {
  // The download's end closes and checks; a recorder dropped without that
  // has no one left to tell.
  if (m_state == 1 && Close() != 0)
    qCWarning(lcModelbridge, "a recorder dropped unclosed left a file that is not whole");
}

void CAVIConver::resetStreamInfo() { std::memset(&m_info, 0, sizeof m_info); }

// Answers -2 without the Tessivo library, -1 without a path, -3 without a parser, and otherwise a
// code taken from the AVI error.
int CAVIConver::Open(const char *path, bool withParser) {
  if (!TessivoLoaded()) return -2;
  if (!path) return -1;
  QMutexLocker lock(&m_mutex);
  CoInitialize(nullptr);
  const QString target = QString::fromLocal8Bit(path);
  // A file directly under the root has its slash at 0 and needs no folder. The result of mkpath is
  // not checked, since a missing folder makes the file open fail.
  const int slash = target.lastIndexOf('/');
  if (slash > 0) QDir().mkpath(target.left(slash));
  // The old pointers are overwritten, not released, so a recorder still open must be closed before
  // it is opened again.
  m_file = nullptr;
  m_video = m_audio = nullptr;
  m_videoIndex = m_audioIndex = 0;
  m_keySeen = false;
  m_failed = false;
  resetStreamInfo();
  // The state turns to 1 only at the very end, so the destructor has nothing to close after a
  // failed open.
  m_state = 0;
  AVIFileInit();
  // For example, AVIERR_FILEOPEN is 0x80044074; its low 16 bits are 0x4074, so Open returns
  // -16500.
  const int32_t error = AVIFileOpenW(
      &m_file, target.utf16() ? reinterpret_cast<const char16_t *>(target.utf16()) : u"",
      kAviCreateWrite, nullptr);
  // The file library's codes are negative; their low 16 bits alone would
  // read as a positive value, so the answer keeps the sign.
  if (error != AVIERR_OK) return -(error & 0xFFFF ? error & 0xFFFF : 1);
  if (withParser) {
    m_parser = Tessivo().Create(0, 0);
    if (!m_parser) {
      // Nothing was written into it: there is nothing to keep or tell.
      if (AVIFileRelease(m_file) != 0) m_failed = true;
      m_file = nullptr;
      return -3;
    }
  }
  m_state = 1;
  return 0;
}

int CAVIConver::Close() {
  QMutexLocker lock(&m_mutex);
  if (m_comInitialised) CoUninitialize();
  m_state = 2;
  // The streams go first, because releasing the file deletes the stream objects.
  if (m_video) AVIStreamRelease(m_video);
  if (m_audio) AVIStreamRelease(m_audio);
  // The held packets, the trailer and the file's last bytes go out here.
  if (m_file && AVIFileRelease(m_file) != 0) m_failed = true;
  m_file = nullptr;
  m_video = m_audio = nullptr;
  m_videoIndex = m_audioIndex = 0;
  if (m_parser) Tessivo().Destroy(m_parser);
  m_parser = nullptr;
  // m_failed is not cleared here, so closing again gives the same answer.
  return m_failed ? kRecorderWriteFailed : 0;
}

int CAVIConver::writeFailed() {
  m_failed = true;
  return kRecorderWriteFailed;
}

// An answer of -1 means the frame was skipped and recording can go on; only writeFailed marks the
// whole file as lost.
int CAVIConver::writeVideo(int width, int height, int frameRate, const TessivoFrame &frame) {
  // An empty frame carries nothing to write (and no key frame to start on).
  if (!frame.data || frame.dataSize <= 0) return -1;
  const bool key = frame.videoSubtype == TESSIVO_VIDEO_KEY;
  // Frames ahead of the first key frame depend on pictures that were not recorded. They do not
  // advance m_videoIndex, so the recording starts at position 0.
  if (!key && !m_keySeen) return -1;
  if (key) m_keySeen = true;
  if (!m_video) {
    // The sizes come from the device: a picture no AVI header can describe
    // gets no stream.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return -1;
    // Three bytes per pixel: 1920 by 1080 gives 6220800.
    const uint32_t pictureBytes = static_cast<uint32_t>(int64_t(width) * height * 3);
    resetStreamInfo();
    m_info.fccType = streamtypeVIDEO;
    m_info.fccHandler = FourCC('h', '2', '6', '4');
    m_info.dwScale = 1;
    // A rate of 0 is accepted here; WriteHeader puts 25 in its place.
    m_info.dwRate = static_cast<uint32_t>(frameRate);
    m_info.dwSuggestedBufferSize = pictureBytes;
    m_info.dwQuality = 0xFFFFFFFFu;
    m_info.rcFrame[2] = width;
    m_info.rcFrame[3] = height;
    if (AVIFileCreateStreamW(m_file, &m_video, &m_info) == AVIERR_OK) {
      BITMAPINFOHEADER bih{};
      bih.biSize = sizeof bih;
      bih.biWidth = width;
      bih.biHeight = height;
      bih.biPlanes = 1;
      bih.biBitCount = 24;
      bih.biCompression = FourCC('h', '2', '6', '4');
      bih.biSizeImage = pictureBytes;
      AVIStreamSetFormat(m_video, 0, &bih, sizeof bih);
    } else {
      m_video = nullptr;
      return -1;
    }
  }
  const int32_t r = AVIStreamWrite(m_video, m_videoIndex, 1, frame.data, frame.dataSize,
                                   key ? AVIIF_KEYFRAME : 0, nullptr, nullptr);
  ++m_videoIndex;
  return r == AVIERR_OK ? 0 : writeFailed();
}

int CAVIConver::writeAudio(const TessivoFrame &frame) {
  if (!m_keySeen) return -1;
  if (!m_audio) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = 1;
    wf.nChannels = 1;
    wf.nSamplesPerSec = static_cast<uint32_t>(frame.sampleRate);
    wf.wBitsPerSample = static_cast<uint16_t>(frame.bitsPerSample);
    wf.nBlockAlign = static_cast<uint16_t>(frame.bitsPerSample / 8);
    wf.nAvgBytesPerSec = static_cast<uint32_t>(frame.sampleRate * frame.bitsPerSample / 8);
    resetStreamInfo();
    m_info.fccType = streamtypeAUDIO;
    m_info.fccHandler = FourCC('.', 'p', 'c', 'm');
    m_info.dwQuality = 0xFFFFFFFFu;
    // Scale over rate is the length of one sample: 8000 Hz at 16 bits gives 2 over 16000, which is
    // 1/8000 s.
    m_info.dwScale = wf.nBlockAlign;
    m_info.dwRate = wf.nAvgBytesPerSec;
    m_info.dwSampleSize = wf.nBlockAlign;
    // Fails once the header is out. Audio that first appears after that is answered with -1, and
    // the file stays without sound.
    if (AVIFileCreateStreamW(m_file, &m_audio, &m_info) != AVIERR_OK) {
      m_audio = nullptr;
      return -1;
    }
    if (AVIStreamSetFormat(m_audio, 0, &wf, sizeof wf) != AVIERR_OK) {
      // Releasing a stream without a format makes WriteHeader pass over it; the next audio frame
      // tries again with a new one.
      AVIStreamRelease(m_audio);
      m_audio = nullptr;
      return -1;
    }
  }
  // Checked only after the stream exists, so even an empty audio frame makes the audio format
  // known in time for the header.
  if (frame.dataSize <= 0 || !frame.data) return 0;
  m_samples.resize(static_cast<size_t>(frame.dataSize));
  G711ADecode(frame.data, m_samples.data(), frame.dataSize, nullptr);
  // Each A-law byte becomes one 16-bit sample, so 160 bytes in are 320 bytes out.
  const int32_t r = AVIStreamWrite(m_audio, m_audioIndex, 1, m_samples.data(), 2 * frame.dataSize,
                                   0, nullptr, nullptr);
  ++m_audioIndex;
  return r == AVIERR_OK ? 0 : writeFailed();
}

// The raw bytes and their size are ignored, as only the parsed frame counts. Frames of other kinds
// are passed over with 0.
int CAVIConver::WriteFrame(const uint8_t *, int, int width, int height, int frameRate,
                           const TessivoFrame *frame) {
  if (m_state != 1 || !m_file || !frame) return -1;
  if (m_failed) return kRecorderWriteFailed;
  if (frame->kind == TESSIVO_KIND_VIDEO) return writeVideo(width, height, frameRate, *frame);
  if (frame->kind == TESSIVO_KIND_AUDIO) return writeAudio(*frame);
  return 0;
}

int CAVIConver::InputData(const uint8_t *bytes, int size, int *consumed) {
  if (m_state != 1 || !m_parser) {
    if (consumed) *consumed = 0;
    return -1;
  }
  int result = Tessivo().InputData(m_parser, bytes, size);
  if (result == 0) {
    // One block can complete several frames or none, so the parser is emptied before the next
    // block. Each audio or video frame replaces the result, which leaves the last one's answer.
    while (TessivoFrame *f = Tessivo().GetNextFrame(m_parser)) {
      const bool video = f->kind == TESSIVO_KIND_VIDEO && (f->videoSubtype == TESSIVO_VIDEO_KEY ||
                                                           f->videoSubtype == TESSIVO_VIDEO_OTHER);
      if (video || f->kind == TESSIVO_KIND_AUDIO)
        result = WriteFrame(nullptr, 0, f->width, f->height, f->frameRate, f);
    }
  }
  // A failed write is the block's outcome, whatever the frames after it.
  if (m_failed) result = kRecorderWriteFailed;
  // Consumption is reported as all or nothing.
  if (consumed) *consumed = result == 0 ? size : 0;
  return result;
}

}  // namespace modelbridge
