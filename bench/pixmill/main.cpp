// Pixmill's decoder against plain libavcodec on the same clip, one thread
// each, measured in the same run; prints the throughput ratio (goal >= 0.9).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "cpxdecoder.h"
#include "testmedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;
// Nine pairs of runs for each size. Only the fastest of each side counts, so a few disturbed runs
// do not move the ratio.
constexpr int kRuns = 9;

// The reference. Each packet is followed by a loop that takes out every finished picture, so the
// next send finds no pictures waiting.
int rawDecode(const std::vector<testmedia::Packet> &packets) {
  const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext *context = avcodec_alloc_context3(codec);
  context->thread_count = 1;
  avcodec_open2(context, codec, nullptr);
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  int pictures = 0;
  for (const auto &p : packets) {
    // av_new_packet adds the zeroed padding libavcodec wants behind the data, hence a copy rather
    // than a pointer into the clip.
    av_new_packet(packet, static_cast<int>(p.data.size()));
    memcpy(packet->data, p.data.data(), p.data.size());
    packet->pts = p.pts;
    avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    while (avcodec_receive_frame(context, frame) >= 0) ++pictures;
  }
  // A null packet starts draining: pictures held back for reordering come out now, and the count
  // can reach the clip's length.
  avcodec_send_packet(context, nullptr);
  while (avcodec_receive_frame(context, frame) >= 0) ++pictures;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return pictures;
}

// The callback gets only the picture and no context, so the count lives in a global that each run
// resets.
int g_delivered = 0;
void countPicture(PxFrame *) { ++g_delivered; }

int pixmillDecode(const std::vector<testmedia::Packet> &packets) {
  auto *decoder = new pixmill::CPxDecoder;
  int id = AV_CODEC_ID_H264;
  // The codec is named before Open, which receives only the callback.
  decoder->SetParam(kPxParamCodecId, &id, 0);
  PxMediaParams params{};
  params.frameCallback = countPicture;
  decoder->Open(&params);
  g_delivered = 0;
  PxFrame out{};
  out.wantOutput = 1;
  for (const auto &p : packets) {
    PxPacket in{p.data.data(), static_cast<int32_t>(p.data.size()), 0, 0};
    // The 64-bit stamp travels as two halves in the packet.
    pxSplitStamp(p.pts, &in.stampHigh, &in.stampLow);
    decoder->Decode(&in, &out);
  }
  // Flushed before the count is read, so that pictures still held are counted too.
  decoder->Flush(&out);
  decoder->Release();
  return g_delivered;
}

// Times one whole run, including making and freeing the decoder on both sides. A wrong picture
// count gives -1, which main takes as a reason to stop.
double seconds(const std::function<int()> &run, int expected) {
  const auto start = Clock::now();
  const int pictures = run();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  if (pictures != expected) {
    fprintf(stderr, "decoded %d pictures, expected %d\n", pictures, expected);
    return -1;
  }
  return elapsed;
}

}  // namespace

int main() {
  const int sizes[2][2] = {{1280, 720}, {1920, 1080}};
  bool ok = true;
  for (const auto &size : sizes) {
    testmedia::ClipParams clip;
    clip.width = size[0];
    clip.height = size[1];
    clip.frames = 50;
    clip.gop = 25;
    const auto packets = testmedia::encodeClip(clip);
    // Runs alternate so that a busy machine slows both alike; best of each.
    double raw = 1e9, pix = 1e9;
    for (int i = 0; i < kRuns; ++i) {
      const double r = seconds([&] { return rawDecode(packets); }, clip.frames);
      const double p = seconds([&] { return pixmillDecode(packets); }, clip.frames);
      if (r <= 0 || p <= 0) return 1;
      raw = std::min(raw, r);
      pix = std::min(pix, p);
    }
    // Times are inverse to throughput, so raw goes on top: 0.20 s against 0.25 s for 50 pictures
    // is 250 against 200 fps, a ratio of 0.8.
    const double ratio = raw / pix;
    printf("%dx%d: libavcodec %.1f fps, Pixmill %.1f fps, ratio %.3f (goal >= 0.9)\n", size[0],
           size[1], clip.frames / raw, clip.frames / pix, ratio);
    // One size below the goal makes the exit code 1, but the other size is still measured and
    // printed.
    ok = ok && ratio >= 0.9;
  }
  return ok ? 0 : 1;
}
