// The probe's config command: one configuration code read into a file or
// written from one.
#include <QFile>
#include <cstdio>
#include <vector>

#include "probesession.h"

namespace {

// Large enough for the largest record of any code.
constexpr int32_t kConfigBufferBytes = 1 << 20;
constexpr int32_t kConfigWaitMs = 3000;

}  // namespace

int RunConfig(AdapterLib &lib, const ProbeOptions &o) {
  ProbeInit(lib, o);
  LoginDeviceInfo info;
  const int32_t login = ProbeLogin(lib, o, &info);
  if (login == 0) return PROBE_LOGIN;
  std::vector<char> buffer(kConfigBufferBytes, 0);
  bool ok = false;
  qint64 bytes = 0;
  if (o.action == "get") {
    ok = KVAR_CALL(lib, Kvar_GetDevConfig, login, int32_t(o.code), int32_t(o.channel),
                   int32_t(buffer.size()), static_cast<void *>(buffer.data()),
                   int32_t(kConfigWaitMs), int32_t(0), false);
    // Trailing zeros are not part of what the device said.
    bytes = qint64(buffer.size());
    while (bytes > 0 && buffer[size_t(bytes - 1)] == 0) --bytes;
    if (ok && !o.out.isEmpty()) {
      QFile f(o.out);
      ok = f.open(QIODevice::WriteOnly) && f.write(buffer.data(), bytes) == bytes;
    }
  } else {
    QFile f(o.in);
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray data = f.read(kConfigBufferBytes);
      bytes = data.size();
      std::copy(data.begin(), data.end(), buffer.begin());
      ok = KVAR_CALL(lib, Kvar_SetDevConfig, login, int32_t(o.code), int32_t(o.channel),
                     static_cast<void *>(buffer.data()), int32_t(bytes), false);
    }
  }
  ProbeLogout(lib, login);
  printf("config %s code=%d channel=%d bytes=%lld %s\n", o.action.toUtf8().constData(), o.code,
         o.channel, static_cast<long long>(bytes), ok ? "ok" : "failed");
  return ok ? PROBE_OK : PROBE_FAILED;
}
