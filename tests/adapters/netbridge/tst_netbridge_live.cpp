// Live video through the Netbridge adapter from the simulated devices.
#include <QtTest>
#include <cstring>
#include <thread>
#include <vector>

#include "netbridgeharness.h"
#include "zframe.h"

// Tests share one login to "dvr", but each one starts and stops streams of its own with its own
// recorder.
class TstNetbridgeLive : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();

  void streamDeliversFramedVideo_data();
  void streamDeliversFramedVideo();
  void stopEndsDelivery();
  void unknownChannelIsRefusedWithError();
  void stopOfUnknownHandleFails();
  void severalThreadsLogInAndStreamAtOnce();

 private:
  NetbridgeHarness m_h;
  int32_t m_login = 0;
};

void TstNetbridgeLive::initTestCase() {
  simdev::World w = SmallWorld();
  w.devices.push_back(NetbridgeDevice("dvr", 2));
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
  m_login = m_h.login("dvr");
  QVERIFY(m_login != 0);
}

void TstNetbridgeLive::cleanupTestCase() {
  if (m_login) KVAR_CALL(m_h.lib(), Kvar_Logout, m_login);
  m_h.stop();
}

// Rows pair a stream type with the picture size that tells which stream was really sent: 320x240
// for types 0, 1 and 9, and 160x128 for types 2 and 4. Type 9 stands for any unlisted value, which
// falls back to the main stream.
void TstNetbridgeLive::streamDeliversFramedVideo_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("streamType");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("main 0") << 0 << 0 << 320 << 240;
  QTest::newRow("main 1") << 1 << 1 << 320 << 240;
  QTest::newRow("sub 2") << 0 << 2 << 160 << 128;
  QTest::newRow("sub 4") << 1 << 4 << 160 << 128;
  QTest::newRow("other type is main") << 0 << 9 << 320 << 240;
}

// Collects at least 30 callbacks, stops the stream and only then parses what was recorded, so the
// list no longer grows while it is read.
void TstNetbridgeLive::streamDeliversFramedVideo() {
  QFETCH(int, channel);
  QFETCH(int, streamType);
  QFETCH(int, width);
  QFETCH(int, height);
  CallbackRecorder rec;
  int32_t error = 0;
  const int32_t live =
      KVAR_CALL(m_h.lib(), Kvar_StartRealPlay, m_login, int32_t(channel), int32_t(streamType),
                int32_t(0), &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live != 0);
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 30; }));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopRealPlay, live, m_login, int32_t(channel)) != 0);

  // One parser is fed all callbacks in order, since it keeps state between them: the check does
  // not depend on a callback holding exactly one frame.
  zframe::Parser parser;
  int video = 0;
  bool firstIsKey = false;
  for (const FrameCall &f : rec.frames()) {
    QCOMPARE(f.handle, live);
    parser.feed(reinterpret_cast<const uint8_t *>(f.bytes.constData()), size_t(f.bytes.size()));
    zframe::Parser::Frame frame;
    while (parser.next(&frame)) {
      if (frame.header.kind != zframe::KindVideo) continue;
      // The counter is 0 only at the first video frame, so the flag of that frame alone is kept. A
      // decoder cannot start on a frame that refers to earlier ones.
      if (video++ == 0) firstIsKey = frame.header.flags & zframe::FlagKeyFrame;
      QCOMPARE(int(frame.header.width), width);
      QCOMPARE(int(frame.header.height), height);
      // More than a four-byte start code must be there. The code may be 00 00 01 or 00 00 00 01,
      // so only the first two bytes are compared below.
      QVERIFY(frame.payload.size() > 4);
      // Annex-B start code.
      QCOMPARE(int(frame.payload[0]), 0);
      QCOMPARE(int(frame.payload[1]), 0);
    }
  }
  QVERIFY(video > 0);
  QVERIFY(firstIsKey);
  // The parser counts bytes it had to pass over to find a frame; 0 means the frames followed each
  // other without gaps or stray data.
  QCOMPARE(parser.skippedBytes(), uint64_t(0));
}

void TstNetbridgeLive::stopEndsDelivery() {
  CallbackRecorder rec;
  int32_t error = 0;
  const int32_t live =
      KVAR_CALL(m_h.lib(), Kvar_StartRealPlay, m_login, int32_t(0), int32_t(0), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(live != 0);
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 5; }));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopRealPlay, live, m_login, int32_t(0)) != 0);
  // Taken right after the stop returned: from here on the first recorder must not change.
  const int atStop = rec.frameCount();
  // A second stream of the same channel running for a while shows that the
  // device goes on sending; none of it may reach the stopped stream's callback.
  CallbackRecorder other;
  const int32_t second =
      KVAR_CALL(m_h.lib(), Kvar_StartRealPlay, m_login, int32_t(0), int32_t(0), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&other), &error);
  QVERIFY(second != 0);
  // A handle must not be given out again at once, otherwise late data of the first stream could
  // not be told from data of the second.
  QVERIFY(second != live);
  QVERIFY(WaitFor([&] { return other.frameCount() >= 10; }));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopRealPlay, second, m_login, int32_t(0)) != 0);
  QCOMPARE(rec.frameCount(), atStop);
  for (const FrameCall &f : other.frames()) QCOMPARE(f.handle, second);
}

// Channel 5 is beyond what the device was set up with. The refusal has to show twice, as a 0
// handle and as an error code; error starts at 0, so the call itself must have set it.
void TstNetbridgeLive::unknownChannelIsRefusedWithError() {
  CallbackRecorder rec;
  int32_t error = 0;
  const int32_t live =
      KVAR_CALL(m_h.lib(), Kvar_StartRealPlay, m_login, int32_t(5), int32_t(0), int32_t(0),
                &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QCOMPARE(live, 0);
  QVERIFY(error != 0);
}

void TstNetbridgeLive::stopOfUnknownHandleFails() {
  QCOMPARE(KVAR_CALL(m_h.lib(), Kvar_StopRealPlay, int32_t(987654), m_login, int32_t(0)), 0);
}

// Eight threads each do the whole round of login, stream, stop and logout against the same device.
// They only record outcomes, because a failing QVERIFY merely returns from the function it stands
// in; the checks come after the join.
void TstNetbridgeLive::severalThreadsLogInAndStreamAtOnce() {
  // The engine calls the exports from several module threads at once.
  constexpr int kThreads = 8;
  // Sized once and never grown, so the addresses handed to the callbacks stay valid, and each
  // thread writes only to its own index.
  std::vector<CallbackRecorder> recs(kThreads);
  std::vector<int32_t> lives(kThreads, 0);
  // -1 stays when a thread could not log in, 0 means that streaming or stopping failed, and 1
  // means both worked.
  std::vector<int> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop changes it while the threads run; the vectors are
    // shared by reference.
    threads.emplace_back([&, i] {
      const int32_t login = m_h.login("dvr");
      if (!login) return;
      int32_t error = 0;
      // Spreads the threads over two channels and the types 0 to 2: thread 5 takes channel 1 and
      // type 2.
      lives[i] =
          KVAR_CALL(m_h.lib(), Kvar_StartRealPlay, login, int32_t(i % 2), int32_t(i % 3),
                    int32_t(0), &CallbackRecorder::OnStream, static_cast<void *>(&recs[i]), &error);
      const bool streamed = lives[i] && WaitFor([&] { return recs[i].frameCount() >= 5; });
      const bool stopped =
          lives[i] && KVAR_CALL(m_h.lib(), Kvar_StopRealPlay, lives[i], login, int32_t(i % 2));
      KVAR_CALL(m_h.lib(), Kvar_Logout, login);
      results[i] = streamed && stopped ? 1 : 0;
    });
  }
  // The vectors have no lock of their own; the joins are what makes reading them here correct.
  for (auto &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    QCOMPARE(results[i], 1);
    // Frames that crossed over from another thread's stream would carry a different handle.
    for (const FrameCall &f : recs[i].frames()) QCOMPARE(f.handle, lives[i]);
  }
}

QTEST_GUILESS_MAIN(TstNetbridgeLive)
#include "tst_netbridge_live.moc"
