#include "cpxdecoder.h"

#include <cstring>

#include "pxscaler.h"
#include "pxtiming.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace pixmill {

namespace {

PictureKind kindOf(const AVFrame *frame) {
  switch (frame->pict_type) {
    case AV_PICTURE_TYPE_I:
      return PictureKind::I;
    case AV_PICTURE_TYPE_P:
      return PictureKind::P;
    case AV_PICTURE_TYPE_B:
      return PictureKind::B;
    default:
      return PictureKind::Other;
  }
}

bool isPlanar420(int format) {
  return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// The "J" formats are full range whatever the frame's range field says.
bool isFullRange(const AVFrame *frame) {
  switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
      return true;
    default:
      return frame->color_range == AVCOL_RANGE_JPEG;
  }
}

}  // namespace

CPxDecoder::CPxDecoder() = default;

CPxDecoder::~CPxDecoder() { CloseCodec(); }

int CPxDecoder::SetParam(int key, int *value, int /*reserved*/) {
  if (key != kPxParamCodecId) return -1;
  if (value) m_codecId = *value;
  return 0;
}

int CPxDecoder::Open(PxMediaParams *params) {
  if (!params) return -1;
  const PxMediaParams copy = *params;
  const int result = OpenCodec(copy);
  if (result == 0) m_params = copy;
  return result;
}

int CPxDecoder::Reset(int /*ignored*/) {
  CloseCodec();
  OpenCodec(m_params);
  return 0;
}

int CPxDecoder::Release() {
  CloseCodec();
  delete this;
  return 0;
}

int CPxDecoder::OpenCodec(const PxMediaParams &params) {
  CloseCodec();
  if (m_codecId < 0) return -1;
  const AVCodec *codec = avcodec_find_decoder(static_cast<AVCodecID>(m_codecId));
  if (!codec) return -1;
  AVCodecContext *context = avcodec_alloc_context3(codec);
  if (!context) return -1;
  // Truncated-input mode is gone from this FFmpeg generation: the host hands
  // whole units, which is what the decoder needs anyway.
  context->width = params.width;
  context->height = params.height;
  context->sample_rate = params.sampleRate;
  if (params.channels > 0) av_channel_layout_default(&context->ch_layout, params.channels);
  context->bit_rate = static_cast<int64_t>(params.bitRate);
  context->block_align = params.blockAlign;
  if (params.extraData && params.extraSize > 0) {
    // The context owns the copy and frees it with itself.
    auto *extra = static_cast<uint8_t *>(
        av_mallocz(static_cast<size_t>(params.extraSize) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extra) {
      avcodec_free_context(&context);
      return -1;
    }
    memcpy(extra, params.extraData, static_cast<size_t>(params.extraSize));
    context->extradata = extra;
    context->extradata_size = params.extraSize;
  }
  if (codec->type == AVMEDIA_TYPE_VIDEO) {
    context->opaque = &m_tightPool;
    context->get_buffer2 = &CTightPool::GetBuffer;
  }
  if (codec->type == AVMEDIA_TYPE_AUDIO && codec->id == AV_CODEC_ID_ADPCM_IMA_WAV)
    context->bits_per_coded_sample = 4;
  const int result = avcodec_open2(context, codec, nullptr);
  if (result < 0) {
    avcodec_free_context(&context);
    return result;
  }
  m_frame = av_frame_alloc();
  m_receive = av_frame_alloc();
  m_packet = av_packet_alloc();
  m_context = context;
  m_codec = codec;
  if (!m_frame || !m_receive || !m_packet) {
    CloseCodec();
    return -1;
  }
  return 0;
}

void CPxDecoder::CloseCodec() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_frame);
  av_frame_free(&m_receive);
  av_packet_free(&m_packet);
  av_buffer_unref(&m_packetBuffer);
  sws_freeContext(m_scaler);
  m_scaler = nullptr;
  m_scaleWidth = m_scaleHeight = 0;
  m_scaleFormat = -1;
  FreeScaled();
  m_codec = nullptr;
  m_stamps.clear();
}

int CPxDecoder::Decode(PxPacket *in, PxFrame *out) {
  if (!in || !out) return -1;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_context) return 0;
  const int64_t stamp = pxJoinStamp(in->stampHigh, in->stampLow);
  QueueStamp(m_stamps, stamp);
  if (m_codec->type != AVMEDIA_TYPE_VIDEO || !in->data || in->size <= 0) return 0;

  // The packet's buffer is used again once the codec has let go of it: no
  // allocation per picture.
  const size_t need = static_cast<size_t>(in->size) + kPacketPadding;
  if (!m_packetBuffer || !av_buffer_is_writable(m_packetBuffer) || m_packetBuffer->size < need) {
    av_buffer_unref(&m_packetBuffer);
    m_packetBuffer = av_buffer_alloc(need);
    if (!m_packetBuffer) return 0;
  }
  memcpy(m_packetBuffer->data, in->data, static_cast<size_t>(in->size));
  memset(m_packetBuffer->data + in->size, 0, kPacketPadding);
  av_packet_unref(m_packet);
  m_packet->buf = av_buffer_ref(m_packetBuffer);
  if (!m_packet->buf) return 0;
  m_packet->data = m_packetBuffer->data;
  m_packet->size = in->size;
  m_packet->pts = stamp;
  int result = avcodec_send_packet(m_context, m_packet);
  if (result == AVERROR(EAGAIN)) {
    ReceivePictures(out);
    result = avcodec_send_packet(m_context, m_packet);
  }
  av_packet_unref(m_packet);
  ReceivePictures(out);
  return 0;
}

int CPxDecoder::Flush(PxFrame *out) {
  if (!out) return -1;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_context) {
    if (out->wantOutput && m_codec->type == AVMEDIA_TYPE_VIDEO) {
      avcodec_send_packet(m_context, nullptr);
      ReceivePictures(out);
    }
    // Draining leaves the decoder at end of stream; this makes it take
    // packets again, as the host expects after Flush.
    avcodec_flush_buffers(m_context);
  }
  m_stamps.clear();
  return 0;
}

void CPxDecoder::ReceivePictures(PxFrame *out) {
  // A receive that finds nothing still empties its frame, so pictures come
  // out into a second frame and only a real one replaces the delivered one.
  while (avcodec_receive_frame(m_context, m_receive) >= 0) {
    if (!out->wantOutput) continue;
    // The picture before stays held until this one's callback has returned
    // (the rule pxapi.h gives the host).
    DeliverFrame(m_receive, out);
    av_frame_unref(m_frame);
    av_frame_move_ref(m_frame, m_receive);
  }
}

bool CPxDecoder::PrepareScaler(int width, int height, int format, bool fullRange) {
  // A picture-size change within one opening rebuilds both: reusing the old
  // destination would write past it.
  if (m_scaler && width == m_scaleWidth && height == m_scaleHeight && format == m_scaleFormat &&
      fullRange == m_scaleFullRange)
    return true;
  sws_freeContext(m_scaler);
  m_scaler = nullptr;
  FreeScaled();
  m_scaler = sws_getContext(width, height, static_cast<AVPixelFormat>(format), width, height,
                            AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (!m_scaler) return false;
  // Only the layout changes: the samples keep their range (the scaler would
  // otherwise squeeze a full-range picture, or stretch limited grey, whose
  // format it takes for full range), and the picture is flagged with it.
  const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
  sws_setColorspaceDetails(m_scaler, coefficients, fullRange, coefficients, fullRange, 0, 1 << 16,
                           1 << 16);
  // Rows aligned to 64 bytes: the scaler writes whole blocks past a row's
  // end, which a tight picture's last row would not hold.
  for (auto &planes : m_dstPlanes) {
    if (av_image_alloc(planes, m_dstLineSizes, width, height, AV_PIX_FMT_YUV420P, kScalerRowAlign) <
        0) {
      sws_freeContext(m_scaler);
      m_scaler = nullptr;
      FreeScaled();
      return false;
    }
  }
  m_scaleWidth = width;
  m_scaleHeight = height;
  m_scaleFormat = format;
  m_scaleFullRange = fullRange;
  return true;
}

void CPxDecoder::FreeScaled() {
  for (auto &planes : m_dstPlanes) {
    av_freep(&planes[0]);
    for (auto &plane : planes) plane = nullptr;
  }
  for (auto &size : m_dstLineSizes) size = 0;
  m_dstNext = 0;
}

void CPxDecoder::DeliverFrame(const AVFrame *frame, PxFrame *out) {
  if (frame->width <= 0 || frame->height <= 0) return;
  // This FFmpeg generation hands the host's packet stamp back in pts (the
  // old pkt_pts); it is the host's unit, never the codec's time base.
  const int64_t own = frame->pts == AV_NOPTS_VALUE ? kNoStamp : frame->pts;
  const int64_t stamp = TakeStamp(m_stamps, kindOf(frame), own);

  out->width = frame->width;
  out->height = frame->height;
  // 4:2:0 pictures are handed over as they are (the host reads the line
  // sizes); other layouts are converted.
  const bool convert = m_codec->type == AVMEDIA_TYPE_VIDEO && !isPlanar420(frame->format);
  const bool fullRange = isFullRange(frame);
  if (convert && PrepareScaler(frame->width, frame->height, frame->format, fullRange)) {
    uint8_t *const *dst = m_dstPlanes[m_dstNext];
    m_dstNext ^= 1;
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, dst, m_dstLineSizes);
    for (int i = 0; i < 3; ++i) {
      out->planes[i] = dst[i];
      out->lineSizes[i] = m_dstLineSizes[i];
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      out->planes[i] = frame->data[i];
      out->lineSizes[i] = frame->linesize[i];
    }
  }
  DisplayAspect(frame->width, frame->height, frame->sample_aspect_ratio.num,
                frame->sample_aspect_ratio.den, &out->aspectNum, &out->aspectDen);
  pxSplitStamp(stamp, &out->stampHigh, &out->stampLow);
  int flags = 0;
  if (!frame->interlaced_frame) flags |= kPxFlagProgressive;
  if (frame->top_field_first) flags |= kPxFlagTopFieldFirst;
  if (frame->pict_type == AV_PICTURE_TYPE_I) flags |= kPxFlagIntra;
  if (fullRange) flags |= kPxFlagFullRange;
  if (frame->colorspace == AVCOL_SPC_BT709) flags |= kPxFlagBt709;
  out->flags = flags;
  out->channels = m_context->ch_layout.nb_channels;
  out->sampleRate = m_context->sample_rate;
  out->sampleFormat = m_context->sample_fmt;
  if (m_params.frameCallback) m_params.frameCallback(out);
}

}  // namespace pixmill
