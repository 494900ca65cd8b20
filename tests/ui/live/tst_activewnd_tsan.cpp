// The active window numbers under ThreadSanitizer: the GUI thread changes
// them while another thread reads them, the live grid's for a colour or
// volume notice on the dispatch thread (as the side panel's tools do), the
// playback window's for a playback event on the reply thread.
#include <QtTest>
#include <atomic>
#include <thread>

#include "cappcontext.h"
#include "livewndview.h"

namespace {
constexpr int kSwitches = 20000;
constexpr int kLiveWindows = 16;

// Switches `number` through `windows` windows on a thread of its own while this
// thread calls `read` until the switching is over; the reads for which
// `read` says false.
template <typename Number, typename Read>
int ReadsOutsideWhileSwitching(Number &number, int windows, Read read) {
  number = 0;
  std::atomic<bool> reading{false}, switching{true};
  std::thread gui([&] {
    while (!reading) std::this_thread::yield();
    for (int i = 1; i <= kSwitches; ++i) number = i % windows;
    switching = false;
  });
  int reads = 0, outside = 0;
  reading = true;
  while (switching || reads == 0) {
    ++reads;
    if (!read()) ++outside;
  }
  gui.join();
  return outside;
}
}  // namespace

class TestActiveWndThreads : public QObject {
  Q_OBJECT
 private slots:
  void dispatchReadsWhileTheGridSwitches() {
    CAppContext *context = CAppContext::instance();
    QCOMPARE(ReadsOutsideWhileSwitching(context->m_activeLiveWnd, kLiveWindows,
                                        [] { return ReadActiveLiveWnd().exists; }),
             0);
    QCOMPARE(int(context->m_activeLiveWnd), kSwitches % kLiveWindows);
  }
  void replyThreadReadsWhileThePlaybackPaneSwitches() {
    CAppContext *context = CAppContext::instance();
    QCOMPARE(ReadsOutsideWhileSwitching(context->m_activePlaybackWnd,
                                        CAppContext::kPlaybackWnds, [context] {
                                          return context->playbackWndInfo(
                                                     context->m_activePlaybackWnd) != nullptr;
                                        }),
             0);
    QCOMPARE(int(context->m_activePlaybackWnd), kSwitches % CAppContext::kPlaybackWnds);
  }
};

QTEST_GUILESS_MAIN(TestActiveWndThreads)
#include "tst_activewnd_tsan.moc"
