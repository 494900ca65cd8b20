// bench_live_decode STREAM COUNT CHANNELS ADDRESS:PORT...
// The reference of the live client bench (live_client_bench.sh): COUNT live
// streams of kind STREAM (1 main, 2 sub, as the client's windows keep it)
// opened through libNetbridge.so on the listed simulated devices, CHANNELS
// channels each, taken in order, and every video unit decoded by
// libPixmill.so as the player decodes it, but nothing drawn. Prints "ready"
// once every stream has given a picture, then the running picture count and
// the seconds since the start four times a second, until SIGTERM or SIGINT.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapterlib.h"
#include "pxapi.h"
#include "zdynlib.h"
#include "zframe.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

struct Stream {
  IPxDecoder *decoder = nullptr;
  std::atomic<long long> pictures{0};
};

std::atomic<long long> g_pictures{0};
std::atomic<int> g_width{0}, g_height{0};
std::atomic<bool> g_stop{false};
// Pixmill's frame callback has no user pointer: the stream being decoded on
// this thread is found here.
thread_local Stream *t_stream = nullptr;

void onPicture(PxFrame *frame) {
  g_width = frame->width;
  g_height = frame->height;
  if (t_stream) ++t_stream->pictures;
  ++g_pictures;
}

// One framed unit per call, as the engine receives it.
void onStream(int32_t, int32_t, const char *buffer, int32_t size, void *user) {
  auto *stream = static_cast<Stream *>(user);
  zframe::Header h;
  if (size < static_cast<int32_t>(sizeof h)) return;
  memcpy(&h, buffer, sizeof h);
  if (!zframe::isValid(h) || h.kind != zframe::KindVideo ||
      h.payloadSize > static_cast<uint32_t>(size) - sizeof h)
    return;
  PxPacket in{reinterpret_cast<const uint8_t *>(buffer) + sizeof h,
              static_cast<int32_t>(h.payloadSize), 0, 0};
  pxSplitStamp(h.timestampMs, &in.stampHigh, &in.stampLow);
  PxFrame out{};
  out.wantOutput = 1;
  t_stream = stream;
  stream->decoder->Decode(&in, &out);
  t_stream = nullptr;
}

void onSignal(int) { g_stop = true; }

int usage() {
  fprintf(stderr, "usage: bench_live_decode STREAM COUNT CHANNELS ADDRESS:PORT...\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) return usage();
  const int streamType = atoi(argv[1]);
  const int count = atoi(argv[2]);
  const int channels = atoi(argv[3]);
  if (streamType < STREAM_TYPE_MAIN_ALT || streamType > STREAM_TYPE_SUB || count < 1 ||
      channels < 1 || count > channels * (argc - 4))
    return usage();
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);

  QString error;
  void *pixmill =
      zplatform::loadLibrary(QStringLiteral(ZORV_RUN_DIR "/bin/SDK/Player/libPixmill.so"), &error);
  auto createDecoder = pixmill ? reinterpret_cast<PxCreateAVDecoderFn>(
                                     zplatform::resolveSymbol(pixmill, "CreateAVDecoder"))
                               : nullptr;
  AdapterLib lib;
  if (!createDecoder ||
      !lib.load(QStringLiteral(ZORV_RUN_DIR "/bin/SDK/Netbridge/libNetbridge.so"), &error)) {
    fprintf(stderr, "bench: %s\n", error.isEmpty() ? "no CreateAVDecoder" : qPrintable(error));
    return 1;
  }
  KVAR_CALL(lib, Kvar_InitSDK, int32_t(1));

  std::vector<std::unique_ptr<Stream>> streams;
  struct Live {
    int32_t login, handle, channel;
  };
  std::vector<Live> lives;
  std::vector<int32_t> logins;
  for (int i = 4; i < argc && static_cast<int>(streams.size()) < count; ++i) {
    const std::string device = argv[i];
    const size_t colon = device.rfind(':');
    if (colon == std::string::npos) return usage();
    const std::string address = device.substr(0, colon);
    LoginDeviceInfo info;
    memset(&info, 0, sizeof info);
    int32_t err = 0;
    const int32_t login =
        KVAR_CALL(lib, Kvar_LoginDevice, address.c_str(), int32_t(atoi(device.c_str() + colon + 1)),
                  "admin", "", &info, &err, int32_t(0));
    if (!login) {
      fprintf(stderr, "bench: login to %s failed (error %d)\n", device.c_str(), err);
      return 1;
    }
    logins.push_back(login);
    for (int ch = 0; ch < channels && static_cast<int>(streams.size()) < count; ++ch) {
      auto stream = std::make_unique<Stream>();
      int codecId = AV_CODEC_ID_H264;
      PxMediaParams params{};
      params.frameCallback = onPicture;
      if (createDecoder(&stream->decoder) != 0 || !stream->decoder ||
          stream->decoder->SetParam(kPxParamCodecId, &codecId, 0) != 0 ||
          stream->decoder->Open(&params) != 0) {
        fprintf(stderr, "bench: no decoder\n");
        return 1;
      }
      const int32_t live =
          KVAR_CALL(lib, Kvar_StartRealPlay, login, int32_t(ch), int32_t(streamType), int32_t(0),
                    &onStream, static_cast<void *>(stream.get()), &err);
      if (!live) {
        fprintf(stderr, "bench: live start on %s channel %d failed (error %d)\n", device.c_str(),
                ch, err);
        return 1;
      }
      lives.push_back({login, live, int32_t(ch)});
      streams.push_back(std::move(stream));
    }
  }

  const auto start = std::chrono::steady_clock::now();
  bool ready = false;
  const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!g_stop) {
    if (!ready) {
      ready = true;
      for (const auto &s : streams) ready = ready && s->pictures > 0;
      if (ready) {
        printf("ready %zu streams of %dx%d\n", streams.size(), g_width.load(), g_height.load());
      } else if (std::chrono::steady_clock::now() > readyBy) {
        fprintf(stderr, "bench: not every stream gave a picture within 60 s\n");
        return 1;
      }
    } else {
      printf("pictures %lld %.3f\n", g_pictures.load(),
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(ready ? 250 : 50));
  }
  for (const Live &l : lives) KVAR_CALL(lib, Kvar_StopRealPlay, l.handle, l.login, l.channel);
  for (int32_t login : logins) KVAR_CALL(lib, Kvar_Logout, login);
  for (const auto &s : streams) s->decoder->Release();
  return 0;
}
