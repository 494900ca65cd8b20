#pragma once
// Crash dump in place of an unhandled-exception filter with a minidump: on a
// fatal signal a text dump (signal, fault address, backtrace) is written to a
// file, then the signal is raised again with its default action.

namespace zplatform {

// Installs the handler for SIGSEGV, SIGABRT, SIGFPE, SIGILL and SIGBUS on an
// alternate stack. `dumpPath` is kept as given: a relative name lands in the
// process's current directory at crash time. Later calls replace the path.
void installCrashHandler(const char *dumpPath);

// Writes the same dump for `signal` and `address` now; used by the handler and
// by tests. Returns false when the file cannot be created.
bool writeCrashDump(const char *dumpPath, int signal, const void *address);

// The alternate stack is a per-thread setting: a thread holding one of these
// for its lifetime still writes the dump when its own stack overflows.
class ThreadSignalStack {
 public:
  ThreadSignalStack();
  ~ThreadSignalStack();
  ThreadSignalStack(const ThreadSignalStack &) = delete;
  ThreadSignalStack &operator=(const ThreadSignalStack &) = delete;

 private:
  void *m_stack = nullptr;
};

}  // namespace zplatform
