/*
 * Gives the player tests their input and records what the player does with it. framedStream and
 * noisePicture make the material, sdk() hands out the one loaded player, and ffmpegRgb makes a
 * reference picture to compare with. The callbacks receive a Collector as their user pointer and
 * fill it while a test polls its atomic members; its lists and picture size are written under its
 * lock. A callback can also stop or close the port from inside itself, if the Collector says so.
 */
#include "playerfixture.h"

#include <QMutexLocker>
#include <QThread>
#include <csignal>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace playertest {

// Both statics are set on the first call, so the library is loaded once and every caller shares
// the binding.
playapi::Binding &sdk() {
  static playapi::Binding binding;
  static bool loaded = binding.load(QStringLiteral(ZORV_RUN_DIR "/bin/SDK/Player/libFenwyx.so"));
  Q_UNUSED(loaded);
  return binding;
}

QImage ffmpegRgb(const std::vector<uint8_t> &i420, int width, int height, bool fullRange,
                 bool bt709) {
  // Chroma sizes round up: a width of 5 has 3 chroma samples per row.
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  // Rows far wider than any block the scaler writes.
  const int stride = ((width + 63) & ~63) * 3 + 256;
  std::vector<uint8_t> rgb(size_t(stride) * (height + 2));
  SwsContext *sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height,
                                   AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // The given matrix and range apply to the source only; the RGB side is full range. The last
  // three values leave brightness, contrast and saturation unchanged.
  sws_setColorspaceDetails(sws, sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601),
                           fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  const uint8_t *src[3] = {i420.data(), i420.data() + size_t(width) * height,
                           i420.data() + size_t(width) * height + size_t(cw) * ch};
  const int srcLines[3] = {width, cw, cw};
  uint8_t *dst[1] = {rgb.data()};
  const int dstLines[1] = {stride};
  sws_scale(sws, src, srcLines, 0, height, dst, dstLines);
  sws_freeContext(sws);
  QImage image(width, height, QImage::Format_RGB888);
  // Copied row by row, as the rows of the QImage have a different stride.
  for (int row = 0; row < height; ++row)
    std::memcpy(image.scanLine(row), rgb.data() + size_t(row) * stride, size_t(width) * 3);
  return image;
}

std::vector<uint8_t> framedStream(const std::vector<testmedia::Packet> &packets, int width,
                                  int height, int fps) {
  std::vector<uint8_t> out;
  uint32_t sequence = 0;
  const std::vector<uint8_t> alaw(160, 0xD5);
  for (const testmedia::Packet &p : packets) {
    zframe::Header video = zframe::makeHeader(zframe::KindVideo, zframe::CodecH264,
                                              static_cast<uint32_t>(p.data.size()));
    video.flags = p.key ? zframe::FlagKeyFrame : 0;
    video.width = static_cast<uint16_t>(width);
    video.height = static_cast<uint16_t>(height);
    video.sequence = sequence;
    video.timestampMs = 1700000000000LL + sequence * 40;
    video.sampleRate = static_cast<uint16_t>(fps);
    zframe::append(out, video, p.data.data());
    zframe::Header audio = zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A,
                                              static_cast<uint32_t>(alaw.size()));
    // The audio unit carries the same number as the video unit before it, and only then does the
    // count move on: 0, 0, 1, 1 and so forth.
    audio.sequence = sequence++;
    audio.sampleRate = 8000;
    zframe::append(out, audio, alaw.data());
  }
  return out;
}

void noisePicture(int index, uint8_t *const planes[3], const int strides[3], int width,
                  int height) {
  // The same index paints the same picture again. The state runs on through all three planes, so
  // they do not repeat each other.
  uint32_t seed = 2463534242u + uint32_t(index);
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane ? width / 2 : width, h = plane ? height / 2 : height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        planes[plane][y * strides[plane] + x] = uint8_t(seed);
      }
  }
}

void displayCallback(LONG port, const char *data, LONG size, LONG width, LONG height, LONG,
                     LONG type, void *user) {
  auto *c = static_cast<Collector *>(user);
  c->inCallback = true;
  stack_t current{};
  // With a null first argument the call only reads the signal stack of the calling thread and
  // changes nothing.
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE))
    ++c->withoutSignalStack;
  {
    // The lock is held only for the lists and the size, and is free again before the delay and the
    // calls into the player.
    QMutexLocker locker(&c->lock);
    c->checksums.push_back(
        testmedia::checksum(reinterpret_cast<const uint8_t *>(data), size_t(size)));
    c->sizes.push_back(size);
    c->width = width;
    c->height = height;
  }
  Q_ASSERT((type & 0xFF) == kPlayPictureI420);
  c->type = type;
  // Has to be read before the counter below goes up, so that a test which sees a picture also
  // finds this value.
  if (c->pictures.load() == 0) c->refsAtFirstPicture = c->fileRefs.load();
  const int shown = ++c->pictures;
  if (c->delayMs > 0) QThread::msleep(static_cast<unsigned long>(c->delayMs));
  // The count passes each number once, which makes this one shot; the default -1 never matches.
  if (c->stopOnPicture == shown) {
    sdk().StopPlay(port);
    sdk().CloseStream(port);
    c->stopCalled = true;
  }
  c->inCallback = false;
}

void fileEndCallback(LONG port, void *user) {
  auto *c = static_cast<Collector *>(user);
  c->inCallback = true;
  if (c->closeOnFileEnd) {
    sdk().StopPlay(port);
    sdk().CloseFile(port);
  }
  // Counted after the closing, so a test that waits for this count finds those calls already
  // finished.
  ++c->fileEnds;
  c->inCallback = false;
}
void fileRefCallback(DWORD, void *user) { ++static_cast<Collector *>(user)->fileRefs; }

}  // namespace playertest
