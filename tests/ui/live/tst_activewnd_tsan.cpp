// The active live window number under ThreadSanitizer: the GUI thread
// changes it while the dispatch thread reads it for a colour or volume
// notice, as the side panel's tools do.
#include <QtTest>
#include <atomic>
#include <thread>

#include "cappcontext.h"
#include "livewndview.h"

namespace {
constexpr int kSwitches = 20000;
constexpr int kWindows = 16;
}  // namespace

class TestActiveWndThreads : public QObject {
  Q_OBJECT
 private slots:
  void dispatchReadsWhileTheGridSwitches() {
    CAppContext *context = CAppContext::instance();
    context->m_activeLiveWnd = 0;
    std::atomic<bool> reading{false}, switching{true};
    std::thread gui([&] {
      while (!reading) std::this_thread::yield();
      for (int i = 1; i <= kSwitches; ++i) context->m_activeLiveWnd = i % kWindows;
      switching = false;
    });
    int reads = 0, outside = 0;
    reading = true;
    while (switching || reads == 0) {
      ++reads;
      if (!ReadActiveLiveWnd().exists) ++outside;
    }
    gui.join();
    QCOMPARE(outside, 0);
    QCOMPARE(int(context->m_activeLiveWnd), kSwitches % kWindows);
  }
};

QTEST_GUILESS_MAIN(TestActiveWndThreads)
#include "tst_activewnd_tsan.moc"
