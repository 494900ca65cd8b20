/*
 * Builds the simulated devices that the Hcbridge tests run against, and counts the pictures in an
 * H.264 file. HcbridgeWorld appends its devices to those of SmallWorld, and the recorder gets its
 * recordings before it is copied into the list. DecodedPictures runs the whole file through
 * libavcodec's parser and decoder and then drains both.
 */
#include "hcbridgeworld.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QFile>

#include "netbridgeharness.h"

namespace {

simdev::DeviceDef hcDevice(const std::string &name, const std::string &type, int analog, int ip) {
  simdev::DeviceDef d = NetbridgeDevice(name, analog);
  d.family = simdev::Family::Hcbridge;
  d.type = type;
  d.ipChannels = ip;
  d.model = "HC-" + type;
  return d;
}

}  // namespace

simdev::World HcbridgeWorld() {
  simdev::World w = SmallWorld();
  simdev::DeviceDef hvr = hcDevice("hc-hvr", "HVR", 4, 8);
  for (int i = 0; i < kDayFiles; ++i) {
    simdev::RecordDef r;
    r.channel = 0;
    // One every ten minutes from 08:00; the last, i = 74, starts at 20:20.
    r.start = kRecordDay + 8 * 3600 + i * 600;
    r.end = r.start + kRecordSeconds;
    r.type = 1 + i % 4;
    hvr.records.push_back(r);
  }
  simdev::RecordDef ip;
  // Channels count from 0 with the 4 analog ones first, so IP channels start at 4.
  ip.channel = 9;  // the sixth IP channel
  ip.start = kRecordDay + 9 * 3600;
  ip.end = ip.start + kRecordSeconds;
  hvr.records.push_back(ip);
  w.devices.push_back(hvr);
  w.devices.push_back(hcDevice("hc-ipc", "IPC", 1, 0));
  w.devices.push_back(hcDevice("hc-zud", "ZUD", 2, 0));
  w.devices.push_back(NetbridgeDevice("nb-other", 1));
  return w;
}

int DecodedPictures(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  QByteArray data = file.readAll();
  const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecParserContext *parser = av_parser_init(AV_CODEC_ID_H264);
  AVCodecContext *ctx = avcodec_alloc_context3(codec);
  AVPacket *pkt = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  int pictures = 0;
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    // libavcodec may read past the end of its input, so zeroed padding must follow the data; left
    // does not count it.
    data.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const uint8_t *p = reinterpret_cast<const uint8_t *>(data.constData());
    int left = data.size() - AV_INPUT_BUFFER_PADDING_SIZE;
    bool flushed = false;
    while (!flushed) {
      // The round with nothing left still calls the parser, since empty input makes it hand out
      // the last frame it holds.
      flushed = left == 0;
      const int used = av_parser_parse2(parser, ctx, &pkt->data, &pkt->size, p, left,
                                        AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (used < 0) break;
      p += used;
      left -= used;
      if (pkt->size > 0 && avcodec_send_packet(ctx, pkt) == 0)
        while (avcodec_receive_frame(ctx, frame) == 0) ++pictures;
    }
    // A null packet starts draining, which brings out the pictures the decoder still holds back.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0) ++pictures;
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  av_parser_close(parser);
  return pictures;
}
