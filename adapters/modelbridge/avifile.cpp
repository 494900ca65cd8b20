/*
 * Offers a small set of AVI file calls on top of libavformat. Opening creates the muxer context
 * and the output file; streams are then created and given a format, and written packets queue in
 * the file until its header can go out. From then on packets go straight to the muxer. The release
 * drains the queue, writes the trailer and frees the file together with its streams, so no stream
 * pointer may be used after it. Nothing here locks, so calls on one file must not overlap.
 */
#include "avifile.h"

#include <QString>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace modelbridge {

struct AviStream {
  AviFile *file = nullptr;
  AVISTREAMINFOW info{};
  bool formatSet = false;
  bool video = false;
  std::vector<uint8_t> format;
  // Null until WriteHeader adds the stream to the muxer; WritePacket refuses packets while it is
  // null.
  AVStream *st = nullptr;
  // Position of the next audio packet, counted in samples rather than packets.
  int64_t nextAudioPts = 0;
  bool released = false;
};

struct AviFile {
  AVFormatContext *ctx = nullptr;
  std::vector<std::unique_ptr<AviStream>> streams;
  bool headerWritten = false;
  // Set when the header could not be written. It stays set, so WriteHeader does not try again on a
  // half-built context.
  bool failed = false;
  struct Held {
    AviStream *stream;
    std::vector<uint8_t> data;
    int64_t pts;
    bool key;
  };
  // Packets in order of arrival, waiting for the header. Their stream pointers stay valid because
  // the streams vector keeps its objects until the file is deleted.
  std::deque<Held> held;
};

namespace {

// Ready once both a video and an audio stream have a format, or once the queue is full. A file
// with video alone therefore gets its header at the 64th packet, or at the release if fewer
// arrive.
bool ReadyForHeader(const AviFile &f) {
  bool video = false, audio = false;
  for (const auto &s : f.streams) {
    if (!s->formatSet) continue;
    (s->video ? video : audio) = true;
  }
  return (video && audio) || static_cast<int>(f.held.size()) >= kAviHoldPackets;
}

// Adds every stream with a format to the muxer and writes the header.
[[nodiscard]] bool WriteHeader(AviFile *f) {
  if (f->headerWritten) return true;
  if (f->failed) return false;
  for (auto &s : f->streams) {
    if (!s->formatSet || s->released) continue;
    AVStream *st = avformat_new_stream(f->ctx, nullptr);
    // The assignment marks the file as failed, and its negation makes the function return false.
    if (!st) return !(f->failed = true);
    AVCodecParameters *par = st->codecpar;
    if (s->video) {
      BITMAPINFOHEADER bih;
      // AVIStreamSetFormat stored exactly one header of this size, so the copy stays within the
      // vector.
      std::memcpy(&bih, s->format.data(), sizeof bih);
      par->codec_type = AVMEDIA_TYPE_VIDEO;
      par->codec_id = AV_CODEC_ID_H264;
      par->codec_tag = bih.biCompression;
      par->width = bih.biWidth;
      par->height = bih.biHeight;
      // Scale over rate is the length of one position: 1 over 25 makes a step of 40 ms, so frame
      // 50 lies at 2 s. Zeros fall back to 1 and 25, which keeps the fraction valid.
      st->time_base = AVRational{int(s->info.dwScale ? s->info.dwScale : 1),
                                 int(s->info.dwRate ? s->info.dwRate : 25)};
      st->avg_frame_rate = AVRational{st->time_base.den, st->time_base.num};
    } else {
      WAVEFORMATEX wf;
      std::memcpy(&wf, s->format.data(), sizeof wf);
      par->codec_type = AVMEDIA_TYPE_AUDIO;
      par->codec_id = AV_CODEC_ID_PCM_S16LE;
      par->sample_rate = int(wf.nSamplesPerSec);
      av_channel_layout_default(&par->ch_layout, wf.nChannels ? wf.nChannels : 1);
      par->bits_per_coded_sample = wf.wBitsPerSample;
      par->block_align = wf.nBlockAlign;
      // Bytes become bits: 16000 bytes per second give 128000.
      par->bit_rate = int64_t(wf.nAvgBytesPerSec) * 8;
      st->time_base = AVRational{1, int(wf.nSamplesPerSec ? wf.nSamplesPerSec : 8000)};
    }
    s->st = st;
  }
  // A file in which no stream has a format cannot have a header and counts as failed too.
  if (f->ctx->nb_streams == 0 || avformat_write_header(f->ctx, nullptr) < 0) {
    f->failed = true;
    return false;
  }
  f->headerWritten = true;
  return true;
}

[[nodiscard]] bool WritePacket(AviFile *f, AviStream *s, const uint8_t *data, size_t size,
                               int64_t pts, bool key) {
  if (!s->st) return false;  // the stream came after the header: dropped
  AVPacket *pkt = av_packet_alloc();
  if (!pkt || av_new_packet(pkt, static_cast<int>(size)) < 0) {
    // av_packet_free accepts a null packet, so this branch serves both failures.
    av_packet_free(&pkt);
    return false;
  }
  std::memcpy(pkt->data, data, size);
  pkt->stream_index = s->st->index;
  // The caller gives one position per packet, so decoding and display time are equal and pictures
  // shown in another order cannot be expressed.
  pkt->pts = pkt->dts = pts;
  if (key) pkt->flags |= AV_PKT_FLAG_KEY;
  // The muxer buffers its output: a failed write of the file shows in the
  // I/O context's error, not in the packet's result.
  const bool ok = av_interleaved_write_frame(f->ctx, pkt) >= 0 && f->ctx->pb->error >= 0;
  av_packet_free(&pkt);
  return ok;
}

[[nodiscard]] bool Flush(AviFile *f) {
  if (!WriteHeader(f)) return false;
  bool ok = true;
  while (!f->held.empty()) {
    AviFile::Held &h = f->held.front();
    // The call stands left of the &&, so each held packet is still tried after an earlier one
    // failed, while the failure is kept in the result.
    ok = WritePacket(f, h.stream, h.data.data(), h.data.size(), h.pts, h.key) && ok;
    f->held.pop_front();
  }
  return ok;
}

}  // namespace

void AVIFileInit() {}
void AVIFileExit() {}

int32_t AVIFileOpenW(PAVIFILE *file, const char16_t *path, uint32_t mode, const void *) {
  if (!file || !path || mode != kAviCreateWrite) return AVIERR_FILEOPEN;
  *file = nullptr;
  const QByteArray local = QString::fromUtf16(path).toLocal8Bit();
  auto f = std::make_unique<AviFile>();
  if (avformat_alloc_output_context2(&f->ctx, nullptr, "avi", local.constData()) < 0 || !f->ctx)
    return AVIERR_FILEOPEN;
  // AviFile does not free its context by itself, so a failure from here on has to do it by hand.
  if (avio_open(&f->ctx->pb, local.constData(), AVIO_FLAG_WRITE) < 0) {
    avformat_free_context(f->ctx);
    return AVIERR_FILEOPEN;
  }
  *file = f.release();
  return AVIERR_OK;
}

// The stream handed out stays owned by the file; the caller must not delete it. No stream can be
// added once the header is written.
int32_t AVIFileCreateStreamW(PAVIFILE file, PAVISTREAM *stream, const AVISTREAMINFOW *info) {
  if (!file || !stream || !info || file->headerWritten) return AVIERR_BADFORMAT;
  if (info->fccType != streamtypeVIDEO && info->fccType != streamtypeAUDIO) return AVIERR_BADFORMAT;
  auto s = std::make_unique<AviStream>();
  s->file = file;
  s->info = *info;
  s->video = info->fccType == streamtypeVIDEO;
  *stream = s.get();
  file->streams.push_back(std::move(s));
  return AVIERR_OK;
}

int32_t AVIStreamSetFormat(PAVISTREAM stream, int32_t, const void *format, int32_t formatSize) {
  if (!stream || !format || stream->file->headerWritten) return AVIERR_BADFORMAT;
  const size_t need = stream->video ? sizeof(BITMAPINFOHEADER) : sizeof(WAVEFORMATEX);
  if (formatSize < static_cast<int32_t>(need)) return AVIERR_BADFORMAT;
  // Only the fixed header is kept; extra bytes behind it are dropped.
  stream->format.assign(static_cast<const uint8_t *>(format),
                        static_cast<const uint8_t *>(format) + need);
  stream->formatSet = true;
  return AVIERR_OK;
}

int32_t AVIStreamWrite(PAVISTREAM stream, int32_t start, int32_t, const void *data, int32_t size,
                       uint32_t flags, int32_t *, int32_t *) {
  if (!stream || !stream->formatSet || stream->released || !data || size < 0)
    return AVIERR_FILEWRITE;
  AviFile *f = stream->file;
  // Audio positions are counted in samples by the muxer.
  int64_t pts = start;
  // Audio ignores the caller's start and continues from its own sample count: 320 bytes at a
  // sample size of 2 move the next position on by 160.
  if (!stream->video) {
    const int align = stream->info.dwSampleSize ? int(stream->info.dwSampleSize) : 2;
    pts = stream->nextAudioPts;
    stream->nextAudioPts += size / align;
  }
  const bool key = (flags & AVIIF_KEYFRAME) != 0 || !stream->video;
  if (!f->headerWritten) {
    // The bytes are copied because the caller may reuse its buffer before the header is written.
    f->held.push_back({stream,
                       std::vector<uint8_t>(static_cast<const uint8_t *>(data),
                                            static_cast<const uint8_t *>(data) + size),
                       pts, key});
    // The flush covers the whole queue, so an error here can belong to a packet accepted earlier.
    if (ReadyForHeader(*f) && !Flush(f)) return AVIERR_FILEWRITE;
    return AVIERR_OK;
  }
  return WritePacket(f, stream, static_cast<const uint8_t *>(data), static_cast<size_t>(size), pts,
                     key)
             ? AVIERR_OK
             : AVIERR_FILEWRITE;
}

uint32_t AVIStreamRelease(PAVISTREAM stream) {
  // A stream without a format never reaches the file; the others are
  // written out when the file is released.
  if (stream && !stream->formatSet) stream->released = true;
  return 0;
}

uint32_t AVIFileRelease(PAVIFILE file) {
  if (!file) return 0;
  bool whole = !file->failed;
  // With nothing held and no header written, neither header nor trailer is attempted, and the
  // release reports success unless the file had already failed.
  if (!file->held.empty() || file->headerWritten) whole = Flush(file) && whole;
  // libavformat allows a trailer only after a successful header.
  if (file->headerWritten) whole = av_write_trailer(file->ctx) >= 0 && whole;
  // Looked at before avio_closep, which frees the I/O context and clears the pointer.
  if (file->ctx->pb && file->ctx->pb->error < 0) whole = false;
  whole = avio_closep(&file->ctx->pb) >= 0 && whole;
  avformat_free_context(file->ctx);
  delete file;
  return whole ? 0 : static_cast<uint32_t>(AVIERR_FILEWRITE);
}

}  // namespace modelbridge
