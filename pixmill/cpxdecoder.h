#pragma once
// The video decoder handed to the host through CreateAVDecoder: one FFmpeg
// decoder, pictures delivered as YUV 4:2:0 into the host's PxFrame.
#include <deque>
#include <mutex>

#include "cquavcodec.h"
#include "pxapi.h"
#include "pxtightpool.h"

struct AVBufferRef;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace pixmill {

class CPxDecoder : public IPxDecoder {
 public:
  CPxDecoder();
  virtual ~CPxDecoder();

  int Reset(int ignored) override;
  int Decode(PxPacket *in, PxFrame *out) override;
  int Flush(PxFrame *out) override;
  int Release() override;
  int Open(PxMediaParams *params) override;
  int SetParam(int key, int *value, int reserved) override;

  // Bytes of zeros after every packet handed to FFmpeg.
  static constexpr int kPacketPadding = 128;

  size_t queuedStamps() const { return m_stamps.size(); }

 private:
  int OpenCodec(const PxMediaParams &params);
  void CloseCodec();
  // Hands every picture FFmpeg has ready to the host (or drops them).
  void ReceivePictures(PxFrame *out);
  void DeliverFrame(const AVFrame *frame, PxFrame *out);
  bool PrepareScaler(int width, int height, int format, bool fullRange);
  void FreeScaled();

  CQuavCodec m_quav;
  CTightPool m_tightPool;  // outlives the context, whose get_buffer2 uses it
  const AVCodec *m_codec = nullptr;
  AVCodecContext *m_context = nullptr;
  AVFrame *m_frame = nullptr;    // the picture last delivered, kept until the next one is
  AVFrame *m_receive = nullptr;  // what FFmpeg hands out; a failed receive empties it
  AVPacket *m_packet = nullptr;
  AVBufferRef *m_packetBuffer = nullptr;  // the packets' bytes, kept between calls
  uint8_t *m_extraData = nullptr;
  int m_extraSize = 0;
  PxMediaParams m_params{};
  int m_codecId = -1;
  std::deque<int64_t> m_stamps;

  SwsContext *m_scaler = nullptr;
  int m_scaleWidth = 0, m_scaleHeight = 0, m_scaleFormat = -1;
  bool m_scaleFullRange = false;
  // Two converted pictures in turn: the last delivered one stays readable
  // while the next is written.
  uint8_t *m_dstPlanes[2][4] = {};
  int m_dstLineSizes[4] = {};
  int m_dstNext = 0;

  std::mutex m_lock;  // serialises Decode and Flush
};

}  // namespace pixmill
