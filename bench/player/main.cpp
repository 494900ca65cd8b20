// Opening and playing local files of every size through the player's file
// reader: a large AVI and raw file against a small one of the same units,
// and a raw file of millions of tiny units. Prints ratios measured in the
// same run; goals: the open of a large file costs about what a small one
// does (ratio near 1), the first unit of a large raw file comes about as
// soon as a small one's (its index grows behind; an AVI's first unit
// within a few seconds), and memory held stays a small share of the file (< 0.05; for
// tiny units below 1, the index smaller than the file).
//
// bench_playerfile [folder] [repeats]: files are made in the folder (the
// system's temporary one by default) and removed afterwards.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "cmediafile.h"
#include "testmedia.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFillerBytes = 60 * 1024;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long long residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

struct Measure {
  double openSeconds = 0;   // on the caller's thread
  double firstSeconds = 0;  // open, index (a raw file's first units), first unit read
  double indexSeconds = 0;  // every unit indexed
  double allSeconds = 0;    // every unit read
  long long held = 0;       // the reader's own accounting, after the last unit
  long long grown = 0;      // resident growth over the whole read
  int units = 0;
};

// `readAll`: every unit read after the first, as a play through does.
bool measure(const QString &path, Measure *m, bool readAll = true) {
  const long long before = residentBytes();
  const auto start = Clock::now();
  player::CMediaFile file;
  if (!file.open(path)) return false;
  m->openSeconds = since(start);
  size_t size = 0;
  if (file.indexesBehind()) {
    // As a port plays it: the first unit as soon as it is found.
    file.startIndexing();
    while (file.unitCount() == 0 && !file.indexed()) file.waitForUnits(0, 1000);
    if (!file.unitData(0, &size)) return false;
    m->firstSeconds = since(start);
    while (!file.indexed()) file.waitForUnits(file.unitCount(), 1000);
  } else {
    if (!file.index()) return false;
    if (!file.unitData(0, &size)) return false;
    m->firstSeconds = since(start);
  }
  m->indexSeconds = since(start);
  for (int i = 1; readAll && i < file.unitCount(); ++i)
    if (!file.unitData(i, &size)) return false;
  m->allSeconds = since(start);
  m->units = file.unitCount();
  m->held = static_cast<long long>(file.bytesHeld());
  m->grown = residentBytes() - before;
  return true;
}

std::vector<uint8_t> padded(const std::vector<uint8_t> &unit) {
  std::vector<uint8_t> out = unit;
  out.insert(out.end(), {0, 0, 0, 1, 0x0C});
  out.insert(out.end(), kFillerBytes, 0xFF);
  out.push_back(0x80);
  return out;
}

void report(const char *what, const QString &path, const Measure &small, const Measure &large) {
  const double size = double(QFileInfo(path).size());
  printf("%s: %.0f MB, %d units\n", what, size / 1e6, large.units);
  printf("  open on the caller's thread %.4f s, small file %.4f s, ratio %.2f\n",
         large.openSeconds, small.openSeconds, large.openSeconds / small.openSeconds);
  printf("  first unit %.3f s, small file %.4f s, ratio %.1f\n", large.firstSeconds,
         small.firstSeconds, large.firstSeconds / small.firstSeconds);
  printf("  every unit indexed in %.2f s, read in %.2f s\n", large.indexSeconds,
         large.allSeconds);
  printf("  held %.2f MB = %.4f of the file; resident growth %.2f MB = %.4f of the file\n",
         double(large.held) / 1e6, double(large.held) / size, double(large.grown) / 1e6,
         double(large.grown) / size);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
  const int repeats = argc > 2 ? atoi(argv[2]) : 300;
  QTemporaryDir dir(base + QStringLiteral("/bench_playerfile-XXXXXX"));
  if (!dir.isValid()) return 1;
  testmedia::ClipParams clip;
  clip.frames = 30;
  clip.gop = 10;
  std::vector<testmedia::Packet> packets = testmedia::encodeClip(clip);
  for (testmedia::Packet &p : packets) p.data = padded(p.data);

  const QString smallRaw = dir.filePath("small.h264"), largeRaw = dir.filePath("large.h264");
  const QString smallAvi = dir.filePath("small.avi"), largeAvi = dir.filePath("large.avi");
  testmedia::writeRawFile(smallRaw.toStdString(), packets, true);
  testmedia::writeAviFile(smallAvi.toStdString(), packets, 352, 288, 25);
  {
    QFile raw(largeRaw);
    if (!raw.open(QIODevice::WriteOnly)) return 1;
    raw.write("264DV", 5);
    for (int r = 0; r < repeats; ++r)
      for (const auto &p : packets)
        raw.write(reinterpret_cast<const char *>(p.data.data()), qint64(p.data.size()));
  }
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-stream_loop",
                          QString::number(repeats - 1), "-i", smallAvi, "-c", "copy", largeAvi});
  if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) return 1;

  Measure small, large;
  // The first open of the run loads the demuxers: not the file's cost.
  if (!measure(smallAvi, &small)) return 1;
  if (!measure(smallAvi, &small) || !measure(largeAvi, &large)) return 1;
  report("AVI", largeAvi, small, large);
  QFile::remove(largeAvi);
  if (!measure(smallRaw, &small) || !measure(largeRaw, &large)) return 1;
  report("raw", largeRaw, small, large);
  QFile::remove(largeRaw);

  // Ten million units of eight bytes.
  const QString tiny = dir.filePath("tiny.h264");
  {
    QFile f(tiny);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    QByteArray block;
    for (int i = 0; i < 100000; ++i) block += QByteArray("\0\0\0\1\x65\x88\x84\x21", 8);
    for (int i = 0; i < 100; ++i) f.write(block);
  }
  Measure tinyUnits;
  // A unit a read: played through, such a file costs its reads, not memory.
  if (!measure(tiny, &tinyUnits, false)) return 1;
  const double size = double(QFileInfo(tiny).size());
  printf("tiny units: %.0f MB, %d units, the first unit read after %.3f s, indexed after %.1f s\n",
         size / 1e6, tinyUnits.units, tinyUnits.firstSeconds, tinyUnits.indexSeconds);
  printf("  held %.1f MB = %.2f of the file (%.1f bytes a unit); resident growth %.2f of the file\n",
         double(tinyUnits.held) / 1e6, double(tinyUnits.held) / size,
         double(tinyUnits.held) / tinyUnits.units, double(tinyUnits.grown) / size);
  return 0;
}
