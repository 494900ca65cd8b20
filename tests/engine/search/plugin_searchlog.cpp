// Fixture adapter that only searches: each copy, staged under its own SDK
// code, writes "start <code>" and "end <code>" lines around a short search
// to the file named by ZORV_SEARCH_LOG and finds one device named after its
// code. Lines are single appends, so copies searching side by side never
// mix them.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "kvarapi.h"

namespace {
int g_code = -1;
constexpr int kSearchMs = 40;

void Log(const char *what) {
  const char *path = std::getenv("ZORV_SEARCH_LOG");
  if (!path) return;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return;
  char line[32];
  const int n = std::snprintf(line, sizeof line, "%s %d\n", what, g_code);
  if (n > 0 && ::write(fd, line, size_t(n)) != n) std::perror("search log");
  ::close(fd);
}
}  // namespace

extern "C" {

KVAR_API bool Kvar_InitSDK(int32_t sdkId) {
  g_code = sdkId;
  return true;
}

KVAR_API bool Kvar_SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t) {
  Log("start");
  // Long enough that searches not kept apart would overlap.
  std::this_thread::sleep_for(std::chrono::milliseconds(kSearchMs));
  std::memset(devices, 0, sizeof *devices);
  std::snprintf(devices->displayText, sizeof devices->displayText, "fixture-%d", g_code);
  std::snprintf(devices->address, sizeof devices->address, "127.0.3.%d", g_code + 1);
  devices->port = 9000 + g_code;
  devices->sdkId = g_code;
  *count = 1;
  Log("end");
  return true;
}
}
