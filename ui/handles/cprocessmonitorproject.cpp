// The monitor-scheme runner's thread and passes.
#include "cprocessmonitorproject.h"

#include <QMutexLocker>

#include "cclock.h"
#include "zcrashdump.h"

// Runs a monitor task on a thread of its own: once per period a pass goes through the task's
// windows and, where a stay has run out, has the handler open the next tour channel. A pass holds
// m_lock throughout, so SetScheme cannot change the task under it. Stop sets m_stop, wakes the
// sleep and waits for the thread before it closes the channels and drops the task.
IMonitorProjectHandler::~IMonitorProjectHandler() = default;

namespace {

constexpr int kMaxTourWindow = 63;

std::string ChannelText(const XMLChannel *channel) {
  return std::to_string(unsigned(channel->GetId())) + ":" + std::to_string(channel->GetNo());
}

}  // namespace

CProcessMonitorProject::CProcessMonitorProject(IMonitorProjectHandler *handler, CClock *clock)
    : m_handler(handler), m_clock(clock ? clock : CClock::system()) {}

CProcessMonitorProject::~CProcessMonitorProject() {
  m_stop = true;
  WakeSleep();
  wait();
}

void CProcessMonitorProject::SetScheme(XMLTask *task, bool closeFirst) {
  if (!task) return;
  QMutexLocker lock(&m_lock);
  if (m_task)
    m_task->CopyFrom(task);
  else
    m_task.reset(task->Clone());
  m_closeFirst = closeFirst;
  // m_current points into the task's earlier content; the flag makes the next pass clear those
  // pointers before it compares or reads them.
  m_changed = true;
}

bool CProcessMonitorProject::Start() {
  if (isRunning()) return true;
  m_stop = false;
  start(QThread::InheritPriority);
  return true;
}

bool CProcessMonitorProject::Stop() {
  m_stop = true;
  WakeSleep();
  wait();
  QMutexLocker lock(&m_lock);
  if (m_task) {
    const int count = qMin(m_task->GetWindowCount(), kMaxTourWindow + 1);
    for (int w = 0; w < count; ++w) {
      if (m_handler->IsWindowBusy(w)) continue;
      XMLWindow *window = m_task->GetWindow(w);
      if (!window) continue;
      for (XMLChannel *c = window->FirstChannel(); c; c = window->NextChannel())
        m_handler->CloseChannel(c->GetId(), c->GetNo(), w);
    }
  }
  m_task.reset();
  for (auto &current : m_current) current = nullptr;
  return true;
}

void CProcessMonitorProject::WakeSleep() {
  QMutexLocker lock(&m_sleepLock);
  m_sleep.wakeAll();
}

void CProcessMonitorProject::run() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  while (!m_stop) {
    RunPass();
    QMutexLocker lock(&m_sleepLock);
    // Stop sets m_stop before WakeSleep takes this lock, so testing again under it keeps a wake-up
    // from being lost just before the wait.
    if (m_stop) break;
    m_clock->waitFor(m_sleep, m_sleepLock, kPassPeriodMs, [this] { return m_stop.load(); });
  }
}

void CProcessMonitorProject::RunPass() {
  QMutexLocker lock(&m_lock);
  if (!m_task) return;
  if (m_changed) {
    if (m_closeFirst) m_handler->CloseWindows(m_task->GetWindowCount());
    m_changed = false;
    for (int w = 0; w < kWindows; ++w) {
      m_lastSwitch[w] = 0;
      m_current[w] = nullptr;
    }
  }
  // A tour's stay is a duration: on the monotonic clock.
  const qint64 now = m_clock->steadySeconds();
  // At most 64 windows tour, which keeps w inside the 75 entries of m_current and m_lastSwitch.
  const int count = qMin(m_task->GetWindowCount(), kMaxTourWindow + 1);
  for (int w = 0; w < count; ++w) {
    if (m_handler->IsWindowBusy(w)) continue;
    const quint64 elapsed = quint64(now - m_lastSwitch[w]);
    std::string shown;
    m_handler->GetWindowChannel(&shown, w);
    // Without a current channel the stay is 0 and the window switches at once. A channel with a
    // stay of 30 opened at second 100 gives way at 130, but at 110 if the window shows nothing by
    // then.
    quint64 stay = 0;
    if (m_current[w])
      stay = shown.empty() ? kEmptyWindowStaySeconds : quint64(m_current[w]->GetTimeSpan());
    if (elapsed < stay) continue;
    XMLWindow *window = m_task->GetWindow(w);
    if (!window) continue;
    XMLChannel *next = window->NextTourChannel(true);
    if (!next) continue;
    // The tour came back to the same channel: a blank window is reopened, a window still showing
    // it starts a new stay.
    if (next == m_current[w]) {
      if (shown.empty()) {
        m_handler->OpenChannel(next, w);
        m_lastSwitch[w] = now;
      } else if (shown == ChannelText(next)) {
        m_lastSwitch[w] = now;
      }
      continue;
    }
    m_handler->OpenChannel(next, w);
    m_current[w] = next;
    m_lastSwitch[w] = now;
  }
}
