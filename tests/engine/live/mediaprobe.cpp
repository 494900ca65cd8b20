/*
 * Demuxes and decodes a file in one pass, gathering counts and picture size in a single result. A
 * step that fails leaves the later fields at their defaults, so callers read the outcome from the
 * fields.
 */
#include "mediaprobe.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

ProbedMedia ProbeMedia(const QString &path, const char *format) {
  ProbedMedia m;
  AVFormatContext *fmt = nullptr;
  const AVInputFormat *input = format ? av_find_input_format(format) : nullptr;
  // On failure FFmpeg leaves no context behind, and nothing else is allocated yet, so returning
  // here leaks nothing.
  if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), input, nullptr) < 0) return m;
  AVCodecContext *ctx = nullptr;
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  const AVCodec *codec = nullptr;
  const int stream = avformat_find_stream_info(fmt, nullptr) >= 0
                         ? av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                         : -1;
  if (stream >= 0 && (ctx = avcodec_alloc_context3(codec)) &&
      avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar) >= 0 &&
      avcodec_open2(ctx, codec, nullptr) >= 0) {
    m.opened = true;
    // Runs after each packet read, since a decoder with pictures waiting may refuse more input.
    const auto drain = [&] {
      while (avcodec_receive_frame(ctx, frame) == 0) {
        if (m.frames++ == 0) m.firstIsKey = frame->key_frame != 0;
        m.width = frame->width;
        m.height = frame->height;
      }
    };
    while (av_read_frame(fmt, packet) >= 0) {
      if (packet->stream_index == stream) {
        ++m.packets;
        if (avcodec_send_packet(ctx, packet) < 0) m.clean = false;
      }
      av_packet_unref(packet);
      drain();
    }
    // A null packet starts the flush: pictures the decoder still holds back come out in the last
    // drain.
    avcodec_send_packet(ctx, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return m;
}
