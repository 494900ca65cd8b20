/*
 * Writes a text report when the process dies of a fatal signal. installCrashHandler stores the
 * path in a static buffer and prepares what the handler needs while allocation is still possible;
 * onFatalSignal then passes that path to writeCrashDump, which formats through putText and
 * putNumber. Alternate signal stacks belong to one thread, so installCrashHandler covers its
 * calling thread and ThreadSignalStack covers others.
 */
#include "zcrashdump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zplatform {

namespace {

constexpr int kMaxFrames = 64;
constexpr size_t kPathMax = 1024;
constexpr size_t kAltStackBytes = 64 * 1024;
const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

// Static, so the handler can read the path without allocating. An empty string makes
// writeCrashDump return false, and the signal is still raised again.
char g_dumpPath[kPathMax];

// Only async-signal-safe calls below: write(2), no stdio, no allocation.
void putText(int fd, const char *text) {
  size_t n = std::strlen(text);
  while (n > 0) {
    // write may accept only part of the text, so the loop continues from the first unwritten byte
    // and gives up on an error.
    const ssize_t w = ::write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

// Digits are filled in from the end of the buffer, lowest first: 255 in base 16 stores 'f' twice
// and prints "0xff". The do-while makes zero print one digit.
void putNumber(int fd, unsigned long long value, unsigned base) {
  char buf[32];
  int i = sizeof buf - 1;
  buf[i] = '\0';
  do {
    const unsigned digit = static_cast<unsigned>(value % base);
    buf[--i] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= base;
  } while (value && i > 0);
  if (base == 16) putText(fd, "0x");
  putText(fd, buf + i);
}

// The signal is blocked while its handler runs, so the raised one stays pending and takes effect
// on return.
void onFatalSignal(int sig, siginfo_t *info, void *) {
  writeCrashDump(g_dumpPath, sig, info ? info->si_addr : nullptr);
  // SA_RESETHAND restored the default action: raise again to end as before.
  ::raise(sig);
}

}  // namespace

bool writeCrashDump(const char *dumpPath, int sig, const void *address) {
  if (!dumpPath || !*dumpPath) return false;
  const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // an older dump may have had wider permissions
  putText(fd, "Zorv3 crash dump\nsignal: ");
  putNumber(fd, static_cast<unsigned>(sig), 10);
  putText(fd, " (");
  const char *name = sig == SIGSEGV   ? "SIGSEGV"
                     : sig == SIGABRT ? "SIGABRT"
                     : sig == SIGFPE  ? "SIGFPE"
                     : sig == SIGILL  ? "SIGILL"
                     : sig == SIGBUS  ? "SIGBUS"
                                      : "other";
  putText(fd, name);
  putText(fd, ")\naddress: ");
  putNumber(fd, reinterpret_cast<unsigned long long>(address), 16);
  putText(fd, "\npid: ");
  putNumber(fd, static_cast<unsigned long long>(::getpid()), 10);
  putText(fd, "\nbacktrace:\n");
  void *frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  ::close(fd);
  return true;
}

void installCrashHandler(const char *dumpPath) {
  // strncpy adds no terminator when the path fills its limit, hence the explicit one below; longer
  // paths are cut to 1023 characters.
  std::strncpy(g_dumpPath, dumpPath ? dumpPath : "", kPathMax - 1);
  g_dumpPath[kPathMax - 1] = '\0';

  // backtrace() loads libgcc on first use, which allocates: do it now.
  void *warm[1];
  ::backtrace(warm, 1);

  // The path is already replaced at this point, so a repeated call changes only that.
  static bool installed = false;
  if (installed) return;
  installed = true;

  // A stack overflow leaves no stack for the handler: give it its own.
  static char *altStack = static_cast<char *>(std::malloc(kAltStackBytes));
  if (altStack) {
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = kAltStackBytes;
    ::sigaltstack(&ss, nullptr);
  }
  struct sigaction sa {};
  sa.sa_sigaction = onFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
}

ThreadSignalStack::ThreadSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
    return;  // the thread has one already
  m_stack = std::malloc(kAltStackBytes);
  if (!m_stack) return;
  stack_t ss{};
  ss.ss_sp = m_stack;
  ss.ss_size = kAltStackBytes;
  if (::sigaltstack(&ss, nullptr) != 0) {
    std::free(m_stack);
    m_stack = nullptr;
  }
}

// Must run on the thread that ran the constructor, since sigaltstack acts on the caller. The stack
// is disabled before it is freed; a null m_stack means the thread's earlier stack, if it had one,
// is left alone.
ThreadSignalStack::~ThreadSignalStack() {
  if (!m_stack) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  std::free(m_stack);
}

}  // namespace zplatform
