#pragma once
// Detects a stalled recording download: one that received nothing new for
// kStallLimitMs. All times are milliseconds.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <cstdint>
#include <functional>

class CClock;

namespace modelbridge {

struct WatchdogMark {
  int64_t markMs = 0;  // 0 until the first pass
  uint32_t receivedAtMark = 0;
};

constexpr int64_t kStallLimitMs = 15000;
constexpr int kWatchdogPeriodMs = 1000;

// One pass of the watchdog at `nowMs` with the download's received count;
// true when the download has stalled. Progress moves the mark.
bool WatchdogPass(int64_t nowMs, uint32_t received, WatchdogMark *mark);

// The thread that makes a pass every second and calls `onPass` with the
// clock's time; stop() wakes it and waits for it.
class CDownloadWatchdog : public QThread {
 public:
  CDownloadWatchdog(CClock *clock, std::function<void(int64_t)> onPass);
  ~CDownloadWatchdog() override;
  void stopAndWait();

 protected:
  void run() override;

 private:
  CClock *m_clock;
  std::function<void(int64_t)> m_onPass;
  QMutex m_mutex;
  QWaitCondition m_wake;
  bool m_stop = false;
};

}  // namespace modelbridge
