#include "ztrace.h"

#include <cstdio>
#include <cstring>

namespace zplatform {

void debugOutput(const char *text) {
  if (!text)
    return;
  const size_t n = std::strlen(text);
  std::fwrite(text, 1, n, stderr);
  if (n == 0 || text[n - 1] != '\n')
    std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace zplatform
