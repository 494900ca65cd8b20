// 16 x 1280x720 and 75 x 640x360 streams at 25 pictures a second, decoded by
// the player stand-in and drawn into the panes of a 16- and a 75-pane grid,
// against the cheapest honest decode of the same units: the decoder plug-in
// alone, one thread a stream, fed at the same pace, with every picture
// dropped as it comes out. Prints the CPU-time ratios and the resident
// memory the 75-pane run adds to the empty grid.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "cdecodechannelpool.h"
#include "cpanegrid.h"
#include "csdkmanager.h"
#include "newplayer.h"
#include "panegridpaths.h"
#include "pxapi.h"
#include "testmedia.h"
#include "zdynlib.h"
#include "zframe.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

constexpr int kFps = 25;
constexpr int kClipFrames = 50;  // two key frames a loop
constexpr int kSeconds = 4;

// User plus system time of the whole process, all threads included, so decoding on other threads
// is counted. Only the difference of two calls means anything here.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory now, from a line such as "VmRSS:   12345 kB": the six characters of the label
// are cut, the blanks trimmed and the first word read, giving 12345. Returns 0 when the file or
// the line is missing.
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
    // Fifty units span 49 x 40 = 1960 ms. The runs repeat the same units, so the stamps jump back
    // to the start on each loop.
    h.timestampMs = stamp;
    stamp += 1000 / kFps;
    h.sampleRate = kFps;
    std::vector<uint8_t> unit;
    // Header and payload end up in one buffer: Run feeds it whole, DecodeAlone skips the header.
    zframe::append(unit, h, p.data.data());
    units.push_back(std::move(unit));
  }
  return units;
}

struct RunResult {
  double cpu = 0;
  uint64_t pictures = 0;
  // The highest of the samples taken during the run, so a short peak between two samples can be
  // missed.
  long peakRssKiB = 0;
};

// Atomic because the decoders of all streams count into it from their own threads.
std::atomic<uint64_t> g_decoded{0};
void CountPicture(PxFrame *) { ++g_decoded; }

// The floor: `streams` decoders of the plug-in, each on its own thread, fed
// the clip's payloads at 25 units a second for kSeconds; nothing is copied,
// queued or shown.
RunResult DecodeAlone(PxCreateAVDecoderFn create, int streams,
                      const std::vector<std::vector<uint8_t>> &clip) {
  g_decoded = 0;
  std::vector<IPxDecoder *> decoders(size_t(streams), nullptr);
  for (IPxDecoder *&decoder : decoders) {
    int codecId = AV_CODEC_ID_H264;
    PxMediaParams params{};
    params.frameCallback = CountPicture;
    // The codec is set before Open. Any failure ends the program, since a floor with fewer streams
    // would make the ratio meaningless.
    if (create(&decoder) != 0 || !decoder || decoder->SetParam(kPxParamCodecId, &codecId, 0) != 0 ||
        decoder->Open(&params) != 0) {
      std::fprintf(stderr, "no decoder from the plug-in\n");
      std::exit(1);
    }
  }
  RunResult result;
  const double start = CpuSeconds();
  const auto begin = std::chrono::steady_clock::now();
  const int total = kSeconds * kFps;
  std::vector<std::thread> threads;
  for (IPxDecoder *decoder : decoders) {
    threads.emplace_back([decoder, &clip, begin, total] {
      for (int n = 0; n < total; ++n) {
        // Each wake-up is reckoned from the common start, not from the last unit: unit 3 is due at
        // 120 ms however long unit 2 took. A late thread catches up instead of drifting.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(n * 1000 / kFps));
        // 100 units from a clip of 50, so the clip plays twice.
        const auto &unit = clip[size_t(n % int(clip.size()))];
        // The plug-in takes the bare H.264 payload, so the frame header in front is stepped over.
        PxPacket in{unit.data() + sizeof(zframe::Header),
                    int32_t(unit.size() - sizeof(zframe::Header)), 0, 0};
        PxFrame out{};
        out.wantOutput = 1;
        decoder->Decode(&in, &out);
      }
    });
  }
  // The calling thread only samples memory meanwhile. The last unit is due at 3960 ms, just before
  // this loop ends.
  while (std::chrono::steady_clock::now() < begin + std::chrono::seconds(kSeconds)) {
    result.peakRssKiB = qMax(result.peakRssKiB, RssKiB());
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  // Joined before the CPU time and the count are read, so that late decodes are in both, and
  // before the decoders the threads use are released.
  for (std::thread &t : threads) t.join();
  result.cpu = CpuSeconds() - start;
  result.pictures = g_decoded;
  for (IPxDecoder *decoder : decoders) decoder->Release();
  return result;
}

// Plays `streams` copies of the clip for kSeconds at 25 pictures a second,
// drawn into the grid's panes.
RunResult Run(CDecodeChannelPool &pool, int streams, const std::vector<std::vector<uint8_t>> &clip,
              CPanegrid *grid) {
  for (int i = 0; i < streams; ++i) {
    CDecodeChannel *channel = pool.GetChannel(i);
    // Without a grid the channel gets no display and the stream is played undrawn.
    if (grid) channel->AddDisplay(static_cast<QWidget *>(grid->GetHWND(i)), nullptr);
    channel->OpenStream(0, 0, true);
    channel->StartPlay(nullptr);
  }
  QCoreApplication::processEvents();
  uint64_t before = 0;
  // The channels are reused by the next scenario, so the counters are read first and only the
  // increase is reported.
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
    // Unit n is followed by a wait until (n + 1) x 40 ms, during which this thread handles events,
    // painting among them. If feeding overran that time the loop is skipped and the next unit goes
    // in at once, so the pace recovers.
    while (clock.elapsed() < (n + 1) * 1000 / kFps) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    result.peakRssKiB = qMax(result.peakRssKiB, RssKiB());
  }
  // Let the decoders finish what they hold.
  const uint64_t expected = before + uint64_t(total) * uint64_t(streams);
  // At most 20 seconds. If pictures are still missing then, the run ends anyway and the printed
  // count shows the shortfall.
  QElapsedTimer drain;
  drain.start();
  uint64_t now = 0;
  while (drain.elapsed() < 20000) {
    // The counters are running totals, so the sum starts afresh on each pass. For 75 streams it
    // has to grow by 7500.
    now = 0;
    for (int i = 0; i < streams; ++i)
      now += static_cast<CDecodeSoftChannel *>(pool.GetChannel(i))->PicturesReceived();
    if (now >= expected) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  // Taken after the drain, so the decoding of queued units is paid for, and before the teardown,
  // which is not.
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

// Runs the floor and then the drawn playback with the same clip and the same grid on show, and
// prints both. The goal is only printed beside the ratio: missing it does not change the exit
// code.
void Scenario(const char *name, CDecodeChannelPool &pool, PxCreateAVDecoderFn create, int streams,
              int width, int height, QSize gridSize, double goal) {
  const auto clip = FramedClip(width, height);
  CPanegrid grid(nullptr, WND_TYPE_ALARM, streams);
  grid.resize(gridSize);
  grid.show();
  grid.SetShowWndNo(streams);
  QCoreApplication::processEvents();
  // Read once the grid is shown and its events are handled, but before any decoding, so both
  // memory figures start from the same base.
  const long emptyRss = RssKiB();
  const RunResult plain = DecodeAlone(create, streams, clip);
  const RunResult drawn = Run(pool, streams, clip, &grid);
  const QSize pane = static_cast<QWidget *>(grid.GetHWND(0))->size();
  std::printf("%s: %d x %dx%d into %dx%d panes\n", name, streams, width, height, pane.width(),
              pane.height());
  std::printf("  decode alone: %.2f s CPU, %llu pictures\n", plain.cpu,
              static_cast<unsigned long long>(plain.pictures));
  std::printf("  decode+draw : %.2f s CPU, %llu pictures\n", drawn.cpu,
              static_cast<unsigned long long>(drawn.pictures));
  // For example 4.4 s drawn against 4.0 s alone is 1.10x, within a goal of 1.15x.
  std::printf("  ratio       : %.2fx (goal <= %.2fx)\n", drawn.cpu / plain.cpu, goal);
  std::printf(
      "  resident    : %.0f MB above the empty grid while drawing (%.0f MB decoding only)\n",
      (drawn.peakRssKiB - emptyRss) / 1024.0, (plain.peakRssKiB - emptyRss) / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
  // Has to come before QApplication, which picks its platform plug-in when constructed. A value
  // already set in the environment wins.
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
  QString error;
  // The floor takes its decoders straight from the plug-in library, past the player and its
  // channels.
  void *pixmill =
      zplatform::loadLibrary(QStringLiteral(ZORV_RUN_DIR "/bin/SDK/Player/libPixmill.so"), &error);
  auto create = pixmill ? reinterpret_cast<PxCreateAVDecoderFn>(
                              zplatform::resolveSymbol(pixmill, "CreateAVDecoder"))
                        : nullptr;
  if (!create) {
    std::fprintf(stderr, "no decoder plug-in: %s\n", qPrintable(error));
    return 1;
  }
  // Declared after the manager it is given, so it is destroyed first, while that manager still
  // exists.
  CDecodeChannelPool pool;
  pool.SetSdkManager(&sdk);
  pool.Create(CDecodeChannelPool::kMaxChannels);
  // The machine may be shared: the load says how far to trust one run.
  QFile load(QStringLiteral("/proc/loadavg"));
  if (load.open(QIODevice::ReadOnly)) std::printf("load average %s", load.readLine().constData());
  // Both scenarios share the pool: this one plays on channels 0 to 15, the next on 0 to 74.
  Scenario("16 x 720p", pool, create, 16, 1280, 720, QSize(1280, 720), 1.15);
  Scenario("75 x 360p", pool, create, 75, 640, 360, QSize(1600, 1000), 1.25);
  return 0;
}
