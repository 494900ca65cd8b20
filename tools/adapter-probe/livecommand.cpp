/*
 * Streams one channel for a set time and reports what arrives, as printed lines and an exit code.
 * RunLive registers the event callbacks, logs in, opens the dump file and starts the stream, then
 * just waits. The callbacks do the work meanwhile: stream data passes through a frame parser into
 * counters and the dump, and a connection event ends the wait early. Both sides meet in g_state,
 * where a mutex guards the parser and the dump, and atomics carry the counters and the disconnect
 * flag.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "probesession.h"
#include "zframe.h"

namespace {

constexpr int kPollMs = 50;

// The atomic members are read by RunLive without the mutex, while callbacks may still be changing
// them.
struct LiveState {
  std::mutex mutex;  // guards parser, dump and the first-frame line
  zframe::Parser parser;
  FILE *dump = nullptr;
  bool sawFirstFrame = false;
  std::atomic<long long> frames{0};
  std::atomic<long long> bytes{0};
  std::atomic<long long> audioFrames{0};
  std::atomic<bool> disconnected{false};
};

LiveState g_state;

// Buffers need not match frames, so the bytes go to the parser, which keeps its state between
// calls. The lock is held for the whole call, so the dump can't be closed halfway through a write.
void onStreamData(int32_t handle, int32_t /*dataType*/, const char *buffer, int32_t size,
                  void * /*user*/) {
  if (!buffer || size <= 0) return;
  std::lock_guard<std::mutex> lock(g_state.mutex);
  g_state.parser.feed(reinterpret_cast<const uint8_t *>(buffer), static_cast<size_t>(size));
  zframe::Parser::Frame frame;
  // One buffer may complete several frames or none, so frames are taken until the parser has no
  // more.
  while (g_state.parser.next(&frame)) {
    // Audio is counted but kept out of the dump and the video totals. Every other kind counts as
    // video here.
    if (frame.header.kind == zframe::KindAudio) {
      ++g_state.audioFrames;
      continue;
    }
    if (!g_state.sawFirstFrame) {
      g_state.sawFirstFrame = true;
      printf("first-frame handle=%d size=%ux%u key=%d\n", handle, frame.header.width,
             frame.header.height, (frame.header.flags & zframe::FlagKeyFrame) ? 1 : 0);
      fflush(stdout);
    }
    ++g_state.frames;
    g_state.bytes += static_cast<long long>(frame.payload.size());
    if (g_state.dump && !frame.payload.empty())
      fwrite(frame.payload.data(), 1, frame.payload.size(), g_state.dump);
  }
}

// The buffer holds one byte per channel, nonzero when active: bytes 0, 1, 0, 1 print as
// "active=1,3". A null buffer prints "active=none".
void onMessage(int32_t login, int32_t kind, const char *buffer, int32_t length, void *) {
  // Two digits and a comma per channel, plus the final null. This is enough while channel indexes
  // stay below 100.
  char channels[3 * kAlarmStateChannels + 1] = {};
  int n = 0;
  for (int i = 0; buffer && i < length && i < kAlarmStateChannels; ++i)
    if (buffer[i])
      n += snprintf(channels + n, sizeof channels - static_cast<size_t>(n), n ? ",%d" : "%d", i);
  printf("alarm login=%d kind=%d active=%s\n", login, kind, n ? channels : "none");
  fflush(stdout);
}

// Any event on this callback, whatever its values, ends the wait in RunLive.
void onConnectionState(int32_t login, int32_t event, int32_t value, void *) {
  g_state.disconnected = true;
  printf("disconnected login=%d event=%d value=%d\n", login, event, value);
  fflush(stdout);
}

}  // namespace

int RunLive(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  // Both callbacks are set before the login, so that events arriving right after it are not
  // missed.
  KVAR_CALL(lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            reinterpret_cast<void *>(&onConnectionState), static_cast<void *>(nullptr));
  KVAR_CALL(lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            reinterpret_cast<void *>(&onMessage), static_cast<void *>(nullptr));

  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  int32_t error = 0;

  auto logout = [&]() { ProbeLogout(lib, login); };
  // Channels count from 0: with 4 channels, 3 is the last one accepted. A device that reports no
  // channels skips the check.
  if (info.channelCount > 0 && o.channel >= info.channelCount) {
    fprintf(stderr, "adapter-probe: no such channel %d (the device has %d)\n", o.channel,
            info.channelCount);
    logout();
    return PROBE_LIVE;
  }
  if (!o.dump.isEmpty()) {
    // Opened before the stream starts, so the first frame already finds the file.
    g_state.dump = fopen(o.dump.toLocal8Bit().constData(), "wb");
    if (!g_state.dump) {
      fprintf(stderr, "adapter-probe: cannot write %s\n", o.dump.toLocal8Bit().constData());
      logout();
      return PROBE_DUMP;
    }
  }

  const int32_t live =
      KVAR_CALL(lib, Kvar_StartRealPlay, login, int32_t(o.channel), int32_t(o.stream), int32_t(0),
                &onStreamData, static_cast<void *>(&g_state), &error);
  if (live == 0) {
    fprintf(stderr, "adapter-probe: live video of channel %d stream %d refused (device error %d)\n",
            o.channel, o.stream, error);
    logout();
    return PROBE_LIVE;
  }
  printf("live handle=%d channel=%d stream=%d\n", live, o.channel, o.stream);
  fflush(stdout);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
  while (std::chrono::steady_clock::now() < end && !g_state.disconnected)
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));

  // The result only changes the printed line, not the exit code.
  const int32_t stopped = KVAR_CALL(lib, Kvar_StopRealPlay, live, login, int32_t(o.channel));
  printf("stop handle=%d %s audio-frames=%lld\n", live, stopped ? "ok" : "failed",
         g_state.audioFrames.load());
  logout();
  {
    // A late data callback either finishes its write before the close or finds a null pointer and
    // skips the dump.
    std::lock_guard<std::mutex> lock(g_state.mutex);
    if (g_state.dump) {
      fclose(g_state.dump);
      g_state.dump = nullptr;
    }
  }
  printf("frames=%lld bytes=%lld\n", g_state.frames.load(), g_state.bytes.load());
  fflush(stdout);
  // Only the frame count decides: a disconnect after the first frame still ends with PROBE_OK.
  if (g_state.frames == 0) {
    fprintf(stderr, "adapter-probe: no video frame arrived%s\n",
            g_state.disconnected ? " (the device disconnected)" : "");
    return PROBE_NO_FRAMES;
  }
  return PROBE_OK;
}
