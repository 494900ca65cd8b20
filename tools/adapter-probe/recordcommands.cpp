// The probe's records, playback and download commands.
#include <unistd.h>

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "probesession.h"
#include "zframe.h"

namespace {

constexpr int kPollMs = 20;
constexpr int kRecordsWaitMs = 60000;
// Silence of this length after the first video frame counts as the end of a playback.
constexpr int kIdleEndMs = 3000;

QString timeText(qint64 t) { return QDateTime::fromSecsSinceEpoch(t).toString(Qt::ISODate); }

// Lives on the stack of QueryRecords and is filled by onRecords, so it must outlast the callback.
struct QueryState {
  std::mutex mutex;
  bool done = false;
  int count = 0;
  RecordFileInfo first;  // the first entry found, when count > 0
};

// Prints the entries as they come and keeps only the first, because the array belongs to the
// adapter.
void onRecords(RecordFileInfo *entries, int32_t count, void *user) {
  auto *s = static_cast<QueryState *>(user);
  for (int32_t i = 0; i < count; ++i) {
    const RecordFileInfo &e = entries[i];
    printf("record %d name=%.108s start=%s end=%s size=%d type=%d\n", i, e.fileName,
           timeText(e.startTime).toUtf8().constData(), timeText(e.endTime).toUtf8().constData(),
           e.fileSize, e.recordType);
  }
  // Count, first entry and done change under one lock, so a waiter that sees done also sees the
  // matching results.
  std::lock_guard<std::mutex> lock(s->mutex);
  s->count = count;
  if (count > 0) s->first = entries[0];
  s->done = true;
}

// Queries the records of the options' channel and span and waits for the
// answer; the count found, -1 when the query failed or never answered.
int QueryRecords(AdapterLib &lib, const ProbeOptions &o, int32_t login, RecordFileInfo *first) {
  RecordQueryCond c;
  memset(&c, 0, sizeof c);
  c.loginHandle = login;
  c.channel = o.channel;
  c.startTime = int32_t(o.from);
  c.endTime = int32_t(o.to);
  c.maxEntries = o.max;
  QueryState state;
  const int32_t started =
      KVAR_CALL(lib, Kvar_QueryRecrodFile, &c, &onRecords, static_cast<void *>(&state));
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecordsWaitMs);
  bool done = false;
  // Zero means the query was started, unlike the calls that return a handle, where zero is a
  // refusal.
  while (started == 0 && !done && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    // Taken only after the sleep and released each round, so the callback can get the lock in
    // between.
    std::lock_guard<std::mutex> lock(state.mutex);
    done = state.done;
  }
  // Stays alive until the answer came: the callback writes into it.
  if (started == 0 && !done) {
    // Returning would free the state while a late callback could still write into it, so the
    // process ends here instead. _exit doesn't flush the stdio buffers, hence the explicit flush.
    fprintf(stderr, "adapter-probe: the record query never answered\n");
    fflush(nullptr);
    _exit(PROBE_FAILED);
  }
  std::lock_guard<std::mutex> lock(state.mutex);
  // With no records found, the caller's entry stays as it was.
  if (first && state.count > 0) *first = state.first;
  return done ? state.count : -1;
}

// Filled by onPlayData and read by RunPlayback, under the mutex once playback has started. A
// firstMs of -1 means no video frame yet.
struct PlayState {
  std::mutex mutex;
  zframe::Parser parser;
  FILE *dump = nullptr;
  long long frames = 0;
  long long outside = 0;  // frames whose time lies outside the asked span
  qint64 fromMs = 0, toMs = 0;
  qint64 firstMs = -1, lastMs = -1;
  std::chrono::steady_clock::time_point lastData;
};

PlayState g_play;
// Stays -1 until the adapter first reports progress; 100 ends the wait in both playback and
// download.
std::atomic<int> g_percent{-1};

void onPlayData(int32_t, int32_t, const char *buffer, int32_t size, void *) {
  if (!buffer || size <= 0) return;
  std::lock_guard<std::mutex> lock(g_play.mutex);
  // Set before parsing, so any data, audio included, counts as activity.
  g_play.lastData = std::chrono::steady_clock::now();
  g_play.parser.feed(reinterpret_cast<const uint8_t *>(buffer), size_t(size));
  zframe::Parser::Frame f;
  while (g_play.parser.next(&f)) {
    if (f.header.kind != zframe::KindVideo) continue;
    const qint64 ms = qint64(f.header.timestampMs);
    // First and last follow the order of arrival, not the smallest and largest time.
    if (g_play.firstMs < 0) g_play.firstMs = ms;
    g_play.lastMs = ms;
    ++g_play.frames;
    // Both ends belong to the span: for seconds 100 to 110, a frame at 110000 ms is inside and one
    // at 110001 ms is outside.
    if (ms < g_play.fromMs || ms > g_play.toMs) ++g_play.outside;
    if (g_play.dump) fwrite(f.payload.data(), 1, f.payload.size(), g_play.dump);
  }
}

// Adapters report progress as (100, percent), as (bytes expected, bytes
// received), and the end of a download as a done value of -1.
void onPosition(int32_t, int32_t total, int32_t done, void *) {
  // (100, 45) gives 45, and (2000, 500) gives 25. More bytes than expected are capped at 100. The
  // product is computed in long long, because a byte count times 100 can overflow 32 bits.
  if (done == -1)
    g_percent = 100;
  else if (total > 0 && done >= 0)
    g_percent = int(std::min<long long>(100, 100LL * done / total));
}

}  // namespace

// An empty answer is a success with "records=0"; only a query that could not start prints -1 and
// fails.
int RunRecords(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  const int count = QueryRecords(lib, o, login, nullptr);
  ProbeLogout(lib, login);
  printf("records=%d\n", count);
  return count >= 0 ? PROBE_OK : PROBE_FAILED;
}

int RunPlayback(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  if (!o.dump.isEmpty()) {
    g_play.dump = fopen(o.dump.toLocal8Bit().constData(), "wb");
    if (!g_play.dump) {
      fprintf(stderr, "adapter-probe: cannot write %s\n", o.dump.toLocal8Bit().constData());
      ProbeLogout(lib, login);
      return PROBE_DUMP;
    }
  }
  // Set before playback starts, because the callback compares each frame with these limits.
  g_play.fromMs = o.from * 1000;
  g_play.toMs = o.to * 1000;
  g_play.lastData = std::chrono::steady_clock::now();
  const int32_t handle =
      KVAR_CALL(lib, Kvar_PlaybackByTime, login, int32_t(o.channel), int32_t(o.from), int32_t(o.to),
                &onPosition, &onPlayData, static_cast<void *>(nullptr), int32_t(0), int32_t(0));
  if (handle == 0) {
    fprintf(stderr, "adapter-probe: playback refused\n");
    ProbeLogout(lib, login);
    return PROBE_FAILED;
  }
  // Played at recording speed: the span, then until the device goes quiet.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(o.to - o.from + 5);
  // Three things end the wait: the deadline, 65 seconds for a span of 60, a progress of 100, or
  // the silence checked below.
  while (std::chrono::steady_clock::now() < end && g_percent.load() < 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    std::lock_guard<std::mutex> lock(g_play.mutex);
    // Silence counts only after a first frame, so a slow start isn't taken for the end.
    if (g_play.frames > 0 &&
        std::chrono::steady_clock::now() - g_play.lastData > std::chrono::milliseconds(kIdleEndMs))
      break;
  }
  KVAR_CALL(lib, Kvar_StopPlayback, handle, int32_t(0), int32_t(0));
  ProbeLogout(lib, login);
  // Closing and clearing the file under the lock keeps a late callback from writing to a closed
  // file.
  std::lock_guard<std::mutex> lock(g_play.mutex);
  if (g_play.dump) fclose(g_play.dump);
  g_play.dump = nullptr;
  // Without any frame, both times are -1, which divides to 0 and prints as the start of 1970.
  printf("frames=%lld outside-span=%lld first=%s last=%s\n", g_play.frames, g_play.outside,
         timeText(g_play.firstMs / 1000).toUtf8().constData(),
         timeText(g_play.lastMs / 1000).toUtf8().constData());
  // A single frame outside the span is enough to fail, with the same code as no frames at all.
  return g_play.frames > 0 && g_play.outside == 0 ? PROBE_OK : PROBE_NO_FRAMES;
}

// The adapter writes the target file itself; this function starts the download, watches the
// progress and checks the result.
int RunDownload(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  const QByteArray target = o.out.toLocal8Bit();
  int32_t handle = 0;
  RecordFileInfo file;
  memset(&file, 0, sizeof file);
  // With --file, a query picks the recording and its entry is passed on to the adapter. Otherwise
  // the adapter gets the span itself.
  if (o.byFile) {
    // The first recording of the span, as a records query lists it.
    if (QueryRecords(lib, o, login, &file) <= 0) {
      fprintf(stderr, "adapter-probe: no recording in the span to download\n");
      ProbeLogout(lib, login);
      return PROBE_FAILED;
    }
    handle = KVAR_CALL(lib, Kvar_DownLoadByRecordFile, login, int32_t(o.channel), &file,
                       target.constData(), &onPosition, static_cast<void *>(nullptr));
  } else {
    handle = KVAR_CALL(lib, KVAR_DownLoadByTime, login, int32_t(o.channel), int32_t(o.from),
                       int32_t(o.to), int32_t(0), target.constData(), false, &onPosition,
                       static_cast<void *>(nullptr), int32_t(0));
  }
  if (handle == 0) {
    fprintf(stderr, "adapter-probe: download refused\n");
    ProbeLogout(lib, login);
    return PROBE_FAILED;
  }
  // By file, the length is that of the recording found, not of the span asked: a recording of 600
  // seconds may take up to 630.
  const qint64 span = o.byFile ? qint64(file.endTime) - file.startTime : o.to - o.from;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(span + 30);
  while (std::chrono::steady_clock::now() < end && g_percent.load() < 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  KVAR_CALL(lib, Kvar_StopDownLoad, handle, int32_t(0), int32_t(0));
  ProbeLogout(lib, login);
  // The size is 0 when the file doesn't exist, so a download that reports 100 percent but left no
  // file still fails.
  const qint64 bytes = QFileInfo(o.out).size();
  printf("download percent=%d bytes=%lld\n", g_percent.load(), static_cast<long long>(bytes));
  return g_percent.load() == 100 && bytes > 0 ? PROBE_OK : PROBE_FAILED;
}
