/*
 * Produces H.264 test material with the FFmpeg libraries and gives tests something to compare
 * against. encodeClip draws frames and encodes them into packets held in memory; those packets can
 * be decoded by referenceDecode into plain pictures, or written out as a raw stream or a container
 * file. The functions share no state of their own, and each one frees the FFmpeg objects it
 * allocates, so they can be called in any order.
 */
#include "testmedia.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace testmedia {

namespace {

// Draws a gradient with a 16 pixel checkerboard that shifts with the frame index, so neighbouring
// frames differ. The cast wraps sums modulo 256. For x = 16, y = 0, index = 0 the luma is 48 + 40
// = 88.
void drawPattern(AVFrame *frame, int index) {
  const bool full = frame->format == AV_PIX_FMT_YUV444P;
  const bool gray = frame->format == AV_PIX_FMT_GRAY8;
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x)
      frame->data[0][y * frame->linesize[0] + x] =
          static_cast<uint8_t>(x * 3 + y * 2 + index * 5 + ((x / 16 + y / 16 + index) % 2) * 40);
  // A gray frame has no chroma planes, so data[1] and data[2] must not be touched.
  if (gray) return;
  const int cw = full ? frame->width : frame->width / 2;
  const int ch = full ? frame->height : frame->height / 2;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(128 + x - index);
      frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(64 + y + index * 2);
    }
}

// One frame sent may yield no packet or several, so this reads until the encoder has nothing more
// to give. The bytes are copied because av_packet_unref releases the encoder's buffer.
void collect(AVCodecContext *context, AVPacket *packet, std::vector<Packet> &out) {
  while (avcodec_receive_packet(context, packet) >= 0) {
    Packet p;
    p.data.assign(packet->data, packet->data + packet->size);
    p.pts = packet->pts;
    p.key = packet->flags & AV_PKT_FLAG_KEY;
    out.push_back(std::move(p));
    av_packet_unref(packet);
  }
}

}  // namespace

// Returns an empty list when libx264 is not available or refuses the settings, so callers should
// check for that before using the clip.
std::vector<Packet> encodeClip(const ClipParams &clip) {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<Packet> out;
  const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) return out;
  AVCodecContext *context = avcodec_alloc_context3(codec);
  context->width = clip.width;
  context->height = clip.height;
  // With a time base of one frame, a frame's pts is simply its index.
  context->time_base = AVRational{1, clip.fps};
  context->framerate = AVRational{clip.fps, 1};
  context->pix_fmt = clip.gray        ? AV_PIX_FMT_GRAY8
                     : clip.yuv444    ? AV_PIX_FMT_YUV444P
                     : clip.fullRange ? AV_PIX_FMT_YUVJ420P
                                      : AV_PIX_FMT_YUV420P;
  context->color_range = clip.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  if (clip.bt709) {
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
  }
  context->gop_size = clip.gop;
  context->max_b_frames = clip.bFrames;
  if (clip.slices > 0) context->slices = clip.slices;
  context->thread_count = 1;
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  // B-frames make the encoder hold frames back and emit packets in decoding order, so their pts
  // need not rise steadily. Without them, zerolatency turns that delay off.
  if (clip.bFrames > 0)
    av_opt_set(context->priv_data, "x264-params", "bframes=2:b-adapt=0", 0);
  else
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  if (avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return out;
  }
  AVFrame *frame = av_frame_alloc();
  frame->format = context->pix_fmt;
  frame->width = clip.width;
  frame->height = clip.height;
  av_frame_get_buffer(frame, 0);
  AVPacket *packet = av_packet_alloc();
  for (int i = 0; i < clip.frames; ++i) {
    // The encoder may still hold a reference to the previous frame's buffer. This gives the frame
    // a buffer of its own before it is drawn over.
    av_frame_make_writable(frame);
    if (clip.draw)
      clip.draw(i, frame->data, frame->linesize, clip.width, clip.height);
    else
      drawPattern(frame, i);
    frame->pts = i;
    avcodec_send_frame(context, frame);
    collect(context, packet, out);
  }
  // A null frame tells the encoder that the input has ended. Without it, the frames still held
  // back would be lost.
  avcodec_send_frame(context, nullptr);
  collect(context, packet, out);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  return out;
}

std::vector<std::vector<uint8_t>> referenceDecode(const std::vector<Packet> &packets) {
  std::vector<std::vector<uint8_t>> pictures;
  const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext *context = avcodec_alloc_context3(codec);
  context->thread_count = 1;
  avcodec_open2(context, codec, nullptr);
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(context, frame) >= 0) {
      const int w = frame->width, h = frame->height;
      std::vector<uint8_t> tight(static_cast<size_t>(w * h + 2 * (w / 2) * (h / 2)));
      uint8_t *dst[4] = {tight.data(), tight.data() + w * h,
                         tight.data() + w * h + (w / 2) * (h / 2), nullptr};
      int dstLines[4] = {w, w / 2, w / 2, 0};
      av_image_copy(dst, dstLines, const_cast<const uint8_t **>(frame->data), frame->linesize,
                    static_cast<AVPixelFormat>(frame->format), w, h);
      pictures.push_back(std::move(tight));
    }
  };
  for (const Packet &p : packets) {
    // av_new_packet allocates the padding that decoders may read past the end, which the vector
    // does not have, so the bytes are copied over.
    av_new_packet(packet, static_cast<int>(p.data.size()));
    memcpy(packet->data, p.data.data(), p.data.size());
    avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    drain();
  }
  // A null packet starts draining, which brings out the pictures the decoder still holds for
  // reordering.
  avcodec_send_packet(context, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return pictures;
}

bool writeRawFile(const std::string &path, const std::vector<Packet> &packets, bool header) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return false;
  if (header) fwrite("264DV", 1, 5, file);
  for (const Packet &p : packets) fwrite(p.data.data(), 1, p.data.size(), file);
  return fclose(file) == 0;
}

bool writeAviFile(const std::string &path, const std::vector<Packet> &packets, int width,
                  int height, int fps) {
  return writeContainerFile(path, "avi", packets, width, height, fps);
}

bool writeContainerFile(const std::string &path, const char *muxer,
                        const std::vector<Packet> &packets, int width, int height, int fps,
                        const char *codecTag, const std::vector<uint8_t> *extradata) {
  AVFormatContext *format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, muxer, path.c_str()) < 0) return false;
  AVStream *stream = avformat_new_stream(format, nullptr);
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_H264;
  stream->codecpar->width = width;
  stream->codecpar->height = height;
  // A tag is used only when it has exactly four characters; otherwise the choice is left to the
  // muxer.
  if (codecTag && strlen(codecTag) == 4)
    stream->codecpar->codec_tag = MKTAG(codecTag[0], codecTag[1], codecTag[2], codecTag[3]);
  if (extradata && !extradata->empty()) {
    // The stream's parameters own this buffer and free it with FFmpeg's allocator, so it must come
    // from av_mallocz. The zeroed tail is the padding parsers expect.
    stream->codecpar->extradata =
        static_cast<uint8_t *>(av_mallocz(extradata->size() + AV_INPUT_BUFFER_PADDING_SIZE));
    memcpy(stream->codecpar->extradata, extradata->data(), extradata->size());
    stream->codecpar->extradata_size = static_cast<int>(extradata->size());
  }
  stream->time_base = AVRational{1, fps};
  bool ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
            avformat_write_header(format, nullptr) >= 0;
  AVPacket *packet = av_packet_alloc();
  int64_t index = 0;
  for (const Packet &p : packets) {
    if (!ok) break;
    av_new_packet(packet, static_cast<int>(p.data.size()));
    memcpy(packet->data, p.data.data(), p.data.size());
    // Stamps follow the order of the list, not p.pts. They are rescaled because
    // avformat_write_header may have changed the stream's time base: at 25 fps and a base of
    // 1/1000, packet 3 gets 120.
    packet->pts = packet->dts = av_rescale_q(index++, AVRational{1, fps}, stream->time_base);
    if (p.key) packet->flags |= AV_PKT_FLAG_KEY;
    // This call takes over the packet's data and leaves the packet blank, so it can be filled
    // again without an unref.
    ok = av_interleaved_write_frame(format, packet) >= 0;
  }
  av_packet_free(&packet);
  // The trailer may only follow a header that was written, so it is skipped after a failure.
  // Closing and freeing happen either way.
  if (ok) ok = av_write_trailer(format) >= 0;
  avio_closep(&format->pb);
  avformat_free_context(format);
  return ok;
}

uint64_t checksum(const uint8_t *data, size_t size) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  // Each byte is mixed in before the multiplication, so the order of bytes matters. The unsigned
  // product wraps modulo 2^64.
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

}  // namespace testmedia
