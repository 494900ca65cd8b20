// Talk capture: frames of the asked size, also without a microphone.
#include <QtTest>
#include <atomic>

#include "playerfixture.h"

using playertest::sdk;

namespace {
// Counters the capture callback fills while the test reads them, hence atomic. `expected` is plain
// because it is set before the capture opens and not changed afterwards.
struct Frames {
  std::atomic<int> count{0};
  std::atomic<int> wrongSize{0};
  std::atomic<int> wrongSilence{0};
  DWORD expected = 0;
};

// `count` goes up last, so a frame the test has seen counted has its faults counted too.
void onCapture(const char *data, DWORD size, void *user) {
  auto *f = static_cast<Frames *>(user);
  if (size != f->expected) ++f->wrongSize;
  if (!data) ++f->wrongSilence;
  ++f->count;
}
}  // namespace

class TstTalkCapture : public QObject {
  Q_OBJECT
 private slots:
  void framesHaveTheAskedSize_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frameBytes");
    // Each size is 20 ms of sound: 8000 samples of one byte for 0.02 s make 160 bytes, 16000 of
    // two bytes make 640.
    QTest::newRow("8-bit 8 kHz") << 8 << 8000 << 160;
    QTest::newRow("16-bit 8 kHz") << 16 << 8000 << 320;
    QTest::newRow("16-bit 16 kHz") << 16 << 16000 << 640;
  }
  void framesHaveTheAskedSize() {
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, frameBytes);
    Frames f;
    f.expected = DWORD(frameBytes);
    QVERIFY(sdk().OpenAudioRecord(onCapture, bits, rate, frameBytes, 0, &f));
    QTRY_VERIFY_WITH_TIMEOUT(f.count.load() >= 3, 10000);
    QVERIFY(sdk().CloseAudioRecord());
    // `f` lives on this stack, so no callback may come once the close has returned. The wait of 50
    // ms is longer than two frames.
    const int after = f.count.load();
    QCOMPARE(f.wrongSize.load(), 0);
    QCOMPARE(f.wrongSilence.load(), 0);
    QTest::qWait(50);
    QCOMPARE(f.count.load(), after);  // nothing after the close returned
  }

  void badFormatsAreRefused_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frameBytes");
    QTest::newRow("no frame size") << 16 << 8000 << 0;
    QTest::newRow("huge frame") << 16 << 8000 << (1 << 24);
    QTest::newRow("12 bits") << 12 << 8000 << 320;
    QTest::newRow("no rate") << 16 << 0 << 320;
  }
  void badFormatsAreRefused() {
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, frameBytes);
    Frames f;
    QVERIFY(!sdk().OpenAudioRecord(onCapture, bits, rate, frameBytes, 0, &f));
    // A sound format without a callback is refused as well.
    QVERIFY(!sdk().OpenAudioRecord(nullptr, 16, 8000, 320, 0, &f));
    // The close fails because the refused opens left nothing open.
    QVERIFY(!sdk().CloseAudioRecord());
  }
};

QTEST_GUILESS_MAIN(TstTalkCapture)
#include "tst_talkcapture.moc"
