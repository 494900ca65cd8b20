// 16 x 1280x720 and 75 x 640x360 streams at 25 pictures a second, decoded by
// the player stand-in and drawn into the panes of a 16- and a 75-pane grid,
// against the same decodes without panes. Prints the CPU-time ratios and the
// resident memory the 75-pane run adds to the empty grid.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <memory>

#include "cdecodechannelpool.h"
#include "cpanegrid.h"
#include "csdkmanager.h"
#include "newplayer.h"
#include "panegridpaths.h"
#include "testmedia.h"
#include "zframe.h"

namespace {

constexpr int kFps = 25;
constexpr int kClipFrames = 50;  // two key frames a loop
constexpr int kSeconds = 4;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long RssKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

// One framed unit per picture, stamped 40 ms apart.
std::vector<std::vector<uint8_t>> FramedClip(int width, int height) {
  testmedia::ClipParams clip;
  clip.width = width;
  clip.height = height;
  clip.frames = kClipFrames;
  clip.gop = kClipFrames / 2;
  std::vector<std::vector<uint8_t>> units;
  int64_t stamp = 1700000000000LL;
  for (const testmedia::Packet &p : testmedia::encodeClip(clip)) {
    zframe::Header h =
        zframe::makeHeader(zframe::KindVideo, zframe::CodecH264, uint32_t(p.data.size()));
    h.flags = p.key ? zframe::FlagKeyFrame : 0;
    h.width = uint16_t(width);
    h.height = uint16_t(height);
    h.timestampMs = stamp;
    stamp += 1000 / kFps;
    h.sampleRate = kFps;
    std::vector<uint8_t> unit;
    zframe::append(unit, h, p.data.data());
    units.push_back(std::move(unit));
  }
  return units;
}

struct RunResult {
  double cpu = 0;
  uint64_t pictures = 0;
  long peakRssKiB = 0;
};

// Plays `streams` copies of the clip for kSeconds at 25 pictures a second,
// drawn into the grid's panes when `grid` is given.
RunResult Run(CDecodeChannelPool &pool, int streams, const std::vector<std::vector<uint8_t>> &clip,
              CPanegrid *grid) {
  for (int i = 0; i < streams; ++i) {
    CDecodeChannel *channel = pool.GetChannel(i);
    if (grid) channel->AddDisplay(static_cast<QWidget *>(grid->GetHWND(i)), nullptr);
    channel->OpenStream(0, 0, true);
    channel->StartPlay(nullptr);
  }
  QCoreApplication::processEvents();
  uint64_t before = 0;
  for (int i = 0; i < streams; ++i)
    before += static_cast<CDecodeSoftChannel *>(pool.GetChannel(i))->PicturesReceived();
  RunResult result;
  const double start = CpuSeconds();
  QElapsedTimer clock;
  clock.start();
  const int total = kSeconds * kFps;
  for (int n = 0; n < total; ++n) {
    const auto &unit = clip[size_t(n % int(clip.size()))];
    for (int i = 0; i < streams; ++i)
      pool.GetChannel(i)->InputData(0, reinterpret_cast<const char *>(unit.data()),
                                    int(unit.size()), 0);
    while (clock.elapsed() < (n + 1) * 1000 / kFps) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    result.peakRssKiB = qMax(result.peakRssKiB, RssKiB());
  }
  // Let the decoders finish what they hold.
  const uint64_t expected = before + uint64_t(total) * uint64_t(streams);
  QElapsedTimer drain;
  drain.start();
  uint64_t now = 0;
  while (drain.elapsed() < 20000) {
    now = 0;
    for (int i = 0; i < streams; ++i)
      now += static_cast<CDecodeSoftChannel *>(pool.GetChannel(i))->PicturesReceived();
    if (now >= expected) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  result.cpu = CpuSeconds() - start;
  result.pictures = now - before;
  for (int i = 0; i < streams; ++i) {
    CDecodeChannel *channel = pool.GetChannel(i);
    channel->StopPlay(0, 0);
    channel->CloseStream(0);
  }
  QCoreApplication::processEvents();
  return result;
}

void Scenario(const char *name, CDecodeChannelPool &pool, int streams, int width, int height,
              QSize gridSize, double goal) {
  const auto clip = FramedClip(width, height);
  CPanegrid grid(nullptr, WND_TYPE_ALARM, streams);
  grid.resize(gridSize);
  grid.show();
  grid.SetShowWndNo(streams);
  QCoreApplication::processEvents();
  const long emptyRss = RssKiB();
  const RunResult plain = Run(pool, streams, clip, nullptr);
  const RunResult drawn = Run(pool, streams, clip, &grid);
  const QSize pane = static_cast<QWidget *>(grid.GetHWND(0))->size();
  std::printf("%s: %d x %dx%d into %dx%d panes\n", name, streams, width, height, pane.width(),
              pane.height());
  std::printf("  decode only : %.2f s CPU, %llu pictures\n", plain.cpu,
              static_cast<unsigned long long>(plain.pictures));
  std::printf("  decode+draw : %.2f s CPU, %llu pictures\n", drawn.cpu,
              static_cast<unsigned long long>(drawn.pictures));
  std::printf("  ratio       : %.2fx (goal <= %.1fx)\n", drawn.cpu / plain.cpu, goal);
  std::printf(
      "  resident    : %.0f MB above the empty grid while drawing (%.0f MB decoding only)\n",
      (drawn.peakRssKiB - emptyRss) / 1024.0, (plain.peakRssKiB - emptyRss) / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  panegrid::SetProgramFolder(QStringLiteral(ZORV_RUN_DIR "/bin"));
  NewPlayer::GetInstance();
  CSdkManager sdk(QStringLiteral(ZORV_RUN_DIR "/bin"));
  sdk.LoadPlaySdks();
  if (!sdk.GetPlaySdk(0)) {
    std::fprintf(stderr, "no player staged under %s\n", ZORV_RUN_DIR);
    return 1;
  }
  CDecodeChannelPool pool;
  pool.SetSdkManager(&sdk);
  pool.Create(CDecodeChannelPool::kMaxChannels);
  Scenario("16 x 720p", pool, 16, 1280, 720, QSize(1280, 720), 1.3);
  Scenario("75 x 360p", pool, 75, 640, 360, QSize(1600, 1000), 1.4);
  return 0;
}
