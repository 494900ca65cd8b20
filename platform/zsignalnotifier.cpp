#include "zsignalnotifier.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "zlogcategory.h"

namespace zplatform {

namespace {

ZORV_LOG_CATEGORY(lcSignal, "zorv.platform.signal")

// One more than the write end of the socket pair each signal goes to, 0
// (as the array starts, before any code runs) when no notifier holds it.
// Read by the handler: an atomic that takes no lock is safe there.
std::atomic<int> g_writeFdPlusOne[NSIG];
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads these without a lock");

void onSignal(int number) {
  const int saved = errno;
  const int fd = g_writeFdPlusOne[number].load(std::memory_order_relaxed) - 1;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full buffer holds this signal unread already, or enough others that
    // the loop is on its way: the write may be dropped.
    const ssize_t written = ::write(fd, &byte, 1);
    (void)written;
  }
  errno = saved;
}

}  // namespace

struct SignalNotifier::Previous {
  std::vector<std::pair<int, struct sigaction>> actions;
};

SignalNotifier::SignalNotifier(std::initializer_list<int> numbers, QObject *parent)
    : QObject(parent), m_previous(new Previous) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
    qCWarning(lcSignal) << "no socket pair for signals:" << strerror(errno);
    m_fds[0] = m_fds[1] = -1;
    return;
  }
  m_notifier.reset(new QSocketNotifier(m_fds[1], QSocketNotifier::Read));
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalNotifier::readPending);
  for (int number : numbers) {
    if (number <= 0 || number >= NSIG || number > 255) continue;
    // A signal the process was started to ignore (nohup, a shell's
    // background job) stays ignored.
    struct sigaction now {};
    if (::sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
      qCDebug(lcSignal) << "signal" << number << "ignored as the process was started";
      continue;
    }
    int none = 0;
    if (!g_writeFdPlusOne[number].compare_exchange_strong(none, m_fds[0] + 1)) {
      qCWarning(lcSignal) << "signal" << number << "is held by another notifier";
      continue;
    }
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts in another thread goes on.
    action.sa_flags = SA_RESTART;
    struct sigaction before {};
    if (::sigaction(number, &action, &before) != 0) {
      g_writeFdPlusOne[number].store(0);
      qCWarning(lcSignal) << "signal" << number << "not taken:" << strerror(errno);
      continue;
    }
    m_previous->actions.emplace_back(number, before);
    m_held.append(number);
  }
  qCDebug(lcSignal) << "signals held:" << m_held;
}

SignalNotifier::~SignalNotifier() {
  // The old actions first: a signal from here on no longer reaches the pair.
  for (const auto &entry : m_previous->actions) {
    ::sigaction(entry.first, &entry.second, nullptr);
    g_writeFdPlusOne[entry.first].store(0);
  }
  m_notifier.reset();
  for (int &fd : m_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void SignalNotifier::readPending() {
  QVector<int> came;
  unsigned char buffer[64];
  ssize_t n;
  while ((n = ::read(m_fds[1], buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i)
      if (!came.contains(buffer[i])) came.append(buffer[i]);
  }
  for (int number : came) {
    qCDebug(lcSignal) << "signal" << number << "came";
    emit raised(number);
  }
}

}  // namespace zplatform
