// Panes added to and removed from a playing channel again and again, from a
// module thread, while the player's decode thread draws and the GUI thread
// runs the frame player's requests. Built with ThreadSanitizer by
// run_tsan_display.sh; here it checks that every record and reference goes.
// The last case leaves a port playing when the program ends, as a client
// that quits without closing its streams does: the player's own teardown
// then joins the decode thread.
#include <QThread>
#include <QtTest>
#include <atomic>

#include "cdecodechannelpool.h"
#include "csdkmanager.h"
#include "newplayer.h"
#include "picturetestutil.h"
#include "playerfixture.h"
#include "testmedia.h"
#include "zsync.h"

using namespace picturetest;

namespace {
constexpr int kCycles = 1000;

std::atomic<int> g_exitPictures{0};

// Trivially destructible state only: it runs until the player's teardown.
void countPicture(LONG, const char *, LONG, LONG, LONG, LONG, LONG, void *) { ++g_exitPictures; }

// Two seconds of 160x120, a size the decoder pads (120 rows coded as 128).
std::vector<uint8_t> smallStream() {
  testmedia::ClipParams clip;
  clip.width = 160;
  clip.height = 120;
  clip.frames = 50;
  clip.gop = 10;
  return playertest::framedStream(testmedia::encodeClip(clip), clip.width, clip.height);
}

// QThread::wait joins inside Qt, unseen by ThreadSanitizer; the thread's
// body ends with a release on `thread` that the joiner acquires.
bool joined(QThread *thread) {
  const bool ended = thread->wait(10000);
  if (ended) zsyncAcquired(thread);
  return ended;
}
}  // namespace

class TstDisplayCycles : public QObject {
  Q_OBJECT
 private slots:
  void addAndRemoveWhileAStreamPlays() {
    NewPlayer::GetInstance();
    CSdkManager sdk(QStringLiteral(ZORV_RUN_DIR "/bin"));
    sdk.LoadPlaySdks();
    QVERIFY(sdk.GetPlaySdk(0));
    CDecodeChannelPool pool;
    pool.SetSdkManager(&sdk);
    QVERIFY(pool.Create(90));
    CDecodeChannel *channel = pool.GetChannel(0);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));

    const std::vector<uint8_t> stream = smallStream();

    FakeSink panes[2] = {FakeSink(QSize(80, 60)), FakeSink(QSize(40, 30))};
    std::atomic<bool> done{false};
    std::atomic<int> cycles{0};
    // The stream keeps coming until the cycles are over.
    std::unique_ptr<QThread> feeder(QThread::create([&] {
      while (!done) {
        channel->InputData(0, reinterpret_cast<const char *>(stream.data()), int(stream.size()), 0);
        QThread::msleep(20);
      }
      zsyncReleasing(QThread::currentThread());
    }));
    std::unique_ptr<QThread> module(QThread::create([&] {
      for (int i = 0; i < kCycles; ++i) {
        FakeSink &pane = panes[i % 2];
        channel->AddDisplay(pane.Widget(), nullptr);
        if (i % 7 == 0) channel->SetZoomRect(pane.Widget(), QPoint(0, 0), QPoint(20, 20), true);
        if (i % 3 == 0) QThread::yieldCurrentThread();
        channel->RemoveDisplay(pane.Widget(), nullptr);
        ++cycles;
      }
      done = true;
      zsyncReleasing(QThread::currentThread());
    }));
    feeder->start();
    module->start();
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 120000);
    QVERIFY(joined(module.get()));
    QVERIFY(joined(feeder.get()));
    QCOMPARE(cycles.load(), kCycles);
    QTRY_COMPARE(NewPlayer::GetInstance()->WindowCount(), 0);
    QCOMPARE(channel->DisplayCount(), 0);
    // The pane that stays is still drawn into.
    channel->AddDisplay(panes[0].Widget(), nullptr);
    const int before = panes[0].Swaps();
    channel->InputData(0, reinterpret_cast<const char *>(stream.data()), int(stream.size()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(panes[0].Swaps() > before, 20000);
  }

  // A padded size, so every picture is copied through the player's shared scratch buffers, which
  // the decode thread still uses while the program's statics are torn down.
  void aPortStillPlayingAtExit() {
    const int port = 1;
    QVERIFY(playertest::sdk().OpenStreamEx);
    QVERIFY(playertest::sdk().OpenStreamEx(port, 7680000, 0, countPicture, 1, nullptr));
    QVERIFY(playertest::sdk().StartPlay(port, 0));
    const std::vector<uint8_t> stream = smallStream();
    QVERIFY(playertest::sdk().InputData(port, reinterpret_cast<const char *>(stream.data()),
                                        DWORD(stream.size()), 0));
    QTRY_VERIFY_WITH_TIMEOUT(g_exitPictures.load() > 0, 20000);
    // More pictures queued, not waited for: decoding goes on as the test ends.
    QVERIFY(playertest::sdk().InputData(port, reinterpret_cast<const char *>(stream.data()),
                                        DWORD(stream.size()), 0));
  }
};

QTEST_MAIN(TstDisplayCycles)
#include "tst_displaycycles.moc"
