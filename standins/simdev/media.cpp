/*
 * Paints synthetic pictures, encodes them with libavcodec as H.264 loops or single JPEGs, and
 * converts audio samples to and from A-law. LoopCache::get hands out shared loops and calls
 * encodeLoop the first time a key is needed; encodeLoop paints and encodes picture by picture.
 * encodeStill uses the same painter for one picture and adds a caption. The cache is shared
 * between threads under two levels of locks, and its finished loops are handed out as const.
 */
#include "media.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "glyphs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace simdev {

namespace {

// Noise that changes from frame to frame, as a camera's sensor gives it:
// every picture then carries detail the encoder cannot predict, and its
// decoding costs what a camera's does. Seeded by the frame, so loops repeat.
void addSensorNoise(AVFrame *f, const LoopKey &key, int index) {
  constexpr int kAmplitude = 12;
  uint32_t state = 0x9e3779b9u ^ static_cast<uint32_t>(index + 1) * 2654435761u;
  for (int y = 0; y < key.height; ++y) {
    uint8_t *row = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < key.width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // The remainder is 0 to 24, so the noise is -12 to 12. The clamp below keeps the result in
      // the 16 to 235 range of video luma.
      const int v = row[x] + static_cast<int>(state % (2 * kAmplitude + 1)) - kAmplitude;
      row[x] = static_cast<uint8_t>(std::clamp(v, 16, 235));
    }
  }
}

// Expects a writable 8-bit 4:2:0 frame and repaints all of it, so nothing of the previous picture
// remains. Later steps draw over earlier ones.
void paintPicture(AVFrame *f, const LoopKey &key, int index) {
  const int w = key.width, h = key.height;
  uint8_t *Y = f->data[0];
  const int ys = f->linesize[0];
  // A diagonal gradient behind the texts.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Y[y * ys + x] = static_cast<uint8_t>(40 + ((x + y) / 8) % 64);
  for (int p = 1; p <= 2; ++p) {
    const uint8_t v = p == 1 ? 150 : 110;
    for (int y = 0; y < h / 2; ++y) std::memset(f->data[p] + y * f->linesize[p], v, w / 2);
  }
  // A box crossing the picture once per loop.
  const int box = std::max(8, h / 8);
  // Four seconds of pictures, which is the whole cached loop when a group lasts two seconds. At
  // 1280x720 and 25 fps the box is 90 wide and stands at x = 595 in picture 50.
  const int frames = std::max(1, key.fps * 4);
  const int bx = (w - box) * (index % frames) / frames;
  const int by = h - box - h / 10;
  for (int y = by; y < by + box && y < h; ++y)
    for (int x = bx; x < bx + box && x < w; ++x) Y[y * ys + x] = 235;
  // Sizes the texts with the picture: 720 lines give 6, and anything under 240 lines gives 1.
  const int scale = std::max(1, h / 120);
  drawText(Y, ys, w, h, scale * 4, scale * 4, scale * 2, 235, key.label);
  const std::string size = std::to_string(w) + "X" + std::to_string(h);
  drawText(Y, ys, w, h, scale * 4, scale * 24, scale, 220, size);
  // Time within the loop, seconds and hundredths.
  const int ms = index * 1000 / std::max(1, key.fps);
  char t[32];
  std::snprintf(t, sizeof t, "T+%02d.%02d", ms / 1000, (ms % 1000) / 10);
  drawText(Y, ys, w, h, scale * 4, scale * 36, scale * 2, 235, t);
  // Comes last so that the noise covers the box and the texts too.
  if (key.camera) addSensorNoise(f, key, index);
}

// An encoder's context, its picture and its packet, freed together.
struct Encoder {
  AVCodecContext *c;
  AVFrame *frame;
  AVPacket *pkt;
  explicit Encoder(const AVCodec *codec)
      : c(avcodec_alloc_context3(codec)), frame(av_frame_alloc()), pkt(av_packet_alloc()) {}
  // The libav free functions accept null, so this also cleans up when only some of the three were
  // allocated.
  ~Encoder() {
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&c);
  }
  Encoder(const Encoder &) = delete;
  Encoder &operator=(const Encoder &) = delete;
  bool allocated() const { return c && frame && pkt; }
  // The picture in the opened context's size and format.
  bool allocPicture() {
    // Call only after avcodec_open2. The rows may be padded, which is why the painting steps by
    // linesize and not by width.
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    return av_frame_get_buffer(frame, 0) >= 0;
  }
};

}  // namespace

// Returns null when a step fails, never a partial loop. Each stage runs only while ok still holds.
std::shared_ptr<const VideoLoop> encodeLoop(const LoopKey &key, int frameCount,
                                            std::string *error) {
  av_log_set_level(AV_LOG_ERROR);
  auto loop = std::make_shared<VideoLoop>();
  loop->width = key.width;
  loop->height = key.height;
  loop->fps = key.fps;
  loop->gop = key.gop;
  // libx264 is tried by name first because the private options set below are its own.
  const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) {
    if (error) *error = "no H.264 encoder";
    return nullptr;
  }
  Encoder enc(codec);
  AVCodecContext *c = enc.c;
  AVFrame *frame = enc.frame;
  AVPacket *pkt = enc.pkt;
  bool ok = enc.allocated();
  if (ok) {
    c->width = key.width;
    c->height = key.height;
    c->time_base = AVRational{1, key.fps};
    c->framerate = AVRational{key.fps, 1};
    c->gop_size = key.gop;
    // Without B-frames the packets come out in display order, so the loop can be sent as stored.
    c->max_b_frames = 0;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->thread_count = 0;
    // A camera's encoder spends more on each picture (CABAC, loop filter)
    // than the cheapest settings, which keep the default loops quick.
    av_opt_set(c->priv_data, "preset", key.camera ? "veryfast" : "ultrafast", 0);
    if (key.camera) {
      // A camera's usual rate: 4 Mbit/s at 1280x720, in proportion to the size.
      const int64_t rate = int64_t(4000000) * key.width * key.height / (1280 * 720);
      // 640x360 comes to 1 Mbit/s. A peak equal to the average, with a buffer of one second, keeps
      // the rate nearly constant.
      c->bit_rate = rate;
      c->rc_max_rate = rate;
      c->rc_buffer_size = static_cast<int>(rate);
    }
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    // Parameter sets before every key frame: a viewer may start at any of them.
    const std::string params = "repeat-headers=1:scenecut=0:keyint=" + std::to_string(key.gop) +
                               ":min-keyint=" + std::to_string(key.gop);
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    ok = avcodec_open2(c, codec, nullptr) >= 0;
    if (!ok && error) *error = "cannot open the H.264 encoder";
  }
  ok = ok && enc.allocPicture();
  auto drain = [&]() {
    // Ends when the encoder wants more input or is fully flushed; both are negative results. The
    // bytes are copied because the packet is reused.
    while (avcodec_receive_packet(c, pkt) >= 0) {
      EncodedFrame e;
      e.data.assign(pkt->data, pkt->data + pkt->size);
      e.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
      loop->frames.push_back(std::move(e));
      av_packet_unref(pkt);
    }
  };
  for (int i = 0; ok && i < frameCount; ++i) {
    // The encoder may still hold the last picture's buffer; this gives the frame its own copy
    // before it is painted over.
    ok = av_frame_make_writable(frame) >= 0;
    if (!ok) break;
    paintPicture(frame, key, i);
    frame->pts = i;
    // Key frames exactly at each group start, so that loops restart cleanly.
    frame->pict_type = (i % key.gop == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    ok = avcodec_send_frame(c, frame) >= 0;
    if (ok) drain();
  }
  if (ok) {
    // A null picture flushes out whatever the encoder still holds.
    avcodec_send_frame(c, nullptr);
    drain();
  }
  if (!ok || loop->frames.empty() || !loop->frames.front().key) {
    // Keeps a more exact message set earlier, so callers should pass in an empty string.
    if (error && error->empty()) *error = "H.264 encoding failed";
    return nullptr;
  }
  return loop;
}

std::vector<uint8_t> encodeStill(const LoopKey &key, const std::string &caption,
                                 std::string *error) {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<uint8_t> jpeg;
  const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!codec) {
    if (error) *error = "no JPEG encoder";
    return jpeg;
  }
  Encoder enc(codec);
  bool ok = enc.allocated();
  if (ok) {
    enc.c->width = key.width;
    enc.c->height = key.height;
    enc.c->time_base = AVRational{1, std::max(1, key.fps)};
    enc.c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ok = avcodec_open2(enc.c, codec, nullptr) >= 0 && enc.allocPicture();
  }
  if (ok) {
    AVFrame *frame = enc.frame;
    paintPicture(frame, key, 0);
    // Same scale as in paintPicture: the time text ends at scale * 50, so the caption at scale *
    // 56 clears it.
    const int scale = std::max(1, key.height / 120);
    drawText(frame->data[0], frame->linesize[0], key.width, key.height, scale * 4, scale * 56,
             scale * 2, 235, caption);
    frame->pts = 0;
    // One picture in, then a flush, so that its packet is ready to be received at once.
    ok = avcodec_send_frame(enc.c, frame) >= 0 && avcodec_send_frame(enc.c, nullptr) >= 0 &&
         avcodec_receive_packet(enc.c, enc.pkt) >= 0;
    if (ok) jpeg.assign(enc.pkt->data, enc.pkt->data + enc.pkt->size);
  }
  if (jpeg.empty() && error && error->empty()) *error = "JPEG encoding failed";
  return jpeg;
}

std::shared_ptr<const VideoLoop> LoopCache::get(const LoopKey &key, std::string *error) {
  std::shared_ptr<Entry> entry;
  {
    // Held only to find or add the entry. Encoding under this lock would make callers with other
    // keys wait as well.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto &slot = m_entries[key];
    if (!slot) slot = std::make_shared<Entry>();
    entry = slot;
  }
  // One encode per key; different keys encode side by side.
  std::lock_guard<std::mutex> lock(entry->mutex);
  // A caller that waited for another thread's encode of the same key finds the loop here.
  if (entry->loop) return entry->loop;
  auto loop = encodeLoop(key, key.gop * 2, error);
  // A failure is not stored, so the next call for the key tries again.
  if (loop) {
    entry->loop = loop;
    ++m_encodes;
  }
  return loop;
}

int LoopCache::encodeCount() const { return m_encodes.load(); }

// Sample 1000 becomes 125, which falls in segment 2 with step bits 15: 0x2F, sent as 0xFA.
// alawToLinear turns that back into 1008.
uint8_t linearToAlaw(int16_t sample) {
  int pcm = sample >> 3;  // 13-bit magnitude
  uint8_t mask;
  if (pcm >= 0) {
    mask = 0xD5;
  } else {
    mask = 0x55;
    // Maps -1 to 0 and -4096 to 4095, so every negative value fits the table.
    pcm = -pcm - 1;
  }
  static const int kSegEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
  int seg = 0;
  while (seg < 8 && pcm > kSegEnd[seg]) ++seg;
  if (seg >= 8) return static_cast<uint8_t>(0x7F ^ mask);
  uint8_t aval = static_cast<uint8_t>(seg << 4);
  // Segments 0 and 1 have the same step size, so both shift by 1.
  aval |= seg < 2 ? (pcm >> 1) & 0x0F : (pcm >> seg) & 0x0F;
  return static_cast<uint8_t>(aval ^ mask);
}

int16_t alawToLinear(uint8_t value) {
  value ^= 0x55;
  // Rebuilds the middle of the step: 8 is half a step, and the 0x100 in 0x108 is the leading bit
  // the code leaves out.
  int t = (value & 0x0F) << 4;
  const int seg = (value & 0x70) >> 4;
  if (seg == 0)
    t += 8;
  else if (seg == 1)
    t += 0x108;
  else
    t = (t + 0x108) << (seg - 1);
  return static_cast<int16_t>((value & 0x80) ? t : -t);
}

// Built once, on first use. The second holds exactly 400 cycles, so it repeats without a jump.
const std::vector<uint8_t> &toneLoop() {
  static const std::vector<uint8_t> tone = [] {
    std::vector<uint8_t> out(kAudioRate);
    for (int i = 0; i < kAudioRate; ++i) {
      const double s = 2000.0 * std::sin(2.0 * M_PI * 400.0 * i / kAudioRate);
      out[static_cast<size_t>(i)] = linearToAlaw(static_cast<int16_t>(s));
    }
    return out;
  }();
  return tone;
}

}  // namespace simdev
