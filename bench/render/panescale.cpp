// What converting one decoded picture into a pane costs (DDrawRander::Render,
// on the decode thread), against libswscale converting it straight to RGB32
// at the pane's size with the same filter, measured in the same run. The
// sizes are those of the live page: 720p main streams in the cells of a
// 16-pane split, 360p sub streams in the cells of a 64-pane split, and one
// 2160p stream in a pane of the whole screen. As on the live page, each
// picture comes cold from memory: the bench goes round more pictures than
// the caches hold. Prints milliseconds a picture (the fastest and the median
// of several rounds) and the ratio of the medians, and what 64 small panes
// hold. Run by hand
// (build/bench/bench_panescale).
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "cddrawrander.h"
#include "i420layout.h"
#include "picturetestutil.h"
#include "zscalerimage.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr int kRounds = 15;
// More picture bytes than the caches hold, so that every picture is cold.
constexpr size_t kColdBytes = size_t(96) << 20;

struct Case {
  const char *name;
  int width, height;  // the picture
  int paneW, paneH;
};

// Ramps under sensor-like noise: the conversion's cost does not depend on
// the content, but no shortcut for flat rows can make it look cheap.
std::vector<uint8_t> Picture(int width, int height) {
  const I420Layout layout{width, height};
  std::vector<uint8_t> picture(layout.totalBytes());
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture[size_t(y) * size_t(width) + size_t(x)] =
          uint8_t(std::clamp(40 + (x + y) % 160 + noise(random), 16, 235));
  for (size_t i = layout.uOffset(); i < picture.size(); ++i)
    picture[i] = uint8_t(128 + noise(random));
  return picture;
}

// Median and fastest of kRounds rounds of `reps` calls, in ms a call.
template <typename Fn>
std::pair<double, double> Time(int reps, Fn &&fn) {
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) fn();
    rounds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        reps);
  }
  std::sort(rounds.begin(), rounds.end());
  return {rounds[rounds.size() / 2], rounds.front()};
}

void Run(const Case &c) {
  const I420Layout layout{c.width, c.height};
  // One picture made, copied round a ring that no cache holds.
  const auto picture = Picture(c.width, c.height);
  const size_t count = std::max<size_t>(4, kColdBytes / picture.size());
  std::vector<std::vector<uint8_t>> ring(count, picture);
  const int reps = std::max(int(count), int(4e7 / (double(c.width) * c.height)));
  size_t next = 0;
  auto nextPicture = [&]() -> const uint8_t * {
    const uint8_t *p = ring[next].data();
    next = (next + 1) % count;
    return p;
  };

  picturetest::FakeSink sink(QSize(c.paneW, c.paneH));
  DDrawRander render;
  render.Init(0, static_cast<QObject *>(&sink), c.width, c.height, true);
  const auto pane = Time(reps, [&] {
    const uint8_t *y = nextPicture();
    render.Render(y, y + layout.uOffset(), y + layout.vOffset(), c.width, c.height, nullptr);
  });

  // The reference: one libswscale call from the picture to RGB32 at the
  // pane's size, with the panes' filter, into an image that takes its writes.
  SwsContext *sws = sws_getContext(c.width, c.height, AV_PIX_FMT_YUV420P, c.paneW & ~1, c.paneH,
                                   AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  QImage out = ScalerImage(c.paneW, c.paneH, QImage::Format_RGB32);
  const int strides[3] = {c.width, layout.chromaWidth(), layout.chromaWidth()};
  uint8_t *dst[1] = {out.bits()};
  const int dstStrides[1] = {int(out.bytesPerLine())};
  const auto straight = Time(reps, [&] {
    const uint8_t *y = nextPicture();
    const uint8_t *planes[3] = {y, y + layout.uOffset(), y + layout.vOffset()};
    sws_scale(sws, planes, strides, 0, c.height, dst, dstStrides);
  });
  sws_freeContext(sws);

  std::printf(
      "%-28s %4dx%-4d -> %4dx%-4d  pane %.3f ms (fastest %.3f)  straight %.3f ms "
      "(fastest %.3f)  ratio %.2fx\n",
      c.name, c.width, c.height, c.paneW, c.paneH, pane.first, pane.second, straight.first,
      straight.second, pane.first / straight.first);
}

// Bytes the heap has handed out, mapped blocks included.
size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What 64 panes of the 64-pane split hold once each has shown a picture:
// their renderers' scalers and images and the pictures their sinks show.
void Memory() {
  constexpr int kPanes = 64;
  const Case c{"", 640, 360, 197, 110};
  const auto picture = Picture(c.width, c.height);
  const I420Layout layout{c.width, c.height};
  const uint8_t *y = picture.data();
  const size_t before = HeapBytes();
  std::vector<std::unique_ptr<picturetest::FakeSink>> sinks;
  std::vector<std::unique_ptr<DDrawRander>> renders;
  for (int i = 0; i < kPanes; ++i) {
    sinks.push_back(std::make_unique<picturetest::FakeSink>(QSize(c.paneW, c.paneH)));
    renders.push_back(std::make_unique<DDrawRander>());
    renders.back()->Init(0, static_cast<QObject *>(sinks.back().get()), c.width, c.height, true);
    renders.back()->Render(y, y + layout.uOffset(), y + layout.vOffset(), c.width, c.height,
                           nullptr);
  }
  std::printf("%d panes of %dx%d hold %.1f MB once each has shown a picture\n", kPanes, c.paneW,
              c.paneH, double(HeapBytes() - before) / (1024.0 * 1024.0));
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // The machine may be shared: the load says how far to trust one run.
  QFile load(QStringLiteral("/proc/loadavg"));
  if (load.open(QIODevice::ReadOnly)) std::printf("load average %s", load.readLine().constData());
  const Case cases[] = {
      {"16 main in a 16-pane split", 1280, 720, 400, 230},
      {"64 sub in a 64-pane split", 640, 360, 197, 110},
      {"one 4K in a whole screen", 3840, 2160, 1918, 1041},
      {"one main in a whole screen", 1280, 720, 1918, 1041},
  };
  Memory();
  for (const Case &c : cases) Run(c);
  return 0;
}
