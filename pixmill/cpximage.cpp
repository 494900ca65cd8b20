/*
 * Loads a still picture by running a file through FFmpeg's demuxer, decoder and scaler. Load opens
 * each stage in a session that closes itself on return, takes the first picture, sizes it with
 * FitSize and scales it into a block the object keeps. The caller's PxImageInfo points into that
 * block, so its planes are valid until a later Load replaces the picture or the object is
 * released.
 */
#include "cpximage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace pixmill {

namespace {

// Everything a load opens, closed in every case on the way out.
struct LoadSession {
  AVFormatContext *format = nullptr;
  AVCodecContext *context = nullptr;
  AVPacket *packet = nullptr;
  AVFrame *frame = nullptr;
  SwsContext *scaler = nullptr;
  // Each call accepts a null member, so a load may return after any step.
  ~LoadSession() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
  }
};

// Decodes up to the first picture of the chosen stream: 0 with the picture
// in session.frame, else the failing step's result.
int firstPicture(LoadSession &session, int streamIndex) {
  while (true) {
    int result = av_read_frame(session.format, session.packet);
    if (result < 0) {
      // The decoder may still hold the picture of the last packets.
      avcodec_send_packet(session.context, nullptr);
      // If draining yields no picture, the caller gets the read's own result, such as AVERROR_EOF,
      // not the decoder's.
      return avcodec_receive_frame(session.context, session.frame) >= 0 ? 0 : result;
    }
    if (session.packet->stream_index != streamIndex) {
      av_packet_unref(session.packet);
      continue;
    }
    result = avcodec_send_packet(session.context, session.packet);
    av_packet_unref(session.packet);
    if (result < 0 && result != AVERROR(EAGAIN)) return result;
    result = avcodec_receive_frame(session.context, session.frame);
    if (result >= 0) return 0;
    // EAGAIN means the decoder wants more input before it can put out a picture, so the loop reads
    // on.
    if (result != AVERROR(EAGAIN)) return result;
  }
}

}  // namespace

CPxImage::CPxImage() = default;

CPxImage::~CPxImage() { FreePicture(); }

int CPxImage::Release() {
  // Needs an object made with new; the planes Load gave out go with it.
  delete this;
  return 0;
}

void CPxImage::FreePicture() {
  // planes[0] is the start of the single block; the other planes point inside it and must not be
  // freed.
  av_freep(&m_info.planes[0]);
  m_info = PxImageInfo{};
}

void CPxImage::FitSize(int srcW, int srcH, int width, int height, int *outW, int *outH) {
  // Only a height of exactly -1 keeps the aspect, rounded down to even: 1000x563 asked as 500x-1
  // gives 281, then 280. The product is taken in 64 bits so that large sizes do not overflow.
  if (width > 0 && height == -1 && srcW > 0) {
    *outW = width;
    *outH = static_cast<int>(static_cast<int64_t>(srcH) * width / srcW) & ~1;
  } else if (width <= 0 || height <= 0) {
    *outW = srcW;
    *outH = srcH;
  } else {
    *outW = width;
    *outH = height;
  }
}

int CPxImage::Load(const char *path, int width, int height, PxImageInfo *out) {
  if (!path || !out) return -1;
  LoadSession session;
  int result = avformat_open_input(&session.format, path, nullptr, nullptr);
  if (result < 0) return result;
  result = avformat_find_stream_info(session.format, nullptr);
  if (result < 0) return result;
  const AVCodec *decoder = nullptr;
  const int streamIndex =
      av_find_best_stream(session.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  // No video stream: nothing is loaded, the last good step's result stands.
  if (streamIndex < 0 || !decoder) return result;
  session.context = avcodec_alloc_context3(decoder);
  if (!session.context) return AVERROR(ENOMEM);
  result = avcodec_parameters_to_context(session.context,
                                         session.format->streams[streamIndex]->codecpar);
  if (result < 0) return result;
  result = avcodec_open2(session.context, decoder, nullptr);
  if (result < 0) return result;
  session.packet = av_packet_alloc();
  session.frame = av_frame_alloc();
  if (!session.packet || !session.frame) return AVERROR(ENOMEM);
  result = firstPicture(session, streamIndex);
  if (result < 0) return result;

  const AVFrame *picture = session.frame;
  int outW = 0, outH = 0;
  FitSize(picture->width, picture->height, width, height, &outW, &outH);
  if (outW <= 0 || outH <= 0) return result;
  session.scaler =
      sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                     outW, outH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!session.scaler) return result;

  // The old picture goes only now, so a failure in any step above leaves it and its pointers
  // intact.
  FreePicture();
  uint8_t *planes[4] = {};
  int lineSizes[4] = {};
  result = av_image_alloc(planes, lineSizes, outW, outH, AV_PIX_FMT_YUV420P, 1);
  if (result < 0) return result;
  m_info.planes[0] = planes[0];  // owned from here on
  // sws_scale returns the rows written, so a successful Load ends with a positive count, not 0.
  result = sws_scale(session.scaler, picture->data, picture->linesize, 0, picture->height, planes,
                     lineSizes);
  if (result < 0) {
    FreePicture();
    return result;
  }
  m_info.width = outW;
  m_info.height = outH;
  for (int i = 0; i < 4; ++i) {
    m_info.planes[i] = i < 3 ? planes[i] : nullptr;
    m_info.lineSizes[i] = i < 3 ? lineSizes[i] : 0;
  }
  *out = m_info;
  return result;
}

}  // namespace pixmill
