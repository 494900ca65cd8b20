#include "filesizelimit.h"

#include <csignal>
#include <sys/resource.h>

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  // The signal a write past the limit raises would end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  m_old = limit.rlim_cur;
  limit.rlim_cur = bytes;
  m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  if (!m_set || getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  limit.rlim_cur = m_old;
  setrlimit(RLIMIT_FSIZE, &limit);
}
