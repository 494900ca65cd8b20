/*
 * Writes received H.264 units to disk, either raw behind a short header or muxed into an AVI
 * through libavformat. start() creates the file, write() appends units from a key frame on, and
 * stop() finishes the file and reports whether it is whole. An AVI is muxed only from the first
 * key frame with a known picture size. The first failure is kept in m_fault and closes the files,
 * so later units are dropped until the next start().
 */
#include "cdatarecorder.h"

#include <cerrno>
#include <cstring>

#include "cmediafile.h"
#include "zwritefault.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace player {

CDataRecorder::~CDataRecorder() {
  // Whoever wanted the outcome asked stop() before; no one is left to tell.
  static_cast<void>(stop());
}

bool CDataRecorder::start(const std::string &path, bool avi) {
  // A recording still open is ended; its outcome was the caller's to ask.
  static_cast<void>(stop());
  // Cleared only after stop(), whose closing may itself set a fault for the earlier file.
  m_fault = 0;
  m_path = path;
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) {
    m_fault = errno;
    return false;
  }
  int error = 0;
  if (avi) {
    // Opening with "wb" has created or emptied the file; openAvi() opens it again by m_path.
    if (!zplatform::checkedClose(file, &error)) {
      m_fault = error;
      return false;
    }
    m_aviPending = true;
  } else {
    if (!zplatform::checkedWrite(file, CMediaFile::kRawHeader, sizeof(CMediaFile::kRawHeader),
                                 &error) ||
        fflush(file) != 0) {
      m_fault = error != 0 ? error : errno;
      fclose(file);
      return false;
    }
    m_raw = file;
  }
  return true;
}

void CDataRecorder::fail(int error) {
  // The first failure is the cause; nothing more is written into a file
  // that can no longer be whole.
  if (m_fault == 0) m_fault = error != 0 ? error : EIO;
  closeFiles();
}

int CDataRecorder::openAvi(int width, int height, int fps) {
  if (avformat_alloc_output_context2(&m_avi, nullptr, "avi", m_path.c_str()) < 0) return ENOMEM;
  AVStream *stream = avformat_new_stream(m_avi, nullptr);
  m_packet = av_packet_alloc();
  bool ok = stream && m_packet;
  int error = ok ? 0 : ENOMEM;
  if (ok) {
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->time_base = AVRational{1, fps};
    stream->avg_frame_rate = AVRational{fps, 1};
    int result = avio_open(&m_avi->pb, m_path.c_str(), AVIO_FLAG_WRITE);
    if (result >= 0) result = avformat_write_header(m_avi, nullptr);
    // The I/O context can hold a write error even when the header call returned success.
    if (result >= 0 && m_avi->pb->error < 0) result = m_avi->pb->error;
    if (result < 0) error = AVUNERROR(result);
    ok = result >= 0;
  }
  // Nulling m_avi here keeps closeFiles() from writing a trailer to a file whose header never
  // succeeded.
  if (!ok) {
    if (m_avi && m_avi->pb) avio_closep(&m_avi->pb);
    avformat_free_context(m_avi);
    m_avi = nullptr;
    av_packet_free(&m_packet);
  }
  return ok ? 0 : (error != 0 ? error : EIO);
}

void CDataRecorder::write(const uint8_t *data, size_t size, bool key, int width, int height,
                          int fps) {
  if (!isRecording() || !data || size == 0) return;
  if (!m_started && !key) return;  // a file starts with a picture it can decode
  if (m_raw) {
    int error = 0;
    if (!zplatform::checkedWrite(m_raw, data, size, &error)) {
      fail(error);
      return;
    }
  } else {
    if (m_aviPending) {
      // Without the picture size yet, the next key frame starts the file.
      if (width <= 0 || height <= 0) return;
      m_aviPending = false;
      // An fps outside 1 to 240, such as 0 or 300, becomes 25; m_fps keeps the result for the
      // timestamps.
      const int error =
          openAvi(width, height, m_fps = fps > 0 && fps <= 240 ? fps : CMediaFile::kDefaultFps);
      if (error != 0) {
        fail(error);
        return;
      }
    }
    if (!m_avi || av_new_packet(m_packet, static_cast<int>(size)) < 0) return;
    memcpy(m_packet->data, data, size);
    m_packet->stream_index = 0;
    // The muxer may change the time base when it writes the header, so it is read back from the
    // stream. At 25 fps and a base of 1/25, unit 50 gets 50, two seconds in.
    m_packet->pts = m_packet->dts =
        av_rescale_q(m_units, AVRational{1, m_fps}, m_avi->streams[0]->time_base);
    if (key) m_packet->flags |= AV_PKT_FLAG_KEY;
    const int written = av_interleaved_write_frame(m_avi, m_packet);
    if (written < 0 || (m_avi->pb && m_avi->pb->error < 0)) {
      fail(written < 0 ? AVUNERROR(written) : AVUNERROR(m_avi->pb->error));
      return;
    }
  }
  m_started = true;
  // resumeAtKey() leaves this count alone, so timestamps run on without a gap after a jump.
  ++m_units;
}

void CDataRecorder::closeFiles() {
  int error = 0;
  if (m_raw && !zplatform::checkedClose(m_raw, &error) && m_fault == 0) m_fault = error;
  m_raw = nullptr;
  if (m_avi) {
    // The trailer goes out through pb, so it must precede the close.
    const int trailer = av_write_trailer(m_avi);
    const int closed = m_avi->pb ? avio_closep(&m_avi->pb) : 0;
    if (m_fault == 0 && (trailer < 0 || closed < 0))
      m_fault = AVUNERROR(trailer < 0 ? trailer : closed);
    avformat_free_context(m_avi);
    m_avi = nullptr;
  }
  av_packet_free(&m_packet);
  m_aviPending = false;
}

bool CDataRecorder::stop() {
  closeFiles();
  m_started = false;
  m_units = 0;
  // The fault outlives the close, so asking again gives the same answer.
  return m_fault == 0;
}

}  // namespace player
