// Panes added to and removed from a playing channel again and again, from a
// module thread, while the player's decode thread draws and the GUI thread
// runs the frame player's requests. Built with ThreadSanitizer by
// run_tsan_display.sh; here it checks that every record and reference goes.
#include <QThread>
#include <QtTest>
#include <atomic>

#include "cdecodechannelpool.h"
#include "csdkmanager.h"
#include "newplayer.h"
#include "picturetestutil.h"
#include "playerfixture.h"
#include "testmedia.h"

using namespace picturetest;

namespace {
constexpr int kCycles = 1000;
}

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

    testmedia::ClipParams clip;
    clip.width = 160;
    clip.height = 120;
    clip.frames = 50;
    clip.gop = 10;
    const std::vector<uint8_t> stream =
        playertest::framedStream(testmedia::encodeClip(clip), clip.width, clip.height);

    FakeSink panes[2] = {FakeSink(QSize(80, 60)), FakeSink(QSize(40, 30))};
    std::atomic<bool> done{false};
    std::atomic<int> cycles{0};
    // The stream keeps coming until the cycles are over.
    std::unique_ptr<QThread> feeder(QThread::create([&] {
      while (!done) {
        channel->InputData(0, reinterpret_cast<const char *>(stream.data()), int(stream.size()), 0);
        QThread::msleep(20);
      }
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
    }));
    feeder->start();
    module->start();
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 120000);
    QVERIFY(module->wait(10000));
    QVERIFY(feeder->wait(10000));
    QCOMPARE(cycles.load(), kCycles);
    QTRY_COMPARE(NewPlayer::GetInstance()->WindowCount(), 0);
    QCOMPARE(channel->DisplayCount(), 0);
    // The pane that stays is still drawn into.
    channel->AddDisplay(panes[0].Widget(), nullptr);
    const int before = panes[0].Swaps();
    channel->InputData(0, reinterpret_cast<const char *>(stream.data()), int(stream.size()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(panes[0].Swaps() > before, 20000);
  }
};

QTEST_MAIN(TstDisplayCycles)
#include "tst_displaycycles.moc"
