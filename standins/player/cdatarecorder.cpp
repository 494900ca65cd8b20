#include "cdatarecorder.h"

#include <cstring>

#include "cmediafile.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace player {

CDataRecorder::~CDataRecorder() { stop(); }

bool CDataRecorder::start(const std::string &path, bool avi) {
  stop();
  m_path = path;
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return false;
  if (avi) {
    fclose(file);
    m_aviPending = true;
  } else {
    if (fwrite(CMediaFile::kRawHeader, 1, sizeof(CMediaFile::kRawHeader), file) !=
        sizeof(CMediaFile::kRawHeader)) {
      fclose(file);
      return false;
    }
    m_raw = file;
  }
  return true;
}

bool CDataRecorder::openAvi(int width, int height, int fps) {
  if (avformat_alloc_output_context2(&m_avi, nullptr, "avi", m_path.c_str()) < 0) return false;
  AVStream *stream = avformat_new_stream(m_avi, nullptr);
  m_packet = av_packet_alloc();
  bool ok = stream && m_packet;
  if (ok) {
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->time_base = AVRational{1, fps};
    stream->avg_frame_rate = AVRational{fps, 1};
    ok = avio_open(&m_avi->pb, m_path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(m_avi, nullptr) >= 0;
  }
  if (!ok) {
    if (m_avi && m_avi->pb) avio_closep(&m_avi->pb);
    avformat_free_context(m_avi);
    m_avi = nullptr;
    av_packet_free(&m_packet);
  }
  return ok;
}

void CDataRecorder::write(const uint8_t *data, size_t size, bool key, int width, int height,
                          int fps) {
  if (!isRecording() || !data || size == 0) return;
  if (!m_started && !key) return;  // a file starts with a picture it can decode
  if (m_raw) {
    fwrite(data, 1, size, m_raw);
  } else {
    if (m_aviPending) {
      // Without the picture size yet, the next key frame starts the file.
      if (width <= 0 || height <= 0) return;
      m_aviPending = false;
      if (!openAvi(width, height, m_fps = fps > 0 && fps <= 240 ? fps : CMediaFile::kDefaultFps))
        return;
    }
    if (!m_avi || av_new_packet(m_packet, static_cast<int>(size)) < 0) return;
    memcpy(m_packet->data, data, size);
    m_packet->stream_index = 0;
    m_packet->pts = m_packet->dts =
        av_rescale_q(m_units, AVRational{1, m_fps}, m_avi->streams[0]->time_base);
    if (key) m_packet->flags |= AV_PKT_FLAG_KEY;
    av_interleaved_write_frame(m_avi, m_packet);
  }
  m_started = true;
  ++m_units;
}

void CDataRecorder::stop() {
  if (m_raw) fclose(m_raw);
  m_raw = nullptr;
  if (m_avi) {
    av_write_trailer(m_avi);
    avio_closep(&m_avi->pb);
    avformat_free_context(m_avi);
    m_avi = nullptr;
  }
  av_packet_free(&m_packet);
  m_aviPending = false;
  m_started = false;
  m_units = 0;
}

}  // namespace player
