// The probe's ptz, talk and search commands.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "probesession.h"
#include "zframe.h"

namespace {

constexpr int kTalkBlockMs = 40;
constexpr int kTalkBlockBytes = 320;  // 40 ms of 8000 Hz A-law
constexpr char kAlawSilence = char(0xD5);

// Raised by onTalk and read by RunTalk when it prints and picks the exit code. Atomic, since the
// adapter may call onTalk from a thread of its own.
std::atomic<long long> g_talkUnits{0};

// Counts calls, not bytes: a call with 320 bytes adds 1, and one with a null buffer or no bytes
// adds nothing.
void onTalk(int32_t, int32_t, const char *buffer, int32_t size, void *) {
  if (buffer && size > 0) ++g_talkUnits;
}

// Drops the data. RunPtz wants only a running stream, but the start call takes a callback.
void onLiveData(int32_t, int32_t, const char *, int32_t, void *) {}

}  // namespace

int RunPtz(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  PtzParam p;
  // Fields not set below go to the adapter as zero.
  memset(&p, 0, sizeof p);
  p.route = o.route;
  // Carries --value, which is a speed or a preset number depending on the command code.
  p.speed = o.value;
  p.dwellTime = o.dwell;
  p.stop = uint8_t(o.stop);
  // Some adapters steer the camera through the channel's live stream: one
  // runs while the command goes out, as it does in the client.
  int32_t error = 0;
  const int32_t live =
      KVAR_CALL(lib, Kvar_StartRealPlay, login, int32_t(o.channel), int32_t(o.stream), int32_t(0),
                &onLiveData, static_cast<void *>(nullptr), &error);
  // A refused stream is only reported; the command still goes out and alone decides the exit code.
  if (live == 0)
    fprintf(stderr, "adapter-probe: no live video of channel %d (device error %d)\n", o.channel,
            error);
  const bool ok = KVAR_CALL(lib, Kvar_SendPtzCtrl, login, int32_t(o.channel), int32_t(o.ptzCommand),
                            &p, static_cast<void *>(nullptr), int32_t(0), int32_t(0));
  // Comes before the logout, because the stop call still names the login handle.
  if (live != 0) KVAR_CALL(lib, Kvar_StopRealPlay, live, login, int32_t(o.channel));
  ProbeLogout(lib, login);
  printf("ptz channel=%d command=%d value=%d %s\n", o.channel, o.ptzCommand, o.value,
         ok ? "ok" : "refused");
  return ok ? PROBE_OK : PROBE_FAILED;
}

int RunTalk(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  TalkAudioFormat format = {1, 2, 16, 8000};
  const int32_t talk =
      KVAR_CALL(lib, Kvar_StartTalk, login, &format, &onTalk, static_cast<void *>(nullptr));
  if (talk == 0) {
    fprintf(stderr, "adapter-probe: talk refused\n");
    ProbeLogout(lib, login);
    return PROBE_FAILED;
  }
  // One block of silence, sent again and again: the test needs a steady flow of bytes, not sound.
  const std::vector<char> block(kTalkBlockBytes, kAlawSilence);
  long long sent = 0;
  // With --seconds 2, at most about 50 blocks go out, 16000 bytes.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
  while (std::chrono::steady_clock::now() < end) {
    // Adapters answer 1 or the number of bytes sent.
    if (KVAR_CALL(lib, Kvar_SendTalkData, talk, block.data(), int32_t(block.size())) > 0)
      sent += kTalkBlockBytes;
    // Waiting one block's length after each send keeps the data from running ahead of real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTalkBlockMs));
  }
  KVAR_CALL(lib, Kvar_StopTalk, talk, int32_t(0));
  ProbeLogout(lib, login);
  printf("talk sent-bytes=%lld received-units=%lld\n", sent, g_talkUnits.load());
  // Talk passes only when both directions worked: at least one block accepted and at least one
  // unit received.
  return sent > 0 && g_talkUnits > 0 ? PROBE_OK : PROBE_FAILED;
}

// Needs no login, so only --adapter is required on the command line.
int RunSearch(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  memset(found.data(), 0, found.size() * sizeof(SearchDeviceInfo));
  int32_t count = 0;
  // The parser refuses an explicit --seconds 0, so zero here means the option was absent and the
  // wait is 5000 ms.
  const int32_t waitMs = o.seconds > 0 ? o.seconds * 1000 : 5000;
  const bool ok = KVAR_CALL(lib, Kvar_SearchDevice, found.data(), &count, waitMs);
  if (ok) {
    // The count comes from the adapter, so the loop is also bounded by the size of the array.
    for (int32_t i = 0; i < count && i < kMaxSearchDevices; ++i) {
      const SearchDeviceInfo &d = found[size_t(i)];
      // The precisions stop each read at that many characters even if a field has no final null.
      // Of the password, only its presence is printed.
      printf("device address=%.32s port=%d serial=%.40s kind=%d user=%.64s password-set=%d\n",
             d.address, d.port, d.serial, d.deviceKind, d.user, d.password[0] ? 1 : 0);
    }
  }
  printf("found=%d\n", ok ? count : 0);
  return ok && count > 0 ? PROBE_OK : PROBE_FAILED;
}
